// The settings window's lists: MIME types, default proxies, cache options, program variables and the
// unit search folders.
#include "OptForm.h"
#include "foundation/ui/helpers/CaptionedRows.h"

#include "OptFormStrings.h"
#include "ServiceWindow.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ui/components/WrappingCaptions.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/locale/CommonStrings.h"
#include "settings/SettingsStrings.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/proxy/ProxyWindowHooks.h"
#include "web/ui/proxy/LinkLabel.h"
#include "web/ui/proxy/ProxyChecking.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A row's numeric type is the index into this table, so the order of the names is fixed by the
// values stored with the proxies; a fourth name also needs the bound in typeName raised.
const char *const kProxyTypeNames[] = {"HTTP", "SOCKS4", "SOCKS5"};

// Falls back to the first name for a number outside 0 .. 2, so a stored type of 7 shows as "HTTP"
// instead of reading past the table. The number itself is not corrected here.
QString typeName(int type)
{
    return QString::fromLatin1(kProxyTypeNames[type >= 0 && type <= 2 ? type : 0]);
}

// Creates the button without a parent; the layout it is added to hands it to the page's widget,
// which then owns it.
QPushButton *pictureButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // field could then trigger it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// ----------------------------------------------------------------------------------- MIME (page 3)

void TOptForm::buildConnectPage()
{
    qx::CaptionedRows *f = form(3);
    auto *title = new QLabel(qx::str::opt_mimetitle);
    title->setObjectName(QStringLiteral("MimeTitle"));
    f->addRow(title);
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Controls are registered under their object names so that Control() and the enable rules can
    // find them by string; the name here and in those calls must stay the same.
    m_controls.insert(Edit2->objectName(), Edit2);
    f->addRow(Edit2);
    auto *row = new QHBoxLayout;
    // A null target leaves the link unplaced, so the four links can share one horizontal row
    // below.
    qx::LinkLabel *add = link(QStringLiteral("Label9"), qx::str::opt_addmime, nullptr);
    qx::LinkLabel *del = link(QStringLiteral("Label10"), qx::str::opt_delete, nullptr);
    qx::LinkLabel *all = link(QStringLiteral("Label7"), qx::str::opt_checkall, nullptr);
    qx::LinkLabel *none = link(QStringLiteral("Label8"), qx::str::opt_uncheckall, nullptr);
    for (QWidget *w : {static_cast<QWidget *>(add), static_cast<QWidget *>(del), static_cast<QWidget *>(all),
                       static_cast<QWidget *>(none)})
        row->addWidget(w);
    row->addStretch();
    f->addRow(row);
    CheckListBox1 = new QListWidget;
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    m_controls.insert(CheckListBox1->objectName(), CheckListBox1);
    f->addRow(CheckListBox1);
    MimeAnyNote = new QLabel(qx::str::opt_mimeany);
    MimeAnyNote->setObjectName(QStringLiteral("MimeAnyNote"));
    MimeAnyNote->setWordWrap(true);
    f->addRow(MimeAnyNote);
    connect(add, &qx::LinkLabel::Clicked, this, &TOptForm::AddMimeType);
    connect(del, &qx::LinkLabel::Clicked, this, &TOptForm::DeleteMimeType);
    connect(all, &qx::LinkLabel::Clicked, this, [this] { CheckAllMime(true); });
    connect(none, &qx::LinkLabel::Clicked, this, [this] { CheckAllMime(false); });
    connect(CheckListBox1, &QListWidget::itemClicked, this, &TOptForm::UpdateConnectPage);
    // Fires when the user ticks an entry, and for changes made by code too unless signals are
    // blocked. The filling methods therefore block the list's signals and, where the store must
    // change, call storeMime() once afterwards.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { storeMime(); });
}

// Rebuilds the list from the store and empties the entry field. It only reads the store;
// storeMime() is the way back.
void TOptForm::refreshMime()
{
    // Each setCheckState() below would otherwise emit itemChanged and run storeMime() on a
    // half-filled list: after the first of five entries the store would be overwritten with that
    // single one.
    const QSignalBlocker block(CheckListBox1);
    CheckListBox1->clear();
    Edit2->clear();
    for (const qx::TMimeTypeEntry &entry : m_store.MimeTypes()) {
        auto *item = new QListWidgetItem(entry.type, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
    // The note depends on GetMimeTypesList() being empty, not on the number of rows, so it can
    // show above a list full of unchecked types.
    MimeAnyNote->setHidden(!m_store.GetMimeTypesList().isEmpty());
}

// Writes the whole list back in display order, ticks included, and then brings the note up to
// date. Since the store's list is replaced and not merged, the widget must be completely filled
// when this runs.
void TOptForm::storeMime()
{
    QVector<qx::TMimeTypeEntry> list;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        list.append({CheckListBox1->item(i)->checkState() == Qt::Checked, CheckListBox1->item(i)->text()});
    m_store.SetMimeTypes(list);
    MimeAnyNote->setHidden(!m_store.GetMimeTypesList().isEmpty());
}

void TOptForm::UpdateConnectPage()
{
    // A row can stay current after it has been deselected, so both are checked; DeleteMimeType()
    // applies the same test before it removes anything.
    const bool selected = CheckListBox1->currentItem() && CheckListBox1->currentItem()->isSelected();
    setOn("Label10", selected);
    setOn("Label7", CheckListBox1->count() > 0);
    setOn("Label8", CheckListBox1->count() > 0);
}

// Adds the trimmed, lower-cased text as an unchecked entry. Blank text puts the focus in the field
// and shows a message; a type already listed is made current instead of being added twice. The
// list is stored on all three paths, which for the first two just writes the same content again.
void TOptForm::AddMimeType()
{
    const QString text = Edit2->text().trimmed();
    if (text.isEmpty()) {
        Edit2->setFocus();
        m_hooks.message(qx::str::opt_needvalue);
    } else {
        // MatchFixedString ignores case, so "Text/HTML" finds an existing "text/html". This agrees
        // with the lower-casing of new entries below.
        const QList<QListWidgetItem *> found = CheckListBox1->findItems(text, Qt::MatchFixedString);
        if (!found.isEmpty()) {
            m_hooks.message(qx::str::opt_duplicate);
            CheckListBox1->setCurrentItem(found.first());
        } else {
            // Keeps the new row's own change signals from storing the list early; the storeMime()
            // call at the end covers the addition.
            const QSignalBlocker block(CheckListBox1);
            auto *item = new QListWidgetItem(text.toLower(), CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    storeMime();
    UpdateConnectPage();
}

void TOptForm::DeleteMimeType()
{
    const int row = CheckListBox1->currentRow();
    if (row >= 0 && CheckListBox1->currentItem()->isSelected()) {
        // takeItem() hands ownership to the caller, so the item must be deleted here.
        delete CheckListBox1->takeItem(row);
        // Keeps a row current so that several entries can be deleted in turn. With three rows and
        // row 2 removed, qMin(2, 1) picks row 1, the new last one; removing row 0 leaves row 0
        // current.
        if (CheckListBox1->count() > 0)
            CheckListBox1->setCurrentRow(qMin(row, CheckListBox1->count() - 1));
    }
    storeMime();
    UpdateConnectPage();
}

// Sets every tick with the list's signals blocked, so the store is written once at the end and not
// once for each changed row.
void TOptForm::CheckAllMime(bool on)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The inner braces end the blocking before the cursor is restored and the list is stored.
        const QSignalBlocker block(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QApplication::restoreOverrideCursor();
    storeMime();
    UpdateConnectPage();
}

// ---------------------------------------------------------------------------------- proxies (page 4)

void TOptForm::buildProxyPage()
{
    qx::CaptionedRows *f = form(4);
    ProxyList = new QTreeWidget;
    ProxyList->setObjectName(QStringLiteral("ProxyList"));
    m_controls.insert(ProxyList->objectName(), ProxyList);
    ProxyList->setRootIsDecorated(false);
    // Several rows can be selected for deletion, while editing needs exactly one;
    // UpdateProxyPage() draws that distinction.
    ProxyList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QStringList headers;
    for (int i = 0; i < qx::str::opt_proxycolumns.Count(); ++i)
        headers << qx::str::opt_proxycolumns[i];
    ProxyList->setHeaderLabels(headers);
    qx::FitSectionsToCaptions(ProxyList->header());
    auto *row = new QHBoxLayout;
    const std::pair<const char *, const TProgramString *> labels[] = {
        {"Label11", &qx::str::opt_addproxy}, {"Label13", &qx::str::opt_edit},   {"Label12", &qx::str::opt_delete},
        {"Label25", &qx::str::opt_saveas},   {"Label60", &qx::str::opt_checkproxies}};
    for (const auto &[name, text] : labels)
        row->addWidget(link(QString::fromLatin1(name), *text, nullptr));
    row->addStretch();
    f->addRow(row);
    f->addRow(ProxyList);
    // Looks the links up by name, so they have to be created by the loop above first. The cast is
    // unchecked: the names passed must belong to LinkLabel controls.
    auto clicked = [this](const char *name) {
        return static_cast<qx::LinkLabel *>(Control(QString::fromLatin1(name)));
    };
    connect(clicked("Label11"), &qx::LinkLabel::Clicked, this, &TOptForm::AddProxy);
    connect(clicked("Label13"), &qx::LinkLabel::Clicked, this, &TOptForm::EditProxy);
    connect(clicked("Label12"), &qx::LinkLabel::Clicked, this, &TOptForm::DeleteProxies);
    connect(clicked("Label25"), &qx::LinkLabel::Clicked, this, &TOptForm::ExportProxies);
    connect(clicked("Label60"), &qx::LinkLabel::Clicked, this, &TOptForm::CheckProxies);
    connect(ProxyList, &QTreeWidget::itemDoubleClicked, this, &TOptForm::EditProxy);
    // The edit link depends on both the selection and the current row, which Qt reports through
    // separate signals, so the rule is attached to both.
    connect(ProxyList, &QTreeWidget::itemSelectionChanged, this, &TOptForm::UpdateProxyPage);
    connect(ProxyList, &QTreeWidget::currentItemChanged, this, &TOptForm::UpdateProxyPage);
}

// Rebuilds the rows from the store. All old items are destroyed, so a QTreeWidgetItem pointer
// obtained before this call must not be used after it, and the selection has to be set again.
void TOptForm::refreshProxies()
{
    ProxyList->clear();
    const QVector<qx::TProxyRow> rows = m_store.ProxyList();
    for (int i = 0; i < rows.size(); ++i) {
        const qx::TProxyRow &row = rows[i];
        auto *item = new QTreeWidgetItem(ProxyList);
        item->setText(0, row.host);
        item->setText(1, row.port);
        item->setText(2, row.user);
        // The mask has eight stars whatever the password's length, so neither the text nor its
        // length is shown. An empty cell means that no password is stored.
        item->setText(3, row.password.isEmpty() ? QString() : QStringLiteral("********"));
        if (row.password.isEmpty() && !row.passwordProblem.isEmpty()) {
            // Kept as stored; the tip says why it cannot be read.
            item->setText(3, qx::str::opt_proxypassunreadable.Text());
            item->setToolTip(3, row.passwordProblem);
            item->setForeground(3, QColor(0xb0, 0, 0));
        }
        item->setText(4, typeName(row.type));
        item->setData(0, Qt::UserRole, i); // the row of the store's list it shows
        // The number is kept beside its caption because typeName() is not reversible: an
        // out-of-range type also reads "HTTP". findProxy() compares this number.
        item->setData(4, Qt::UserRole, row.type);
    }
}

void TOptForm::storeProxies()
{
    // The rows the list still shows, as the store holds them (a password that cannot be read included).
    const QVector<qx::TProxyRow> stored = m_store.ProxyList();
    QVector<qx::TProxyRow> rows;
    for (int i = 0; i < ProxyList->topLevelItemCount(); ++i) {
        const int at = ProxyList->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        if (at >= 0 && at < stored.size())
            rows.append(stored[at]);
    }
    m_store.SetProxyList(rows);
}

void TOptForm::UpdateProxyPage()
{
    const int selected = int(ProxyList->selectedItems().size());
    setOn("Label12", selected > 0);
    setOn("Label13", ProxyList->currentItem() && selected == 1);
    setOn("Label60", ProxyList->topLevelItemCount() > 0);
    setOn("Label25", ProxyList->topLevelItemCount() > 0);
}

// Returns the first row with the same host and type, or -1. Hosts are compared exactly, case
// included, and the port and user play no part: one host with ports 3128 and 8080 and the same
// type counts as a duplicate. `except` is a row to skip; -1 skips none.
int TOptForm::findProxy(const QString &host, int type, int except) const
{
    for (int i = 0; i < ProxyList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ProxyList->topLevelItem(i);
        if (i != except && item->text(0) == host && item->data(4, Qt::UserRole).toInt() == type)
            return i;
    }
    return -1;
}

// Makes `row` the only selected and current one and scrolls it to the top. The row must exist,
// since the item is used without a null check; callers pass an index from findProxy() or one they
// have just refilled.
void TOptForm::selectProxyRow(int row)
{
    QTreeWidgetItem *item = ProxyList->topLevelItem(row);
    ProxyList->clearSelection();
    ProxyList->setCurrentItem(item);
    item->setSelected(true);
    ProxyList->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// Asks for a new row through the editProxy hook and appends it to the store. A cancelled dialog or
// a blank host changes nothing, and a duplicate is reported and its existing row selected.
void TOptForm::AddProxy()
{
    qx::TProxyRow row;
    if (m_hooks.editProxy(row) && !row.host.trimmed().isEmpty()) {
        row.host = row.host.trimmed();
        const int dup = findProxy(row.host, row.type, -1);
        if (dup >= 0) {
            m_hooks.message(qx::str::opt_duplicate);
            selectProxyRow(dup);
        } else {
            // The store is changed first and the list rebuilt from it, so the new row gets its
            // mask, its tip and its store index the same way as the others. Being appended, it is
            // the last row, which is then selected.
            QVector<qx::TProxyRow> rows = m_store.ProxyList();
            rows.append(row);
            m_store.SetProxyList(rows);
            refreshProxies();
            selectProxyRow(ProxyList->topLevelItemCount() - 1);
        }
    }
    UpdateProxyPage();
}

// Edits a copy of the current row and writes it back only when the dialog is accepted with a
// non-blank host that clashes with no other row. On a clash the edit is dropped and the other row
// selected.
void TOptForm::EditProxy()
{
    QTreeWidgetItem *item = ProxyList->currentItem();
    if (!item)
        return;
    // The position in the list doubles as the index into the store's rows, so both must hold the
    // same rows in the same order. The index is also what survives refreshProxies(), which
    // destroys `item`.
    const int index = ProxyList->indexOfTopLevelItem(item);
    QVector<qx::TProxyRow> rows = m_store.ProxyList();
    qx::TProxyRow row = rows.value(index);
    if (m_hooks.editProxy(row) && !row.host.trimmed().isEmpty()) {
        row.host = row.host.trimmed();
        // The row's own index is left out of the search; otherwise changing just the port or the
        // password would report the row as a duplicate of itself.
        const int dup = findProxy(row.host, row.type, index);
        if (dup >= 0) {
            m_hooks.message(qx::str::opt_duplicate);
            selectProxyRow(dup);
        } else {
            rows[index] = row;
            m_store.SetProxyList(rows);
            refreshProxies();
            selectProxyRow(index);
        }
    }
    UpdateProxyPage();
}

void TOptForm::DeleteProxies()
{
    const QList<QTreeWidgetItem *> selected = ProxyList->selectedItems();
    if (selected.isEmpty())
        return;
    if (m_hooks.ask(qx::Format(qx::str::opt_deleteproxies, {qx::FormatArg::fromInt(selected.size())}))) {
        qDeleteAll(selected);
        storeProxies();
    }
    UpdateProxyPage();
}

// Works in three steps: all rows are checked for unreadable passwords, then the name is completed
// and the text built in memory, and only then is the file written. A refusal in the first step
// therefore touches no file.
QString TOptForm::WriteProxyExport(const QString &fileName, const QVector<qx::TProxyRow> &rows, QString *error)
{
    // A password that cannot be read would be exported empty, as if the proxy had none.
    for (const qx::TProxyRow &row : rows) {
        if (row.password.isEmpty() && !row.passwordProblem.isEmpty()) {
            if (error)
                *error = qx::Format(qx::str::opt_exportpassunreadable,
                                    {qx::FormatArg::fromStr(row.host), qx::FormatArg::fromStr(row.passwordProblem)});
            return {};
        }
    }
    QString name = fileName;
    // "list.TXT" stays as it is, while "list" becomes "list.txt" and "list.csv" becomes
    // "list.csv.txt": a different extension is kept and added to, not replaced.
    if (QFileInfo(name).suffix().toLower() != u"txt" || !name.contains(u'.'))
        name += QStringLiteral(".txt");
    QByteArray text;
    // Empty fields keep their colons, so a proxy without user and password gives
    // "proxyhost:3128::". Nothing is escaped: a colon inside a password is written as it stands.
    // Lines end in CRLF, the last one included.
    for (const qx::TProxyRow &row : rows)
        text += (row.host + u':' + row.port + u':' + row.user + u':' + row.password).toUtf8() + "\r\n";
    // The file holds passwords in the clear: only its owner may read it, from the first byte on.
    QString why;
    if (!qx::SaveFileAtomic(name, text, &why, qx::FileAccess::OwnerOnly)) {
        if (error)
            *error = qx::FileNotSavedText(name, why);
        return {};
    }
    return name;
}

void TOptForm::ExportProxies()
{
    // An empty name means that no file was chosen, so the command ends without a message.
    const QString name = m_hooks.exportFileName();
    if (name.isEmpty())
        return;
    QString error;
    // An empty result is the failure signal, and `error` then holds the text to show. Success is
    // silent.
    if (WriteProxyExport(name, m_store.ProxyList(), &error).isEmpty())
        m_hooks.message(error);
}

void TOptForm::CheckProxies()
{
    if (ProxyList->topLevelItemCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QVector<qx::ProxyCheckEntry> entries;
    // The entries come from the store and not from the list, whose password column holds just the
    // mask. The reason a password cannot be read goes along with its row.
    for (const qx::TProxyRow &row : m_store.ProxyList())
        entries.append({row.host, row.port, row.type, row.user, row.password, row.passwordProblem});
    QApplication::restoreOverrideCursor();
    QString refused;
    // Rows that cannot be checked are taken out and described in `refused`. The message does not
    // end the command: the remaining rows are still checked, and the checker window stays closed
    // only when none are left.
    entries = qx::CheckableProxies(entries, &refused);
    if (!refused.isEmpty())
        m_hooks.message(refused);
    if (!entries.isEmpty())
        (void)qx::ShowProxyCheckerWindow(entries);
}

// ---------------------------------------------------------------------------------- cache (page 5)

void TOptForm::buildCashPage()
{
    qx::CaptionedRows *f = form(5);
    CheckBox9 = new qx::WrappingCheckBox(qx::str::opt_usecash);
    CheckBox9->setObjectName(QStringLiteral("CheckBox9"));
    m_controls.insert(CheckBox9->objectName(), CheckBox9);
    f->addRow(CheckBox9);
    auto *row = new QHBoxLayout;
    row->addWidget(link(QStringLiteral("Label30"), qx::str::opt_edit, nullptr));
    row->addWidget(link(QStringLiteral("Label19"), qx::str::opt_delete, nullptr));
    row->addStretch();
    f->addRow(row);
    CashList = new QTreeWidget;
    CashList->setObjectName(QStringLiteral("CashList"));
    m_controls.insert(CashList->objectName(), CashList);
    CashList->setRootIsDecorated(false);
    CashList->setHeaderLabels({qx::str::opt_cashcolumns[0], qx::str::opt_cashcolumns[1]});
    f->addRow(CashList);
    // Uses clicked, which setChecked() does not emit, so filling the page from code does not run
    // the rule through this connection.
    connect(CheckBox9, &QCheckBox::clicked, this, &TOptForm::UpdateCashPage);
    connect(static_cast<qx::LinkLabel *>(Control(QStringLiteral("Label30"))), &qx::LinkLabel::Clicked, this,
            &TOptForm::EditCashOption);
    connect(static_cast<qx::LinkLabel *>(Control(QStringLiteral("Label19"))), &qx::LinkLabel::Clicked, this,
            &TOptForm::DeleteCashOption);
    connect(CashList, &QTreeWidget::itemDoubleClicked, this, &TOptForm::EditCashOption);
    connect(CashList, &QTreeWidget::currentItemChanged, this, &TOptForm::UpdateCashPage);
}

// Copies the cache's options into the rows. From then on the rows hold the edits, and the cache
// sees changed ticks, days and names only when saveCashPage() runs. Without a cache the box is
// unchecked and the list stays empty.
void TOptForm::refreshCash()
{
    CashList->clear();
    CheckBox9->setChecked(m_cache && m_cache->UseCash());
    if (!m_cache)
        return;
    for (int32_t i = 0; i < m_cache->GetOptionsCount(); ++i) {
        TCashOptItem *option = m_cache->GetItemOptions(i);
        if (!option)
            continue;
        auto *item = new QTreeWidgetItem(CashList);
        item->setText(0, option->Caption());
        item->setText(1, QString::number(option->DaySave()));
        item->setCheckState(0, option->Use() ? Qt::Checked : Qt::Unchecked);
        // The identifier links the row back to its option in saveCashPage() and
        // DeleteCashOption(), because the caption can be edited. Column 1 carries the user-defined
        // flag, which decides whether the option can be renamed or deleted.
        item->setData(0, Qt::UserRole, option->Identifier());
        item->setData(1, Qt::UserRole, option->UserDefined());
        if (option->UserDefined())
            for (int c = 0; c < 2; ++c)
                item->setForeground(c, QColor(0x73, 0x73, 0x73));
    }
    CashList->resizeColumnToContents(0);
}

// Editing needs the cache switched on and a current row; deleting also needs a user-defined
// option. With the cache off the list itself is disabled, and EditCashOption() checks that state
// again.
void TOptForm::UpdateCashPage()
{
    const bool on = CheckBox9->isChecked();
    CashList->setEnabled(on);
    QTreeWidgetItem *item = CashList->currentItem();
    setOn("Label30", on && item);
    setOn("Label19", on && item && item->data(1, Qt::UserRole).toBool());
}

void TOptForm::EditCashOption()
{
    QTreeWidgetItem *item = CashList->currentItem();
    if (!item || !CashList->isEnabled())
        return;
    // The hook works on local copies taken from the row, so a cancelled dialog leaves the row
    // unchanged.
    bool use = item->checkState(0) == Qt::Checked;
    int days = item->text(1).toInt();
    QString name = item->text(0);
    const bool userDefined = item->data(1, Qt::UserRole).toBool();
    if (m_hooks.editCash(use, days, name, userDefined)) {
        item->setCheckState(0, use ? Qt::Checked : Qt::Unchecked);
        item->setText(1, QString::number(days));
        // The name is taken over only for user-defined options, whatever the hook did to it;
        // saveCashPage() applies the same restriction.
        if (userDefined)
            item->setText(0, name);
    }
    UpdateCashPage();
}

void TOptForm::DeleteCashOption()
{
    QTreeWidgetItem *item = CashList->currentItem();
    if (!item || !m_cache || !item->data(1, Qt::UserRole).toBool())
        return;
    const QString name = item->text(0);
    if (!m_hooks.ask(qx::Format(qx::str::opt_deletecash, {qx::FormatArg::fromStr(name), qx::FormatArg::fromStr(name)})))
        return;
    try {
        (void)m_cache->DeleteOptionUser(item->data(0, Qt::UserRole).toString());
    } catch (...) {
    }
    delete item;
    UpdateCashPage();
}

// Copies each row into its option, sets the general switch and then saves the option list. The
// order matters: SaveOptList() comes last so that it sees all the new values.
void TOptForm::saveCashPage()
{
    if (!m_cache)
        return;
    try {
        for (int i = 0; i < CashList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = CashList->topLevelItem(i);
            const QString id = item->data(0, Qt::UserRole).toString();
            // Options are found by identifier and not by row number, so a deleted option does not
            // shift the others. A row whose option is gone, or that has no identifier, is skipped.
            TCashOptItem *option = id.isEmpty() ? nullptr : m_cache->GetOptItemByIdentify(id);
            if (!option)
                continue;
            if (option->UserDefined())
                option->SetFName(item->text(0));
            // toInt() gives 0 for text that is not a number. The text in this column comes from
            // QString::number(), in refreshCash() and EditCashOption().
            option->SetFDaysSave(item->text(1).toInt());
            option->SetFUse(item->checkState(0) == Qt::Checked);
        }
        m_cache->SetfUseCash(CheckBox9->isChecked());
        m_cache->SaveOptList();
    } catch (...) {
        // The cache's own errors do not stop the save.
    }
}

// ------------------------------------------------------------------------------ variables (page 8)

void TOptForm::buildVariablesPage()
{
    qx::CaptionedRows *f = form(8);
    auto *warning = new QLabel(qx::str::opt_varwarning);
    warning->setWordWrap(true);
    f->addRow(warning);
    f->addRow(link(QStringLiteral("Label46"), qx::str::opt_editvariable, nullptr));
    uList = new QTreeWidget;
    uList->setObjectName(QStringLiteral("uList"));
    m_controls.insert(uList->objectName(), uList);
    uList->setRootIsDecorated(false);
    uList->setHeaderLabels({qx::str::opt_varcolumns[0], qx::str::opt_varcolumns[1], qx::str::opt_varcolumns[2]});
    f->addRow(uList);
    connect(static_cast<qx::LinkLabel *>(Control(QStringLiteral("Label46"))), &qx::LinkLabel::Clicked, this,
            &TOptForm::EditVariable);
    connect(uList, &QTreeWidget::itemDoubleClicked, this, &TOptForm::EditVariable);
    connect(uList, &QTreeWidget::currentItemChanged, this, &TOptForm::UpdateVariablesPage);
    connect(uList, &QTreeWidget::itemSelectionChanged, this, &TOptForm::UpdateVariablesPage);
}

void TOptForm::refreshVariables()
{
    uList->clear();
    const QVector<qx::TProgramVariable> vars = m_store.Variables();
    for (int i = 0; i < vars.size(); ++i) {
        auto *item = new QTreeWidgetItem(uList, {vars[i].name, vars[i].value, vars[i].description});
        // The index into the store's variables is kept with the row; EditVariable() uses it to
        // address the same entry.
        item->setData(0, Qt::UserRole, i);
    }
}

void TOptForm::UpdateVariablesPage()
{
    // The current row can be deselected, so a current item alone is not enough; EditVariable()
    // repeats the test because a double click reaches it without going through the link.
    setOn("Label46", uList->currentItem() && uList->selectedItems().size() == 1);
}

void TOptForm::EditVariable()
{
    QTreeWidgetItem *item = uList->currentItem();
    if (!item || uList->selectedItems().size() != 1)
        return;
    // The stored index is checked against a fresh copy of the variables, so a list that has become
    // shorter ends the command instead of being read out of range.
    const int index = item->data(0, Qt::UserRole).toInt();
    QVector<qx::TProgramVariable> vars = m_store.Variables();
    if (index < 0 || index >= vars.size())
        return;
    qx::TProgramVariable var = vars[index];
    if (m_hooks.editVariable(var)) {
        vars[index] = var;
        m_store.SetVariables(vars);
        // Scripts see the new value at once.
        TVariableListClass::Global().ModifyVar(index, var.name, var.value, var.description);
        item->setText(1, var.value);
        item->setText(2, var.description);
    }
    UpdateVariablesPage();
}

// ------------------------------------------------------------------------ unit folders (page 7)

void TOptForm::buildScriptPage()
{
    qx::CaptionedRows *f = form(7, QStringLiteral("Каталоги модулей (uses)"));
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    ComboBox3->addItem(QStringLiteral("$AppScriptsPath$\\"));
    // The first item added to an empty combo box becomes current and fills the edit field;
    // clearing the text leaves the entry available in the drop-down only.
    ComboBox3->setEditText(QString());
    m_controls.insert(ComboBox3->objectName(), ComboBox3);
    auto *row = new QHBoxLayout;
    row->addWidget(ComboBox3, 1);
    row->addWidget(link(QStringLiteral("Label42"), qx::str::opt_add, nullptr));
    QPushButton *add = pictureButton(QStringLiteral("BitBtn3"), QStringLiteral("+"));
    row->addWidget(add);
    f->addRow(row);
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    m_controls.insert(ListBox1->objectName(), ListBox1);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(ListBox1, 1);
    auto *moves = new QVBoxLayout;
    QPushButton *up = pictureButton(QStringLiteral("BitBtn1"), QStringLiteral("▲"));
    QPushButton *down = pictureButton(QStringLiteral("BitBtn2"), QStringLiteral("▼"));
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    listRow->addLayout(moves);
    f->addRow(listRow);
    f->addRow(link(QStringLiteral("Label43"), qx::str::opt_delete, nullptr));
    for (QPushButton *b : {add, up, down})
        m_controls.insert(b->objectName(), b);
    connect(add, &QPushButton::clicked, this, &TOptForm::AddUnitFolder);
    connect(up, &QPushButton::clicked, this, [this] { MoveUnitFolder(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveUnitFolder(1); });
    connect(static_cast<qx::LinkLabel *>(Control(QStringLiteral("Label42"))), &qx::LinkLabel::Clicked, this,
            &TOptForm::BrowseUnitFolder);
    connect(static_cast<qx::LinkLabel *>(Control(QStringLiteral("Label43"))), &qx::LinkLabel::Clicked, this,
            &TOptForm::DeleteUnitFolder);
    // Connected only now, when the list, the combo box and the three buttons exist and are
    // registered, because UpdateScriptRedactor() uses all of them.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TOptForm::UpdateScriptRedactor);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TOptForm::UpdateScriptRedactor);
    connect(ComboBox3, &QComboBox::editTextChanged, this, &TOptForm::UpdateScriptRedactor);
}

void TOptForm::refreshUnits()
{
    // With the list's signals blocked, refilling does not run the enable rule for intermediate
    // states; it is called once by hand at the end.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(m_store.UsesList());
    ListBox1->setCurrentRow(-1);
    UpdateScriptRedactor();
}

// Replaces the store's folder list with the rows in display order, so moving a row changes the
// stored order as well.
void TOptForm::storeUnits()
{
    QStringList list;
    for (int i = 0; i < ListBox1->count(); ++i)
        list << ListBox1->item(i)->text();
    m_store.SetUsesList(list);
}

void TOptForm::UpdateScriptRedactor()
{
    const int row = ListBox1->currentRow();
    const bool selected = row >= 0 && ListBox1->currentItem()->isSelected();
    setOn("Label43", selected);
    // With three folders, row 0 can only move down, row 2 only up, and row 1 both ways. A single
    // folder can move neither way.
    setOn("BitBtn1", selected && row > 0);
    setOn("BitBtn2", selected && row < ListBox1->count() - 1);
    const QString folder = ComboBox3->currentText();
    // The typed text is resolved against the data folder only for this test. The add button is
    // enabled when the result is an existing folder, while AddUnitFolder() stores the text as
    // typed, placeholder included.
    const QString resolved = qx::TSettingsStore::GetCurrectPath(folder, m_programFolder);
    setOn("BitBtn3", !folder.isEmpty() && !resolved.isEmpty() && QFileInfo(resolved).isDir());
}

// Puts the chosen folder into the edit field, with a slash at the end, and does not add it to the
// list; that takes AddUnitFolder(). An empty answer keeps the typed text.
void TOptForm::BrowseUnitFolder()
{
    QString folder = m_hooks.browseFolder();
    if (!folder.isEmpty()) {
        if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
            folder += u'/';
        ComboBox3->setEditText(folder);
    }
    UpdateScriptRedactor();
}

void TOptForm::AddUnitFolder()
{
    // The button's state serves as the validity check, so UpdateScriptRedactor() must have run
    // since the last change of the text; its connection to editTextChanged sees to that.
    if (!Control(QStringLiteral("BitBtn3"))->isEnabled())
        return;
    QString entry = ComboBox3->currentText();
    // The separator follows the entry's own style: "$AppScriptsPath$\lib" gets a backslash,
    // "scripts/lib" a slash. Ending every entry the same way also lets the search below recognise
    // "scripts/lib" as the listed "scripts/lib/".
    if (!entry.endsWith(u'/') && !entry.endsWith(u'\\'))
        entry += entry.contains(u'\\') ? u'\\' : u'/';
    const QList<QListWidgetItem *> found = ListBox1->findItems(entry, Qt::MatchExactly);
    if (found.isEmpty()) {
        ListBox1->addItem(entry);
        ListBox1->setCurrentRow(ListBox1->count() - 1);
        ComboBox3->setEditText(QString());
        storeUnits();
    } else {
        // A folder already in the list is just made current; the text stays in the field and the
        // store is not written.
        ListBox1->setCurrentItem(found.first());
    }
    UpdateScriptRedactor();
}

// Shifts the current folder by `by` rows and stores the new order. A target outside the list is
// ignored: from row 0 with -1 the target is -1 and nothing happens, and without a current row
// nothing moves either.
void TOptForm::MoveUnitFolder(int by)
{
    const int row = ListBox1->currentRow();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= ListBox1->count())
        return;
    // takeItem() gives up ownership and insertItem() takes it back, so the item must not be
    // deleted in between. `target` is the final position, since the row has already been taken out
    // when it is inserted.
    QListWidgetItem *item = ListBox1->takeItem(row);
    ListBox1->insertItem(target, item);
    ListBox1->setCurrentRow(target);
    storeUnits();
    UpdateScriptRedactor();
}

void TOptForm::DeleteUnitFolder()
{
    const int row = ListBox1->currentRow();
    if (row >= 0) {
        delete ListBox1->takeItem(row);
        // The row that moves up into the gap becomes current, or the new last row when the last
        // one was deleted; an emptied list has no current row.
        if (ListBox1->count() > 0)
            ListBox1->setCurrentRow(qMin(row, ListBox1->count() - 1));
        storeUnits();
    }
    UpdateScriptRedactor();
}

// ------------------------------------------------------------------------ service proxy lists

void TOptForm::OpenServiceProxyList(int button)
{
    struct Target {
        int type;
        const char *file;
    };
    Target target{};
    // The button numbers follow the controls' names and not the order of the services. Any number
    // outside 3 .. 7 does nothing.
    switch (button) {
    case 7: target = {qx::kServiceSiteMap, "projects/sitemap/proxyList.ini"}; break;
    case 3: target = {qx::kServiceFullSeoAnaliz, "projects/list/ffck_x_et_px.ini"}; break;
    case 4: target = {qx::kServiceParamsMonitor, "projects/list/fm_l_hismon_px.ini"}; break;
    case 5: target = {qx::kServicePositionMonitor, "projects/engines/proxyList.ini"}; break;
    case 6: target = {qx::kServiceMassCheck, "projects/list/mschpr_list_px.ini"}; break;
    default: return;
    }
    // A service window's own list is preferred, so the edits go to the object that window uses.
    // Without a window, or when it has no list, the code below loads the list from the service's
    // file.
    if (TServiceWindow *window = m_hooks.serviceWindow(target.type)) {
        if (TProxySwitcherList *list = window->ServiceProxyList()) {
            list->ShowControllerWindow();
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This list is local and is destroyed when the method returns. Its file path is resolved
    // against the data folder, not the working directory.
    TProxySwitcherList list(QDir(m_programFolder).filePath(QString::fromLatin1(target.file)));
    list.LoadProxyList();
    // Restored before the window is shown, so the wait cursor covers only the loading.
    QApplication::restoreOverrideCursor();
    list.ShowControllerWindow();
}
