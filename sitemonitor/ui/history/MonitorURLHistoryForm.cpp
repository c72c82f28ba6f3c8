/*
 * Presents one site's history as a two-level tree that can be filtered, sorted and pruned. The
 * constructor ties m_model to the view and offers the titles of the number columns as filters. The
 * filter box is locked while the history is being filled, and the chosen filter is applied once
 * the fill ends. Deletion checks the menu state first, removes at most one measurement per
 * confirmation, notes the success in FRecordsDeleted and then drops groups left empty.
 */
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

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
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
    : qx::HistoryListWindow(parent, QString::fromLatin1(kPlacement)), m_columns(columns), m_site(site),
      m_graphWindow(graphWindow)
{
    setObjectName(QStringLiteral("TMonitorURLHistoryForm"));
    setWindowTitle(QStringLiteral("История сайта"));
    resize(700, 500);
    uList->setModel(&m_model);
    uList->setAlternatingRowColors(false);
    QHeaderView *header = uList->header();
    header->resizeSection(0, 530);
    header->resizeSection(1, 100);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    N4->setText(QStringLiteral("&Удалить запись истории"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->addItem(QStringLiteral("Все виды значений"));
    SetFilterControl(ComboBox1);
    // `activated` comes only from the user's choice, so filling the box from code does not run the
    // filter.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        qx::BusyCursor busy;
        DoFilter();
    });

    LoadFormLanguage(this);
    const TLacaleAppObject *language = ::LacaleAppObject();
    const QString base = folder.isEmpty() ? qx::MonitorFolder() : folder;
    if (m_site)
        setWindowTitle(windowTitle() + QStringLiteral(" [") + m_site->ID + QStringLiteral("]"));
    // The layout's file name depends on the interface language when a language object exists,
    // otherwise it is plain "hl_col.bin". `folder` must end with a separator, as the name is
    // simply appended.
    LoadColumns(base + (language ? language->GetLangNameEx(QStringLiteral("hl_col%s.bin")) : QStringLiteral("hl_col.bin")));
    // Titles follow the fixed first entry, which must stay at index 0 because DoFilter takes that
    // index as "show all".
    if (m_columns)
        for (int32_t i = 0; i < m_columns->GetCount(); ++i)
            if (const TColumnListElement *c = m_columns->GetColumn_2(i); c && c->FType == 0)
                ComboBox1->addItem(c->Title());
}

TMonitorURLHistoryForm::~TMonitorURLHistoryForm() = default;

void TMonitorURLHistoryForm::FillStarted()
{
    ComboBox1->setEnabled(false);
}

void TMonitorURLHistoryForm::FillFinished()
{
    ComboBox1->setEnabled(true);
    // The filter comes last because it needs the finished groups; it hides those that do not match
    // the current choice.
    uList->expandAll();
    DoFilter();
}

void TMonitorURLHistoryForm::ShowResultText(const QString &text)
{
    qx::AskMonitor(this, text, qx::RunEndSound(text));
}

void TMonitorURLHistoryForm::SortBy(int column, Qt::SortOrder order)
{
    m_model.sort(column, order);
}

void TMonitorURLHistoryForm::DoFilter()
{
    const int chosen = ComboBox1->currentIndex();
    const QString title = ComboBox1->currentText();
    // Only top-level groups are hidden, and their measurements disappear with them. The match is
    // by title text, so columns sharing a title are shown together.
    for (int g = 0; g < m_model.rowCount(); ++g) {
        const qx::HistoryTreeRow *row = m_model.Row(m_model.index(g, 0));
        uList->setRowHidden(g, QModelIndex(), chosen > 0 && row->title != title);
    }
}

void TMonitorURLHistoryForm::PopupMenu1Popup()
{
    const qx::HistoryTreeRow *row = m_model.Row(uList->currentIndex());
    // Deletion needs a window that may close, a current row that is a measurement and a record
    // number above zero; a group header leaves the item disabled.
    N4->setEnabled(CanClose() && row && row->entry && row->recNo > 0);
    const bool rows = m_model.rowCount() > 0;
    N1->setEnabled(rows);
    N2->setEnabled(rows);
}

void TMonitorURLHistoryForm::N4Click()
{
    // Refreshes the item's state here, because it may be out of date when the menu was not opened
    // just before.
    PopupMenu1Popup();
    if (!N4->isEnabled() || !m_site)
        return;
    if (qx::AskMonitor(this, qx::str::fm_history_delete_ask, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return;
    qx::BusyCursor busy;
    QModelIndexList selected = uList->selectionModel()->selectedRows(0);
    // The selection comes in no fixed order, so it is sorted as seen on screen: by group, then
    // header (0) before children (row + 1). Group 2's first child (2,1), its header (2,0) and
    // group 1's fifth child (1,5) become (1,5), (2,0), (2,1).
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
        // Group headers and measurements inside a filtered-out group are passed over, so nothing
        // the user cannot see is deleted.
        if (!m_model.IsEntry(index) || uList->isRowHidden(index.parent().row(), QModelIndex()))
            continue;
        QString error;
        if (qx::DeleteHistoryRecord(*m_site, m_model, index, &error))
            FRecordsDeleted = true;
        else if (!error.isEmpty())
            qx::AskMonitor(this, error, TDefaultMessageBox::mError);
        // Stops after the first attempt, successful or not. The collected indexes are not
        // persistent and cannot be relied on once the model's rows change.
        break;
    }
    PopupMenu1Popup();
    UpdateTargetItems();
}

void TMonitorURLHistoryForm::UpdateTargetItems()
{
    // The selection is dropped before groups are removed, so it does not refer to rows about to
    // go. The current index is not reset by this call.
    uList->clearSelection();
    m_model.RemoveEmptyGroups();
}

