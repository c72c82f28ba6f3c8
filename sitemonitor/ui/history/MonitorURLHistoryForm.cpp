#include "sitemonitor/ui/history/MonitorURLHistoryForm.h"

#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "shell/ui/MonitorAsker.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx::str {
QX_PROGRAM_STRING(fm_history_delete_ask, u"Вы действительно хотите удалить запись истории?");
} // namespace qx::str

namespace {

constexpr const char *kPlacement = "FullCheckHistoryList";

} // namespace

TMonitorURLHistoryForm::TMonitorURLHistoryForm(QWidget *parent, TColumnListElements *columns, TURLListElement *site,
                                               QWidget *graphWindow, const QString &folder)
    : QDialog(parent), m_columns(columns), m_site(site), m_graphWindow(graphWindow)
{
    setObjectName(QStringLiteral("TMonitorURLHistoryForm"));
    setWindowTitle(QStringLiteral("История сайта"));
    setModal(true);
    resize(700, 500);

    uList = new QTreeView(this);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setModel(&m_model);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setUniformRowHeights(true);
    uList->setAlternatingRowColors(false);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = uList->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->resizeSection(0, 530);
    header->resizeSection(1, 100);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(header, &QHeaderView::sectionClicked, this, &TMonitorURLHistoryForm::uListHeaderClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("&Свернуть всё"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("&Развернуть всё"));
    N2->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addSeparator();
    N4 = PopupMenu1->addAction(QStringLiteral("&Удалить запись истории"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence::Delete);
    N4->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    uList->addAction(N4);
    connect(N1, &QAction::triggered, this, &TMonitorURLHistoryForm::N1Click);
    connect(N2, &QAction::triggered, this, &TMonitorURLHistoryForm::N2Click);
    connect(N4, &QAction::triggered, this, &TMonitorURLHistoryForm::N4Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMonitorURLHistoryForm::PopupMenu1Popup);
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex at = uList->indexAt(pos);
        if (at.isValid())
            uList->setCurrentIndex(at);
        PopupMenu1->popup(uList->viewport()->mapToGlobal(pos));
    });

    auto *root = new QVBoxLayout(this);
    root->addWidget(uList, 1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *progressRow = new QHBoxLayout(Panel2);
    progressRow->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("Ожидание..."), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    pr1 = new QProgressBar(Panel2);
    pr1->setObjectName(QStringLiteral("pr1"));
    pr1->setRange(0, 100);
    pr1->setValue(0);
    pr1->setTextVisible(false);
    Button2 = new QPushButton(QStringLiteral("&Прервать"), Panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    progressRow->addWidget(Label2);
    progressRow->addWidget(pr1, 1);
    progressRow->addWidget(Button2);
    Panel2->hide();
    root->addWidget(Panel2);

    auto *bottom = new QHBoxLayout;
    auto *tip = new QLabel(QStringLiteral("!!Для управления списком - правый\nклик мыши по элементам списка"), this);
    tip->setObjectName(QStringLiteral("Label1"));
    tip->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; border: 1px solid #C0C0C0; border-radius: 6px; padding: 3px; }"));
    auto *filterLabel = new QLabel(QStringLiteral("Фильтр показа"), this);
    filterLabel->setObjectName(QStringLiteral("Label3"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->addItem(QStringLiteral("Все виды значений"));
    ComboBox1->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("&Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    bottom->addWidget(tip);
    bottom->addStretch(1);
    bottom->addWidget(filterLabel);
    bottom->addWidget(ComboBox1);
    bottom->addWidget(Button1);
    root->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        qx::BusyCursor busy;
        DoFilter();
    });

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(300);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TMonitorURLHistoryForm::Timer1Timer);
    m_follow.setInterval(100);
    connect(&m_follow, &QTimer::timeout, this, &TMonitorURLHistoryForm::followWorker);

    LoadFormLanguage(this);
    const TLacaleAppObject *language = ::LacaleAppObject();
    const QString base = folder.isEmpty() ? qx::MonitorFolder() : folder;
    FHeaderFile = base + (language ? language->GetLangNameEx(QStringLiteral("hl_col%s.bin")) : QStringLiteral("hl_col.bin"));
    if (m_site)
        setWindowTitle(windowTitle() + QStringLiteral(" [") + m_site->ID + QStringLiteral("]"));
    LoadColumns();
    qx::EnabledCloseButton(this, false);
    if (m_columns)
        for (int32_t i = 0; i < m_columns->GetCount(); ++i)
            if (const TColumnListElement *c = m_columns->GetColumn_2(i); c && c->FType == 0)
                ComboBox1->addItem(c->Title());
}

TMonitorURLHistoryForm::~TMonitorURLHistoryForm() = default;

void TMonitorURLHistoryForm::LoadColumns()
{
    QFile file(FHeaderFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray state = file.read(1 << 20);
    const QByteArray design = uList->header()->saveState();
    if (!uList->header()->restoreState(state) || uList->header()->count() != 2)
        uList->header()->restoreState(design);
    if (uList->header()->isSortIndicatorShown()) {
        m_sortColumn = uList->header()->sortIndicatorSection();
        m_sortOrder = uList->header()->sortIndicatorOrder();
    }
    qx::LoadFormPositionAction(this, QString::fromLatin1(kPlacement), 0);
}

void TMonitorURLHistoryForm::SaveColumns()
{
    QSaveFile file(FHeaderFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(uList->header()->saveState());
        if (!file.commit())
            file.cancelWriting();
    }
    (void)qx::SaveFormPositionAction(this, QString::fromLatin1(kPlacement));
}

void TMonitorURLHistoryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared && !m_finished && !Timer1.isActive())
        Timer1.start();
}

void TMonitorURLHistoryForm::Timer1Timer()
{
    Timer1.stop();
    if (!m_worker) {
        finished(QString());
        return;
    }
    m_worker->ProcessAction();
    m_follow.start();
}

void TMonitorURLHistoryForm::followWorker()
{
    if (m_finished || !m_worker)
        return;
    const bool started = m_worker->JobStarted();
    if (started && !m_prepared && !m_progress.canClose)
        prepared();
    if (m_prepared)
        pr1->setValue(qBound(0, m_progress.percent1, 100));
    if (started ? m_progress.canClose : m_worker->Ended())
        finished(started ? m_progress.resultText : m_worker->ResultText());
}

void TMonitorURLHistoryForm::prepared()
{
    m_prepared = true;
    Panel2->show();
    TThreadObject *worker = m_worker;
    m_stop = connect(Button2, &QPushButton::clicked, worker, [worker, this] { worker->StopClicked(Button2); });
    Button2->setEnabled(true);
    FCanClose = false;
    uList->setUpdatesEnabled(false);
    Label2->setText(m_progress.line1);
}

void TMonitorURLHistoryForm::finished(const QString &resultText)
{
    m_finished = true;
    m_follow.stop();
    Button2->setEnabled(false);
    QObject::disconnect(m_stop);
    ComboBox1->setEnabled(true);
    if (!resultText.isEmpty())
        qx::AskMonitor(this, resultText);
    FCanClose = true;
    qx::EnabledCloseButton(this, true);
    Panel2->hide();
    Button1->setEnabled(true);
    uList->setUpdatesEnabled(true);
    uList->expandAll();
    DoFilter();
    if (m_sortColumn >= 0)
        m_model.sort(m_sortColumn, m_sortOrder);
}

void TMonitorURLHistoryForm::DoFilter()
{
    const int chosen = ComboBox1->currentIndex();
    const QString title = ComboBox1->currentText();
    for (int g = 0; g < m_model.rowCount(); ++g) {
        const qx::HistoryTreeRow *row = m_model.Row(m_model.index(g, 0));
        uList->setRowHidden(g, QModelIndex(), chosen > 0 && row->title != title);
    }
}

void TMonitorURLHistoryForm::uListHeaderClick(int column)
{
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortColumn = column;
    uList->header()->setSortIndicatorShown(true);
    uList->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_model.sort(m_sortColumn, m_sortOrder);
}

void TMonitorURLHistoryForm::PopupMenu1Popup()
{
    const qx::HistoryTreeRow *row = m_model.Row(uList->currentIndex());
    N4->setEnabled(FCanClose && row && row->entry && row->recNo > 0);
    const bool rows = m_model.rowCount() > 0;
    N1->setEnabled(rows);
    N2->setEnabled(rows);
}

void TMonitorURLHistoryForm::N1Click()
{
    qx::BusyCursor busy;
    uList->collapseAll();
}

void TMonitorURLHistoryForm::N2Click()
{
    qx::BusyCursor busy;
    uList->expandAll();
}

void TMonitorURLHistoryForm::N4Click()
{
    PopupMenu1Popup();
    if (!N4->isEnabled() || !m_site)
        return;
    if (qx::AskMonitor(this, qx::str::fm_history_delete_ask, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) != 1)
        return;
    qx::BusyCursor busy;
    QModelIndexList selected = uList->selectionModel()->selectedRows(0);
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) {
        const int ga = a.parent().isValid() ? a.parent().row() : a.row();
        const int gb = b.parent().isValid() ? b.parent().row() : b.row();
        if (ga != gb)
            return ga < gb;
        return (a.parent().isValid() ? a.row() + 1 : 0) < (b.parent().isValid() ? b.row() + 1 : 0);
    });
    if (selected.isEmpty() && uList->currentIndex().isValid())
        selected << uList->currentIndex().siblingAtColumn(0);
    for (const QModelIndex &index : selected) {
        if (!m_model.IsEntry(index) || uList->isRowHidden(index.parent().row(), QModelIndex()))
            continue;
        QString error;
        if (qx::DeleteHistoryRecord(*m_site, m_model, index, &error))
            FRecordsDeleted = true;
        else if (!error.isEmpty())
            qx::AskMonitor(this, error, TDefaultMessageBox::mError);
        break;
    }
    PopupMenu1Popup();
    UpdateTargetItems();
}

void TMonitorURLHistoryForm::UpdateTargetItems()
{
    uList->clearSelection();
    m_model.RemoveEmptyGroups();
}

void TMonitorURLHistoryForm::closeEvent(QCloseEvent *event)
{
    if (!FCanClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // rejects a visible dialog, which saves the header
}

void TMonitorURLHistoryForm::reject()
{
    if (!FCanClose)
        return;
    SaveColumns();
    QDialog::reject();
}
