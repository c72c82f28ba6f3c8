/*
 * Lets the user edit one proxy rotation list shown in a tree, where links, menu entries and
 * shortcuts for the same command share a handler. A handler opens a dialog or asks a question,
 * passes the result to ProxyListModel and reports refusals through the one message box mess1.
 * Selection and model signals lead back to UpdateButtonState, which decides what is enabled, and
 * several handlers test that enabled state as their own precondition. Quick-add entries come from
 * the settings store, groups from the group dialog, and active proxies can go on to the checker
 * window.
 */
#include "ProxyListControllerForm.h"

#include "AddNewProxyListForm.h"
#include "LinkLabel.h"
#include "ProxyChecking.h"
#include "foundation/threads/KeepAnswering.h"
#include "foundation/ui/helpers/LongListView.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "ProxyListModel.h"
#include "ProxyModiftForm.h"
#include "ProxyStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStrings.h"
#include "web/proxy/ProxyImportLine.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/proxy/ProxyWindowHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <numeric>

namespace {

// Qt keeps override cursors on a stack, so each one set needs exactly one restore. Tying the
// restore to the scope covers early returns as well.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The label is made without a parent; it gets its owner when it is added to a layout of the
// window.
qx::LinkLabel *link(const char *name, const QString &text)
{
    auto *l = new qx::LinkLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The menu owns the action. Without a shortcut argument the action is reached through the menu
// alone.
QAction *action(QMenu *menu, const char *name, const QString &text, const char *shortcut = nullptr)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return a;
}

// The numbers are the row numbers of ComboBox1: 0 first to last, 1 last to first, 2 random. Any
// other value, such as -1 for no choice, gives an empty text.
QString modeText(int mode)
{
    switch (mode) {
    case 0: return qx::str::updownlistshortproxy;
    case 1: return qx::str::downuplistshortproxy;
    case 2: return qx::str::randomlistshortproxy;
    }
    return {};
}

} // namespace

// Builds the window in a fixed order: model and widgets first, then the connections, then the
// language texts, the rows and the stored mode. The connections are in place before the rows are
// loaded, so handlers can already run while the window is still hidden.
TProxyListControllerForm::TProxyListControllerForm(TProxySwitcherList *list, QWidget *parent)
    : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("TProxyListControllerForm"));
    setWindowTitle(QStringLiteral("Управление списком очереди прокси серверов"));
    m_model = new qx::ProxyListModel(list, this);

    // The tree and its menu.
    uList = new qx::LongListView;
    uList->setObjectName(QStringLiteral("uList"));
    uList->setModel(m_model);
    uList->setRootIsDecorated(false);
    uList->setUniformRowHeights(true);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The host takes the room the other columns leave; they are as wide as their texts, so the
    // list never scrolls sideways.
    uList->header()->setStretchLastSection(false);
    uList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The header has sections only once the model is set, so the per-column modes have to follow
    // setModel. Column 0 is left out because it stretches.
    for (int column = 1; column < m_model->columnCount(); ++column)
        uList->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = action(PopupMenu1, "N1", QStringLiteral("&Добавить прокси сервер"), "Ctrl+D");
    N3 = action(PopupMenu1, "N3", QStringLiteral("&Изменить прокси сервер"), "Ctrl+M");
    N4 = action(PopupMenu1, "N4", QStringLiteral("&Удалить выделенные прокси сервера"), "Del");
    PopupMenu1->addSeparator();
    N6 = action(PopupMenu1, "N6", QStringLiteral("&Выделить все сервера списка"));
    PopupMenu1->addSeparator();
    N8 = action(PopupMenu1, "N8", QStringLiteral("&Выбрать активными все сервера списка"));
    N9 = action(PopupMenu1, "N9", QStringLiteral("&Выбрать НЕ активными все сервера списка"));
    PopupMenu1->addSeparator();
    N13 = PopupMenu1->addMenu(QStringLiteral("&Изменить тип выделенных прокси"));
    N13->setObjectName(QStringLiteral("N13"));
    HTTP1 = action(N13, "HTTP1", QStringLiteral("&HTTP"));
    SOCKS41 = action(N13, "SOCKS41", QStringLiteral("&SOCKS4"));
    SOCKS51 = action(N13, "SOCKS51", QStringLiteral("&SOCKS5"));
    PopupMenu1->addSeparator();
    N11 = PopupMenu1->addMenu(QStringLiteral("&Быстрая вставка прокси сервера"));
    N11->setObjectName(QStringLiteral("N11"));
    // The shortcuts work while the tree has the focus.
    for (QAction *a : {N1, N3, N4}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        uList->addAction(a);
    }
    auto *group1 = new QGroupBox(QStringLiteral("Список прокси серверов"));
    group1->setObjectName(QStringLiteral("GroupBox1"));
    (new QVBoxLayout(group1))->addWidget(uList);

    // The commands.
    Label1 = link("Label1", QStringLiteral("Добавить прокси сервер"));
    Label6 = link("Label6", QStringLiteral("Изменить"));
    Label2 = link("Label2", QStringLiteral("Удалить"));
    Label3 = link("Label3", QStringLiteral("Выделить всё"));
    Label4 = link("Label4", QStringLiteral("Выбрать все сервера"));
    Label5 = link("Label5", QStringLiteral("Снять выбор всех серверов"));
    Label9 = link("Label9", QStringLiteral("Быстрое добавление сервера"));
    auto *label7 = new QLabel(QStringLiteral("Метод получения прокси сервера"));
    label7->setObjectName(QStringLiteral("Label7"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("По списку от первого к последнему"),
                         QStringLiteral("По списку от последнего к первому"),
                         QStringLiteral("Произвольный прокси из списка")});
    auto *modePanel = new QFrame;
    modePanel->setObjectName(QStringLiteral("RoundPanel1"));
    modePanel->setStyleSheet(QStringLiteral("#RoundPanel1 { border: 1px solid #a0a0a0; border-radius: 6px; }"));
    Label8 = new QLabel;
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setWordWrap(true);
    (new QVBoxLayout(modePanel))->addWidget(Label8);
    auto *group2 = new QGroupBox(QStringLiteral("Управление"));
    group2->setObjectName(QStringLiteral("GroupBox2"));
    auto *commands = new QVBoxLayout(group2);
    // The list type is spelled out because the entries have different widget types and a bare
    // braced list could not be deduced. Their order here is the order from top to bottom.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label6, Label2, Label3, Label4, Label5, Label9, label7,
                                                       ComboBox1, modePanel})
        commands->addWidget(w);
    commands->addStretch();
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N14 = action(PopupMenu2, "N14", QStringLiteral("&Добавить прокси сервер"));
    N15 = action(PopupMenu2, "N15", QStringLiteral("&Добавить группу"));
    PopupMenu2->addSeparator();
    N17 = action(PopupMenu2, "N17", QStringLiteral("&Загрузить из файла"));
    menuproxy = new QMenu(this);
    menuproxy->setObjectName(QStringLiteral("menuproxy"));
    mess1 = new TDefaultMessageBox(this);
    mess1->setObjectName(QStringLiteral("mess1"));

    // Bottom.
    Label10 = link("Label10", QStringLiteral("Проверить сервера списка"));
    Button1 = new QPushButton(QStringLiteral("Закрыть"));
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *panel1 = new QFrame;
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QHBoxLayout(panel1);
    bottom->addWidget(Label10);
    bottom->addStretch();
    bottom->addWidget(Button1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(group1, 1);
    middle->addWidget(group2);
    auto *root = new QVBoxLayout(this);
    root->addLayout(middle, 1);
    root->addWidget(panel1);
    resize(760, 460);

    // Handlers.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // setModel gave the tree this selection model. Setting another model later would create a new
    // one and leave these two connections on the old.
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TProxyListControllerForm::UpdateButtonState);
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TProxyListControllerForm::UpdateButtonState);
    // Changed data can alter the number of active proxies, and added or removed rows alter the
    // total; both decide which commands are enabled.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TProxyListControllerForm::UpdateButtonState);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TProxyListControllerForm::UpdateButtonState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TProxyListControllerForm::UpdateButtonState);
    connect(uList, &QTreeView::doubleClicked, this, &TProxyListControllerForm::Label6Click);
    connect(uList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(uList->viewport()->mapToGlobal(pos)); });
    // The quick-add submenu is filled anew at each opening, so it shows the settings proxies as
    // they are at that moment.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        fillProxyMenu(N11);
        UpdateButtonState();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int mode) {
        // Setting the stored mode in the constructor also raises this signal; the window is hidden
        // then, so the value just read is not written back. The test for mode >= 0 keeps -1 (no
        // choice) out of the cast, where it would become 255.
        if (isVisible() && mode >= 0) {
            WaitCursor wait;
            m_list->SetfGetType(uint8_t(mode));
        }
        UpdateButtonState();
    });
    connect(Label1, &qx::LinkLabel::Clicked, this,
            [this] { PopupMenu2->popup(Label1->mapToGlobal(QPoint(0, Label1->height()))); });
    connect(Label9, &qx::LinkLabel::Clicked, this, [this] {
        fillProxyMenu(menuproxy);
        menuproxy->popup(Label9->mapToGlobal(QPoint(0, Label9->height())));
    });
    connect(Label2, &qx::LinkLabel::Clicked, this, &TProxyListControllerForm::Label2Click);
    connect(N4, &QAction::triggered, this, &TProxyListControllerForm::Label2Click);
    connect(Label6, &qx::LinkLabel::Clicked, this, &TProxyListControllerForm::Label6Click);
    connect(N3, &QAction::triggered, this, &TProxyListControllerForm::Label6Click);
    connect(Label3, &qx::LinkLabel::Clicked, uList, &QTreeView::selectAll);
    connect(N6, &QAction::triggered, uList, &QTreeView::selectAll);
    connect(Label4, &qx::LinkLabel::Clicked, this, [this] { setAllActive(true); });
    connect(N8, &QAction::triggered, this, [this] { setAllActive(true); });
    connect(Label5, &qx::LinkLabel::Clicked, this, [this] { setAllActive(false); });
    connect(N9, &QAction::triggered, this, [this] { setAllActive(false); });
    // The type numbers handed to the model are 0 for HTTP, 1 for SOCKS4 and 2 for SOCKS5.
    connect(HTTP1, &QAction::triggered, this, [this] { setTypeOfSelected(0); });
    connect(SOCKS41, &QAction::triggered, this, [this] { setTypeOfSelected(1); });
    connect(SOCKS51, &QAction::triggered, this, [this] { setTypeOfSelected(2); });
    connect(N1, &QAction::triggered, this, &TProxyListControllerForm::N1Click);
    connect(N14, &QAction::triggered, this, &TProxyListControllerForm::N1Click);
    connect(N15, &QAction::triggered, this, &TProxyListControllerForm::N15Click);
    connect(N17, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title, QString(),
                                                          qx::str::text_files_filter.Text());
        if (!path.isEmpty())
            AddGroupFromFile(path);
    });
    connect(Label10, &qx::LinkLabel::Clicked, this, &TProxyListControllerForm::checkProxies);

    // Runs after the named widgets and menus have been made, so that their texts can be replaced.
    LoadFormLanguage(this);
    InitProxyList();
    ComboBox1->setCurrentIndex(m_list ? m_list->GetType() : 0);
    // Needed even after setCurrentIndex: a filled combo box already stands at 0, so a stored mode
    // of 0 raises no signal and Label8 would stay empty.
    UpdateButtonState();
}

void TProxyListControllerForm::InitProxyList()
{
    m_model->Reload();
}

QList<int> TProxyListControllerForm::SelectedRows() const { return qx::SelectedRowsOf(uList); }

int TProxyListControllerForm::GetCheckedCount() const
{
    return m_model->CheckedCount();
}

// Derives every enabled state from three counts: rows, selected rows and active rows. With 5 rows,
// 2 selected and all 5 active, delete and select all are on, while edit and activate all are off.
// In an empty list the counts are all 0, so these commands are off. A link and its menu entry are
// set together, because handlers test just one of the two.
void TProxyListControllerForm::UpdateButtonState()
{
    const int rows = m_model->rowCount();
    const int selected = qx::SelectedRowCountOf(uList);
    const int checked = GetCheckedCount();
    const bool anySelected = selected > 0;
    Label2->setEnabled(anySelected);
    N4->setEnabled(anySelected);
    N13->setEnabled(anySelected);
    // Editing works on the current row, so one selected row is not enough: a current index has to
    // exist too.
    const bool one = selected == 1 && uList->currentIndex().isValid();
    Label6->setEnabled(one);
    N3->setEnabled(one);
    Label3->setEnabled(selected < rows);
    N6->setEnabled(selected < rows);
    Label4->setEnabled(checked < rows);
    N8->setEnabled(checked < rows);
    Label5->setEnabled(checked > 0);
    N9->setEnabled(checked > 0);
    // The proxy checker's window comes with the checker; until it is there the command stays off.
    Label10->setEnabled(checked > 0 && qx::HasProxyCheckerWindow());
    Label8->setText(modeText(ComboBox1->currentIndex()));
}

void TProxyListControllerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdateButtonState();
}

// Adds the row to the selection without dropping rows already selected; a caller that wants it
// alone clears first, as Label6Click does. The current index is set with NoUpdate so that moving
// it leaves the selection as it is, and it makes the row the target of the edit command.
void TProxyListControllerForm::selectRow(int row, bool toTop)
{
    const QModelIndex index = m_model->index(row, 0);
    uList->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    uList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    uList->scrollTo(index, toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

// mess1 is shared by all messages of the window, so text, buttons and sound are set each time;
// otherwise the OK and Cancel of the delete question would carry over.
void TProxyListControllerForm::duplicateMessage()
{
    mess1->SetText(qx::str::elem_is_set_in_list_data);
    mess1->setbutton(TDefaultMessageBox::mOK);
    mess1->setsound(TDefaultMessageBox::mInformation);
    mess1->Execute();
}

void TProxyListControllerForm::warning(const QString &text)
{
    mess1->SetText(text);
    mess1->setbutton(TDefaultMessageBox::mOK);
    mess1->setsound(TDefaultMessageBox::mWarning);
    mess1->Execute();
}

// Host and port are trimmed and joined for the message, so "host " and " 80" read as "host:80".
void TProxyListControllerForm::passwordMessage(const QString &host, const QString &port, const QString &why)
{
    warning(qx::Format(qx::str::proxypassnotsaved,
                       {qx::FormatArg::fromStr(host.trimmed() + u':' + port.trimmed()), qx::FormatArg::fromStr(why)}));
}

void TProxyListControllerForm::notAddedMessage(const QString &host, const QString &port, const QString &why)
{
    // An empty reason is taken to mean a duplicate, so AddProxy has to fill it whenever the
    // password is the cause.
    if (why.isEmpty())
        duplicateMessage();
    else
        passwordMessage(host, port, why);
}

// Asks for one proxy and adds it. A blank host counts as a cancel and brings no message; a
// negative row from the model means the proxy was refused.
void TProxyListControllerForm::N1Click()
{
    TProxyModiftForm dlg(this);
    if (dlg.exec() != QDialog::Accepted || dlg.Host->text().trimmed().isEmpty())
        return;
    QString why;
    const int row = m_model->AddProxy(dlg.Host->text(), dlg.Port->text(), dlg.GetProxyType(), dlg.User->text(),
                                      dlg.Pass->text(), &why);
    if (row < 0) {
        notAddedMessage(dlg.Host->text(), dlg.Port->text(), why);
        return;
    }
    selectRow(row);
}

// Edits the current row. It is also reached by a double click, which works whatever the state of
// the link, hence the test of Label6. The item pointer is read only to fill the dialog; after exec
// just the row number and the dialog's own texts are used.
void TProxyListControllerForm::Label6Click()
{
    const QModelIndex current = uList->currentIndex();
    if (!Label6->isEnabled() || !current.isValid())
        return;
    const int row = current.row();
    const TProxySwitcherItem *p = m_model->Proxy(row);
    if (!p)
        return;
    TProxyModiftForm dlg(this);
    dlg.Host->setText(p->Host);
    dlg.Port->setText(p->Port);
    dlg.User->setText(p->User);
    dlg.Pass->setText(p->Pass);
    // The reason a stored password could not be read matters only when there is no password to
    // show.
    if (p->Pass.isEmpty())
        dlg.SetPasswordProblem(p->PasswordProblem());
    dlg.SetProxyType(p->Type);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString host = dlg.Host->text().trimmed();
    if (host.isEmpty())
        return;
    const QString port = dlg.Port->text().trimmed(), user = dlg.User->text().trimmed(),
                  pass = dlg.Pass->text().trimmed();
    const int other = m_model->FindOther(row, host, port, user, pass, dlg.GetProxyType());
    // Row numbers start at 0, so 0 is a match as well. The edit is then dropped, the row keeps its
    // old values, and the matching row becomes the only selected one, scrolled to the top.
    if (other >= 0) {
        duplicateMessage();
        uList->clearSelection();
        selectRow(other, true);
        return;
    }
    QString why;
    if (!m_model->EditProxy(row, host, port, user, pass, dlg.GetProxyType(), &why))
        passwordMessage(host, port, why);
}

// Takes the selected rows before asking, so the number in the question and the rows deleted come
// from the same list. Anything but OK leaves the list unchanged.
void TProxyListControllerForm::Label2Click()
{
    const QList<int> rows = SelectedRows();
    if (!Label2->isEnabled() || rows.isEmpty())
        return;
    // With 3 rows selected, %d becomes 3. The replacement works on a temporary QString, so the
    // shared text keeps its placeholder.
    mess1->SetText(QString(qx::str::questfordeleteproxylis).replace(QStringLiteral("%d"), QString::number(rows.size())));
    mess1->setbutton(TDefaultMessageBox::mOKCancel);
    mess1->setsound(TDefaultMessageBox::mQuestion);
    if (mess1->Execute() != TDefaultMessageBox::mrOk)
        return;
    WaitCursor wait;
    m_model->DeleteRows(rows);
    UpdateButtonState();
}

void TProxyListControllerForm::setAllActive(bool active)
{
    WaitCursor wait;
    m_model->SetAllActive(active);
    UpdateButtonState();
}

// N13 is enabled only while something is selected, so its state stands in for a test of an empty
// selection.
void TProxyListControllerForm::setTypeOfSelected(int type)
{
    if (!N13->isEnabled())
        return;
    m_model->SetType(SelectedRows(), type);
}

// Rebuilds a quick-add menu from scratch, for the submenu N11 and for menuproxy alike. Clearing
// deletes the menu's own old actions and with them their connections, so repeated filling does not
// add up handlers. An entry becomes a separator, the command "psh", a checkable proxy if it
// carries data, or else a plain caption.
void TProxyListControllerForm::fillProxyMenu(QMenu *menu)
{
    menu->clear();
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    QVector<qx::TProxyMenuEntry> entries;
    if (store) {
        entries = store->ProxyMenuData(QString());
    } else {
        // Without a settings store the menu reads as for an empty settings list.
        qx::TProxyMenuEntry none;
        none.name = QStringLiteral("no_p");
        none.caption = qx::str::opt_noproxies;
        none.enabled = false;
        qx::TProxyMenuEntry sep;
        sep.separator = true;
        qx::TProxyMenuEntry add;
        add.name = QStringLiteral("psh");
        add.caption = qx::str::opt_addproxymenu;
        entries = {none, sep, add};
    }
    for (const qx::TProxyMenuEntry &e : entries) {
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(e.caption);
        a->setObjectName(e.name);
        a->setEnabled(e.enabled);
        if (e.name == QLatin1String("psh")) {
            // This overrides the enabled flag of the entry: the command depends on whether an
            // options page is available.
            a->setEnabled(qx::HasProxyOptionsPage());
            connect(a, &QAction::triggered, this, [] { qx::ShowProxyOptionsPage(); });
        } else if (!e.data.isEmpty()) {
            a->setCheckable(true);
            a->setChecked(e.checked);
            // The lambda needs its own copy, since the entries are gone when this method returns
            // while the menu lives on.
            const QString data = e.data;
            connect(a, &QAction::triggered, this, [this, data] { SelectProxyOnMenu(data); });
        }
    }
    // Separators count as actions too, so this is reached only when there were no entries at all.
    // The other branch has to enable the menu again, because the same menu may have been disabled
    // by an earlier empty filling.
    if (menu->actions().isEmpty()) {
        menu->addSeparator();
        menu->setEnabled(false);
    } else {
        menu->setEnabled(true);
    }
}

// Splits the entry at "<:>": "h<:>80<:>u<:>p<:>2" gives host h, port 80, user u, password p and
// type 2. Missing parts read as empty strings, since value() accepts an index past the end. With
// fewer than five parts, or a last part that is no number, the type is 0.
void TProxyListControllerForm::SelectProxyOnMenu(const QString &data)
{
    const QStringList parts = data.trimmed().split(QStringLiteral("<:>"));
    const QString host = parts.value(0);
    if (host.trimmed().isEmpty())
        return;
    bool ok = false;
    int type = parts.size() >= 5 ? parts.last().toInt(&ok) : 0;
    if (!ok)
        type = 0;
    QString why;
    const int row = m_model->AddProxy(host, parts.value(1), type, parts.value(2), parts.value(3), &why);
    if (row < 0) {
        notAddedMessage(host, parts.value(1), why);
        return;
    }
    selectRow(row);
}

// Only notes the path; N15Click loads the file and forgets it.
void TProxyListControllerForm::AddGroupFromFile(const QString &path)
{
    m_fileName = path;
    N15Click();
}

// Runs the group dialog, parses its lines and adds them in one model call, so the user gets at
// most one message about passwords instead of one for each proxy.
void TProxyListControllerForm::N15Click()
{
    TAddNewProxyListForm dlg(this);
    if (!m_fileName.isEmpty() && QFileInfo::exists(m_fileName))
        dlg.LoadFile(m_fileName);
    // Cleared before the dialog runs, and also when the file does not exist, so a cancelled dialog
    // does not bring the same file up again next time.
    m_fileName.clear();
    if (dlg.exec() != QDialog::Accepted)
        return;
    WaitCursor wait;
    const QString order = dlg.FieldOrder(), delim = dlg.Delimiter();
    const int type = dlg.ProxyType();
    QVector<qx::ProxyCheckEntry> proxies;
    qx::ProxyLineFields f;
    qx::KeepAnswering answering; // a pasted list of tens of thousands: its lines are read between turns
    for (const QString &line : dlg.Lines()) {
        answering.Step();
        // Lines that cannot be parsed are skipped without a message. The fields in f are reused
        // from line to line and read only after a successful parse. All proxies of the group get
        // the one type chosen in the dialog.
        if (qx::ParseProxyLine(line, order, delim, f))
            proxies.append({f.host, f.port, type, f.user, f.password, QString()});
    }
    int unprotected = 0;
    QString firstWhy;
    const auto [first, added] = m_model->AddProxies(proxies, &unprotected, &firstWhy);
    // The new rows are consecutive: first 5 and added 3 give rows 5, 6 and 7, and the list scrolls
    // to 5 + 3 - 1 = 7. With nothing added there is no last row to scroll to.
    if (added > 0) {
        QList<int> rows(added);
        std::iota(rows.begin(), rows.end(), first);
        qx::SelectRowsOf(uList, rows, QItemSelectionModel::Select);
        uList->scrollTo(m_model->index(first + added - 1, 0));
    }
    UpdateButtonState();
    if (unprotected > 0)
        warning(qx::Format(qx::str::proxygrouppassnotsaved,
                           {qx::FormatArg::fromInt(unprotected), qx::FormatArg::fromStr(firstWhy)}));
}

// Collects the active rows with the reason for any unreadable password, because CheckableProxies
// needs it to decide what to leave out. The user is told about those left out first; the remaining
// ones still go to the checker, which is not opened for an empty list.
void TProxyListControllerForm::checkProxies()
{
    if (!Label10->isEnabled())
        return;
    QVector<qx::ProxyCheckEntry> proxies;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const TProxySwitcherItem *p = m_model->Proxy(r);
        if (p->Active)
            proxies.append({p->Host, p->Port, p->Type, p->User, p->Pass, p->PasswordProblem()});
    }
    QString refused;
    proxies = qx::CheckableProxies(proxies, &refused);
    if (!refused.isEmpty())
        warning(refused);
    if (!proxies.isEmpty())
        qx::ShowProxyCheckerWindow(proxies);
}

void ShowProxyControlWindow(TProxySwitcherList *list)
{
    if (!list)
        return;
    // The form is created on the heap so that it outlives the inner block. That block ends the
    // hourglass before exec, which returns only when the window is closed.
    TProxyListControllerForm *form;
    {
        WaitCursor wait;
        form = new TProxyListControllerForm(list, QApplication::activeWindow());
    }
    form->exec();
    delete form;
}

namespace qx {
void RegisterProxyListWindow()
{
    // The hook passes a reference, so the null test in ShowProxyControlWindow matters only for
    // direct callers. The lambda returns once the modal window has been closed.
    SetProxyListWindowHook([](TProxySwitcherList &list) { ShowProxyControlWindow(&list); });
}
} // namespace qx
