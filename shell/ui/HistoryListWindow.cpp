/*
 * Shows a tree list that a worker fills, and keeps the window open until that work is over.
 * Showing it starts Timer1, whose timeout releases the worker and starts m_follow; followWorker
 * then polls the worker and m_progress, calling prepared when the job is seen running and finished
 * when it ends. FCanClose guards both ways of closing, and m_prepared and m_finished keep the
 * steps from running again. The header layout and sort order come from LoadColumns and are written
 * back when the window is rejected, so LoadColumns must have named the file by then.
 */
#include "shell/ui/HistoryListWindow.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/helpers/WindowHelpers.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx {

HistoryListWindow::HistoryListWindow(QWidget *parent, const QString &placement)
    : QDialog(parent), m_placement(placement)
{
    setModal(true);
    uList = new QTreeView(this);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setUniformRowHeights(true);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = uList->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    // No sort is shown at first; a click on a header or a restored layout turns the indicator on.
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this, &HistoryListWindow::uListHeaderClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("&Свернуть всё"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("&Развернуть всё"));
    N2->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addSeparator();
    N4 = PopupMenu1->addAction(QString());
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence::Delete);
    // Together with adding the action to uList, this makes Delete work only while the list or one
    // of its children has the focus, not from the buttons or a filter control.
    N4->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    uList->addAction(N4);
    connect(N1, &QAction::triggered, this, &HistoryListWindow::N1Click);
    connect(N2, &QAction::triggered, this, &HistoryListWindow::N2Click);
    connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position of this signal is in viewport coordinates for a scroll area, which suits
        // indexAt and is why the viewport maps it to the screen. A click on empty space leaves the
        // current item as it was but still opens the menu.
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

    m_bottom = new QHBoxLayout;
    auto *tip = new QLabel(QStringLiteral("Для управления списком - правый\nклик мыши по элементам списка"), this);
    tip->setObjectName(QStringLiteral("Label1"));
    tip->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; border: 1px solid #C0C0C0; border-radius: 6px; padding: 3px; }"));
    auto *filterLabel = new QLabel(QStringLiteral("Фильтр показа"), this);
    filterLabel->setObjectName(QStringLiteral("Label3"));
    Button1 = new QPushButton(QStringLiteral("&Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    m_bottom->addWidget(tip);
    m_bottom->addStretch(1);
    m_bottom->addWidget(filterLabel);
    m_bottom->addWidget(Button1);
    root->addLayout(m_bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(300);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &HistoryListWindow::Timer1Timer);
    m_follow.setInterval(100);
    connect(&m_follow, &QTimer::timeout, this, &HistoryListWindow::followWorker);
    // The close button of the frame and Button1 both stay disabled until finished enables them.
    EnabledCloseButton(this, false);
}

HistoryListWindow::~HistoryListWindow() = default;

void HistoryListWindow::SetFilterControl(QWidget *filter)
{
    filter->setEnabled(false);
    // Inserting at Button1's index puts the control between the "Фильтр показа" label and the
    // button. The layout makes it a child of this window, which then owns it.
    m_bottom->insertWidget(m_bottom->indexOf(Button1), filter);
}

// --- the header layout ---------------------------------------------------------------------------------

void HistoryListWindow::LoadColumns(const QString &file)
{
    // Remembered even if the file does not exist yet, because SaveColumns writes to this path.
    FHeaderFile = file;
    QFile f(FHeaderFile);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QByteArray state = f.read(1 << 20);
        QHeaderView *header = uList->header();
        // The header must already have its columns when this runs, since their number decides
        // whether a saved layout still fits.
        const int columns = header->count();
        // A state can be accepted and still bring another number of columns, so the present layout
        // is taken first and put back in that case as well as when restoreState fails.
        const QByteArray design = header->saveState();
        if (!header->restoreState(state) || header->count() != columns)
            header->restoreState(design);
        if (header->isSortIndicatorShown()) {
            // Only remembered here: the rows are sorted by it in finished, once the list has been
            // filled.
            m_sortColumn = header->sortIndicatorSection();
            m_sortOrder = header->sortIndicatorOrder();
        }
    }
    LoadFormPositionAction(this, m_placement, 0);
}

bool HistoryListWindow::SaveColumns(QString *error)
{
    QString why;
    // The result and `error` concern the header file alone. The window position is saved even when
    // writing the header fails, and its own outcome is ignored.
    const bool saved = SaveFileAtomic(FHeaderFile, uList->header()->saveState(), &why);
    if (!saved) {
        qWarning("%s", qPrintable(FHeaderFile + QStringLiteral(": ") + why));
        if (error)
            *error = why;
    }
    (void)SaveFormPositionAction(this, m_placement);
    return saved;
}

// --- the worker ----------------------------------------------------------------------------------------

void HistoryListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once the job has been seen running or has ended, showing the window again does not release
    // the worker a second time.
    if (!m_prepared && !m_finished && !Timer1.isActive())
        Timer1.start();
}

void HistoryListWindow::Timer1Timer()
{
    Timer1.stop();
    if (!m_worker) {
        // With no worker the window goes straight to its final state, with no message, and can be
        // closed.
        finished(QString());
        return;
    }
    m_worker->ProcessAction();
    m_follow.start();
}

void HistoryListWindow::followWorker()
{
    if (m_finished || !m_worker)
        return;
    const bool started = m_worker->JobStarted();
    // A job may start and end between two polls, 100 ms apart. canClose is then already true, so
    // prepared is skipped and finished follows in this same call.
    if (started && !m_prepared && !m_progress.canClose)
        prepared();
    if (m_prepared)
        pr1->setValue(qBound(0, m_progress.percent1, 100));
    // A job that started reports its end and its text through m_progress. A worker that ended
    // without starting its job never gets that far, so its own Ended and ResultText are used;
    // otherwise the window would wait for ever.
    if (started ? m_progress.canClose : m_worker->Ended())
        finished(started ? m_progress.resultText : m_worker->ResultText());
}

void HistoryListWindow::prepared()
{
    m_prepared = true;
    Panel2->show();
    TThreadObject *worker = m_worker;
    // The worker is the context object, so the connection goes if the worker is destroyed;
    // finished cuts it in the normal case.
    m_stop = connect(Button2, &QPushButton::clicked, worker, [worker, this] { worker->StopClicked(Button2); });
    Button2->setEnabled(true);
    FCanClose = false;
    FillStarted();
    // Stops the list from repainting while the job runs. It must be paired with the call in
    // finished, or the list would stay frozen.
    uList->setUpdatesEnabled(false);
    Label2->setText(m_progress.line1);
}

void HistoryListWindow::finished(const QString &resultText)
{
    // Set, and the polling stopped, before the message is shown, so that no later tick can enter
    // this method again even if ShowResultText runs an event loop.
    m_finished = true;
    m_follow.stop();
    Button2->setEnabled(false);
    QObject::disconnect(m_stop);
    if (!resultText.isEmpty())
        ShowResultText(resultText);
    FCanClose = true;
    EnabledCloseButton(this, true);
    Panel2->hide();
    Button1->setEnabled(true);
    uList->setUpdatesEnabled(true);
    FillFinished();
    // Sorting comes last so that it covers whatever FillFinished has put into the list. A negative
    // column means no sort has been chosen, and the rows keep their order.
    if (m_sortColumn >= 0)
        SortBy(m_sortColumn, m_sortOrder);
}

// --- sorting and folding -------------------------------------------------------------------------------

void HistoryListWindow::uListHeaderClick(int column)
{
    // A second click on the same column reverses the order, while another column takes over the
    // current one: from column 2 ascending, clicking 2 gives 2 descending, and then clicking 0
    // gives 0 descending.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortColumn = column;
    BusyCursor busy;
    // The indicator is part of the header's saved state, so showing it is also what lets
    // LoadColumns bring the sort back next time.
    uList->header()->setSortIndicatorShown(true);
    uList->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    SortBy(m_sortColumn, m_sortOrder);
}

void HistoryListWindow::N1Click()
{
    BusyCursor busy;
    uList->collapseAll();
}

void HistoryListWindow::N2Click()
{
    BusyCursor busy;
    uList->expandAll();
}

// --- closing ---------------------------------------------------------------------------------------------

void HistoryListWindow::closeEvent(QCloseEvent *event)
{
    // Button1 and the frame's close button both come through here, and an ignored event leaves the
    // window open.
    if (!FCanClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // rejects a visible dialog, which saves the header
}

void HistoryListWindow::reject()
{
    // Escape calls reject() directly, without a close event, so the check is repeated. As an
    // accepted close also ends here, this is the one place that saves the layout, and it does so
    // before the dialog is hidden.
    if (!FCanClose)
        return;
    (void)SaveColumns(); // a layout not kept leaves the one kept before
    QDialog::reject();
}

} // namespace qx
