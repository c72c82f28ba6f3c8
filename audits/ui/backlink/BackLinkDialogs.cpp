/*
 * Builds the windows of the back-link check: one to edit a single rule, one to add pages, one to
 * change the rules of chosen pages, a prompt for a text value and a choice of what to save. The
 * rule window turns its widgets into a BackLinkRuleValues and back. The rule list panel keeps the
 * rules in m_rules, opens the rule window for adding and changing, and redraws its list from
 * m_rules afterwards. The windows for adding pages and for changing rules both embed that panel
 * and fill it before they are shown. Results stay in the widgets and members, to be read once the
 * window has been accepted.
 */
#include "BackLinkDialogs.h"

#include "audits/backlink/BackLinkPageModel.h"
#include "audits/backlink/BackLinkStrings.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "foundation/ui/components/ListTextEdit.h"
#include "foundation/ui/components/PlainTextMenu.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "web/ui/proxy/LinkLabel.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Hands back the pointer it was given, with its own type, so a widget can be created, named and
// stored in a member in one expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Word wrap lets a long caption break into lines instead of forcing the window wider.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = named(new QLabel(text, parent), name);
    l->setWordWrap(true);
    return l;
}

// The parent for the button pair is taken from the OK button, so both buttons must already exist
// as children of the window. The stretch in front pushes them to the right edge.
QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(qx::DialogButtons(ok->parentWidget(), ok, cancel));
    return row;
}

void showError(QWidget *owner, const QString &text)
{
    TDefaultMessageBox box(owner);
    box.SetText(text);
    box.setsound(TDefaultMessageBox::mError);
    box.Execute();
}

// Asked for at each call instead of being kept in a static, so the text is fetched when a file
// dialog is about to open.
QString textFilter() { return qx::str::text_files_filter.Text(); }

} // namespace

// ------------------------------------------------------------------------------------------ rule dialog

TSetRuleOfCheckURLLinkForm::TSetRuleOfCheckURLLinkForm(const TBackLinkCheckListRule *rule, QWidget *parent)
    : QDialog(parent)
{
    // A null rule means a new one: the values written into the widgets below then stay as the
    // defaults, for example "div" as the tag and 5 to 70 as the position range.
    setObjectName(QStringLiteral("TSetRuleOfCheckURLLinkForm"));
    setWindowTitle(QStringLiteral("Правило проверки страницы"));
    auto *group1 = named(new QGroupBox(QStringLiteral("Правило"), this), "GroupBox1");
    ComboBox1 = named(new QComboBox(group1), "ComboBox1");
    // The row in the combo box is the rule type itself: Values() reads the index as the type and
    // SetValues() clamps to the same 0 to 12. A new type needs its caption at the matching place
    // and both bounds raised.
    for (int t = 0; t <= 12; ++t)
        ComboBox1->addItem(qx::str::blRuleCaption[t]);
    (new QVBoxLayout(group1))->addWidget(ComboBox1);

    auto *group2 = named(new QGroupBox(QStringLiteral("Параметры правила"), this), "GroupBox2");
    Pages = named(new QStackedWidget(group2), "PageControl1");
    (new QVBoxLayout(group2))->addWidget(Pages);

    // The pages of the parameter sets; only the chosen type's page shows.
    auto page = [this](const char *name, const QString &) {
        // A page gets its index from the order of these calls, and ComboBox1Change() selects pages
        // by the numbers 0 to 4. Moving or inserting a page therefore means changing the switch
        // there. The second argument is unnamed and not used for anything.
        auto *w = named(new QWidget(Pages), name);
        Pages->addWidget(w);
        return w;
    };
    QWidget *none = page("TabSheet1", QStringLiteral("Нет параметров"));
    (new QVBoxLayout(none))->addWidget(label(none, "Label1", QStringLiteral("Данное условие не требует настройки параметров!")));

    QWidget *robots = page("TabSheet2", QStringLiteral("Условие параметров META тэга Robots"));
    auto *rl = new QVBoxLayout(robots);
    rl->addWidget(label(robots, "Label2", QStringLiteral("Присутствуют следующие параметры тэга")));
    // Each of the four boxes stands for one bit of robotsFlags; Values() and SetValues() must keep
    // the same pairing of box and bit.
    CheckBox1 = named(new QCheckBox(QStringLiteral("NOFOLOW"), robots), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("NOINDEX"), robots), "CheckBox2");
    CheckBox3 = named(new QCheckBox(QStringLiteral("INDEX"), robots), "CheckBox3");
    CheckBox4 = named(new QCheckBox(QStringLiteral("FOLOW"), robots), "CheckBox4");
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        rl->addWidget(c);

    QWidget *holder = page("TabSheet3", QStringLiteral("Должно находиться в указанном тэге"));
    auto *hl = new QVBoxLayout(holder);
    hl->addWidget(label(holder, "Label3", QStringLiteral("Название тэга, в котором должен располагаться текст")));
    Edit1 = named(new QLineEdit(QStringLiteral("div"), holder), "Edit1");
    hl->addWidget(Edit1);
    hl->addWidget(label(holder, "Label4",
                        QStringLiteral("Параметр Style тэга не должен содержать следующие значения "
                                       "(можно указать несколько значений через запятую)")));
    Edit2 = named(new QLineEdit(QStringLiteral("visibility:hidden,display:none"), holder), "Edit2");
    hl->addWidget(Edit2);

    QWidget *forbidden = page("TabSheet4", QStringLiteral("Не должно находиться в указанном тэге"));
    auto *fl = new QVBoxLayout(forbidden);
    fl->addWidget(label(forbidden, "Label5", QStringLiteral("Название тэга, в котором НЕ должен располагаться текст")));
    Edit3 = named(new QLineEdit(QStringLiteral("noindex"), forbidden), "Edit3");
    fl->addWidget(Edit3);

    QWidget *position = page("TabSheet5", QStringLiteral("Условие позиции ссылки в тексте страницы"));
    auto *pl = new QGridLayout(position);
    pl->addWidget(label(position, "Label6", QStringLiteral("Текст ссылки должен располагаться в диапазоне от")), 0, 0);
    // Both ends of the range travel as text into BackLinkRuleValues; no number is parsed in this
    // window.
    Edit4 = named(new QLineEdit(QStringLiteral("5"), position), "Edit4");
    pl->addWidget(Edit4, 0, 1);
    pl->addWidget(label(position, "Label7", QStringLiteral("% от верха страницы, до")), 1, 0);
    Edit5 = named(new QLineEdit(QStringLiteral("70"), position), "Edit5");
    pl->addWidget(Edit5, 1, 1);
    pl->addWidget(label(position, "Label8", QStringLiteral("% от верха страницы")), 2, 0);

    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Отмена"), this), "Button2");
    Button1->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group1);
    layout->addWidget(group2, 1);
    layout->addLayout(okCancelRow(Button1, Button2));

    // Changing the type or any text field runs the same check, so the visible page and the state
    // of OK follow each edit.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        connect(e, &QLineEdit::textChanged, this, [this] { ComboBox1Change(); });
    // The check is run once more on the click, and the window closes only if OK is still enabled
    // after it.
    connect(Button1, &QPushButton::clicked, this, [this] {
        ComboBox1Change();
        if (Button1->isEnabled())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The signals are already connected here, which is why SetValues() has to mute them while it
    // fills the fields.
    if (rule)
        SetValues(qx::BackLinkRuleValues::FromRule(*rule));
    // Needed for a new rule: the combo box got its first row before the signals were connected, so
    // nothing has yet chosen the page or set the state of OK.
    ComboBox1Change();
    LoadFormLanguage(this);
    // Wide enough that the wrapped parameter labels keep the height the pages are given.
    setMinimumWidth(440);
    qx::LoadFormPositionAction(this, QStringLiteral("SetLinkCheckFormOptionsRule"), 0);
}

// The body of this destructor runs before the QDialog part is torn down, so the window's geometry
// can still be read. Saving here covers OK and cancel alike.
TSetRuleOfCheckURLLinkForm::~TSetRuleOfCheckURLLinkForm()
{
    (void)qx::SaveFormPositionAction(this, QStringLiteral("SetLinkCheckFormOptionsRule")); // a place not kept is no fault
}

// Collects the fields of every page, not just the visible one, so text typed for one rule type
// survives a switch to another type and is still part of the result.
qx::BackLinkRuleValues TSetRuleOfCheckURLLinkForm::Values() const
{
    qx::BackLinkRuleValues v;
    // The index is -1 when no row is chosen; that is read as type 0.
    v.type = std::max(0, ComboBox1->currentIndex());
    // Ticked boxes are joined with OR: NOFOLOW and INDEX ticked give blfNoFolow | blfIndex, and no
    // tick gives 0.
    v.robotsFlags = uint8_t((CheckBox1->isChecked() ? blfNoFolow : 0) | (CheckBox2->isChecked() ? blfNoIndex : 0) |
                            (CheckBox3->isChecked() ? blfIndex : 0) | (CheckBox4->isChecked() ? blfFolow : 0));
    v.holderTag = Edit1->text();
    v.forbiddenStyles = Edit2->text();
    v.forbiddenTag = Edit3->text();
    v.posFrom = Edit4->text();
    v.posTo = Edit5->text();
    return v;
}

// The reverse of Values(). While m_filling is set, the signals fired by each setter return at once
// from ComboBox1Change(), so a half-filled set of values is never judged.
void TSetRuleOfCheckURLLinkForm::SetValues(const qx::BackLinkRuleValues &v)
{
    m_filling = true;
    // A type outside the list is pulled to the nearest end: 15 becomes 12 and -3 becomes 0.
    ComboBox1->setCurrentIndex(std::clamp(v.type, 0, 12));
    CheckBox1->setChecked(v.robotsFlags & blfNoFolow);
    CheckBox2->setChecked(v.robotsFlags & blfNoIndex);
    CheckBox3->setChecked(v.robotsFlags & blfIndex);
    CheckBox4->setChecked(v.robotsFlags & blfFolow);
    Edit1->setText(v.holderTag);
    Edit2->setText(v.forbiddenStyles);
    Edit3->setText(v.forbiddenTag);
    Edit4->setText(v.posFrom);
    Edit5->setText(v.posTo);
    // Must be cleared before the call below, which would otherwise return without choosing the
    // page or updating OK.
    m_filling = false;
    ComboBox1Change();
}

// Brings the window in line with its fields: shows the parameter page of the chosen type and
// enables OK only for acceptable values. It is reached from the field signals, from SetValues(),
// from the constructor and from the OK click.
void TSetRuleOfCheckURLLinkForm::ComboBox1Change()
{
    if (m_filling)
        return;
    const qx::BackLinkRuleValues v = Values();
    int page = 0;
    switch (v.type) {
    case blrMetaFlags: page = 1; break;
    case blrHolderTag: page = 2; break;
    case blrForbiddenTag: page = 3; break;
    case blrPosition: page = 4; break;
    // The remaining types take no parameters and stay on page 0, which says so.
    default: break;
    }
    Pages->setCurrentIndex(page);
    Button1->setEnabled(v.Acceptable());
}

// ------------------------------------------------------------------------------------------ rule list

TBackLinkRuleListPanel::TBackLinkRuleListPanel(QWidget *parent) : QWidget(parent)
{
    // Row i of the list box shows rule i of m_rules. Changes go to m_rules first and reach the
    // list box through Reload(), so the two must not be edited separately.
    setObjectName(QStringLiteral("RuleListPanel"));
    ListBox1 = named(new QListWidget(this), "ListBox1");
    Button3 = named(new QPushButton(QStringLiteral("Переместить вверх"), this), "Button3");
    Button4 = named(new QPushButton(QStringLiteral("Переместить вниз"), this), "Button4");
    Button5 = named(new QPushButton(QStringLiteral("Добавить правило"), this), "Button5");
    Button6 = named(new QPushButton(QStringLiteral("Удалить правило"), this), "Button6");
    Button7 = named(new QPushButton(QStringLiteral("Изменить правило"), this), "Button7");
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Button3, Button4, Button5, Button6, Button7})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);

    // Kept in a member so that the handler can be replaced; by default the message appears in a
    // box owned by this panel.
    onError = [this](const QString &text) { showError(this, text); };
    // The user's choice flows from the list box into m_rules, where the moves, the change and the
    // deletion look for it. The row is -1 when nothing is current.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        m_rules.Select(row);
        UpdateButtons();
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ChangeRule(); });
    connect(Button3, &QPushButton::clicked, this, &TBackLinkRuleListPanel::MoveUp);
    connect(Button4, &QPushButton::clicked, this, &TBackLinkRuleListPanel::MoveDown);
    connect(Button5, &QPushButton::clicked, this, &TBackLinkRuleListPanel::AddRule);
    connect(Button6, &QPushButton::clicked, this, &TBackLinkRuleListPanel::DeleteRule);
    connect(Button7, &QPushButton::clicked, this, &TBackLinkRuleListPanel::ChangeRule);
    // No selection signal has arrived yet, so the first state of the buttons is set by hand.
    UpdateButtons();
}

// Redraws the list from m_rules and puts the highlight back on its selected rule. Code that
// changes the rules from outside the panel has to call this as well.
void TBackLinkRuleListPanel::Reload()
{
    const int selected = m_rules.Selected();
    // Clearing and refilling moves the current row. Without the blocker those passing rows, -1
    // among them, would be written into m_rules as the selection. As the final row is not
    // signalled either, UpdateButtons() is called explicitly at the end.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    // A missing rule still gets a row, with an empty caption, so that row numbers and rule numbers
    // stay equal.
    for (int i = 0; i < m_rules.Count(); ++i)
        ListBox1->addItem(m_rules.Rule(i) ? m_rules.Rule(i)->FName : QString());
    ListBox1->setCurrentRow(selected);
    UpdateButtons();
}

// The button for adding is left out because it does not depend on a selection.
void TBackLinkRuleListPanel::UpdateButtons()
{
    Button3->setEnabled(m_rules.CanMoveUp());
    Button4->setEnabled(m_rules.CanMoveDown());
    Button6->setEnabled(m_rules.HasSelection());
    Button7->setEnabled(m_rules.HasSelection());
}

void TBackLinkRuleListPanel::MoveUp()
{
    // The rules change before the redraw: Reload() then highlights whichever rule m_rules holds as
    // selected after the move.
    m_rules.MoveUp();
    Reload();
}

void TBackLinkRuleListPanel::MoveDown()
{
    m_rules.MoveDown();
    Reload();
}

void TBackLinkRuleListPanel::AddRule()
{
    // The null rule opens the window with its defaults. The window lives on the stack, so its
    // values are read before this method returns.
    TSetRuleOfCheckURLLinkForm dialog(nullptr, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_rules.Add(dialog.Values());
    Reload();
}

void TBackLinkRuleListPanel::ChangeRule()
{
    // A double click comes here without passing through the button, so its disabled state alone
    // would not be enough of a guard.
    if (!m_rules.HasSelection())
        return;
    TBackLinkCheckListRule *rule = m_rules.Rule(m_rules.Selected());
    // A selected place can be without a rule object; this is reported and no editor is opened.
    if (!rule) {
        onError(qx::str::blNoRuleObject);
        return;
    }
    TSetRuleOfCheckURLLinkForm dialog(rule, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An exception must not escape from a slot into Qt's event handling, so it becomes a message.
    // The list is redrawn in either case.
    try {
        m_rules.ChangeSelected(dialog.Values());
    } catch (const std::exception &e) {
        onError(QString::fromUtf8(e.what()));
    }
    Reload();
}

void TBackLinkRuleListPanel::DeleteRule()
{
    m_rules.DeleteSelected();
    Reload();
}

// ------------------------------------------------------------------------------------------ add pages

namespace {
// The name is appended without a separator, so the folder must end in one: "lists/" gives
// "lists/ow_addspglist.ini".
QString addDialogIni(const QString &listFolder) { return listFolder + QStringLiteral("ow_addspglist.ini"); }
} // namespace

// An empty listFolder selects the program's own folder under the data root. The window's place,
// the remembered rules and the flag for remembering them all use this one folder, so passing
// another one keeps a separate set of them.
TAddNewPagesInCheckBackSetLinkForm::TAddNewPagesInCheckBackSetLinkForm(QWidget *parent, const QString &listFolder)
    : QDialog(parent)
    , m_listFolder(listFolder.isEmpty() ? qx::DataPath(QStringLiteral("projects/list/")) : listFolder)
{
    setObjectName(QStringLiteral("TAddNewPagesInCheckBackSetLinkForm"));
    setWindowTitle(QStringLiteral("Добавление страниц"));
    resize(560, 480);
    Label1 = label(this, "Label1", QStringLiteral("Список сайтов (по одному на строку)"));
    Memo1 = named(new qx::ListTextEdit(this), "Memo1");
    Memo1->setPlaceholderText(qx::kPageListExample); // a hint, never lines OK would add
    Label2 = named(new qx::LinkLabel(QStringLiteral("Загрузить из файла"), this), "Label2");
    connect(Label2, &qx::LinkLabel::Clicked, this, &TAddNewPagesInCheckBackSetLinkForm::Label2Click);
    // The link and the text field's menu both lead to Label2Click(), so a file is loaded the same
    // way from either.
    PopupMenu1 = qx::AttachPlainTextMenu(Memo1, [this] { Label2Click(); });

    GroupBox1 = named(new QGroupBox(QStringLiteral("Правила проверки ссылки"), this), "GroupBox1");
    RuleList = new TBackLinkRuleListPanel(GroupBox1);
    (new QVBoxLayout(GroupBox1))->addWidget(RuleList);
    CheckBox1 = named(new QCheckBox(QStringLiteral("Запомнить правила по умолчанию"), this), "CheckBox1");
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Отмена"), this), "Button2");

    auto *top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addWidget(Label2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 2);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(CheckBox1);
    layout->addLayout(okCancelRow(Button1, Button2));
    // A list with no page address adds nothing; lines that are none are named first.
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The predicate decides line by line: a line counts as a page when BackLinkPageAddress()
        // gets a non-empty address from it.
        qx::AcceptWhenListFits(this, Memo1, PageLines(),
                               [](const QString &line) { return !qx::BackLinkPageAddress(line).isEmpty(); },
                               qx::kPageLineExample);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Gives an empty path when the user cancels. Label2Click() goes through this member, so the
    // file can also be supplied without a file dialog.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title, QString(), textFilter());
    };
    LoadFormLanguage(this);
    // Comes last because it fills the check box and the rule panel, which must exist by then.
    LoadParams();
}

TAddNewPagesInCheckBackSetLinkForm::~TAddNewPagesInCheckBackSetLinkForm() = default;

bool TAddNewPagesInCheckBackSetLinkForm::LoadPagesFile(const QString &path, QString *error)
{
    return qx::LoadPlainTextFile(Memo1, path, error);
}

// Splits without filtering: "a\n\nb" gives three entries, the middle one empty, and an empty field
// gives one empty entry, not an empty list. Whoever uses the lines has to skip the blank ones.
QStringList TAddNewPagesInCheckBackSetLinkForm::PageLines() const
{
    return Memo1->toPlainText().split(QLatin1Char('\n'));
}

void TAddNewPagesInCheckBackSetLinkForm::Label2Click()
{
    qx::LoadChosenPlainTextFile(Memo1, chooseFile, [this](const QString &error) { showError(this, error); });
}

// Restores the window's place and the check box. Stored rules are put into the panel only if
// remembering was switched on; otherwise the panel starts empty.
void TAddNewPagesInCheckBackSetLinkForm::LoadParams()
{
    TMemIniFile ini(addDialogIni(m_listFolder));
    qx::LoadFormPositionAction(this, QStringLiteral("WinPosition"), 0, &ini);
    const bool remember = qx::LoadRulesDefault(m_listFolder);
    CheckBox1->setChecked(remember);
    if (remember) {
        RuleList->Rules().Take(qx::LoadRules(m_listFolder));
        // The rules were changed behind the panel's back, so it has to be told to redraw.
        RuleList->Reload();
    }
}

// The place is saved on OK and on cancel, the rules on OK only, so cancelling leaves the stored
// defaults as they were. SaveRules() is called with the box cleared too, which passes on that
// remembering was switched off.
void TAddNewPagesInCheckBackSetLinkForm::SaveParams(bool ok)
{
    if (ok)
        (void)qx::SaveRules(CheckBox1->isChecked(), RuleList->Rules().Rules(), m_listFolder); // defaults not kept are no fault
    TMemIniFile ini(addDialogIni(m_listFolder));
    (void)qx::SaveFormPositionAction(this, QStringLiteral("WinPosition"), &ini);
    (void)ini.UpdateFileOrNote();
}

// QDialog's accept() and reject() both end here, so this one place covers OK, cancel and Esc.
// Saving comes first because QDialog::done() hides the window.
void TAddNewPagesInCheckBackSetLinkForm::done(int result)
{
    SaveParams(result == QDialog::Accepted);
    QDialog::done(result);
}

// ------------------------------------------------------------------------------------------ change rules

TChangeRuleOfFindBackLinkSetForm::TChangeRuleOfFindBackLinkSetForm(const std::vector<TBackLinkCheckListItem *> &pages,
                                                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TChangeRuleOfFindBackLinkSetForm"));
    setWindowTitle(QStringLiteral("Изменение правил проверки"));
    resize(520, 320);
    Label1 = named(new QLabel(this), "Label1");
    Label1->setTextFormat(Qt::RichText);
    // If the caption's format does not fit its argument, the bare count is shown, such as "3" for
    // three pages, and the window still opens.
    try {
        Label1->setText(qx::Format(qx::str::blSelectedPages, {qx::FormatArg::fromInt(int64_t(pages.size()))}));
    } catch (const qx::FormatError &) {
        Label1->setText(QString::number(pages.size()));
    }
    GroupBox1 = named(new QGroupBox(QStringLiteral("Правила проверки ссылки"), this), "GroupBox1");
    RuleList = new TBackLinkRuleListPanel(GroupBox1);
    (new QVBoxLayout(GroupBox1))->addWidget(RuleList);
    // The panel starts from the rules of the first page alone, even when the other pages have
    // different ones. With no pages, or a null first entry, it starts empty.
    if (!pages.empty() && pages.front()) {
        std::vector<const TBackLinkCheckListRule *> rules;
        for (int i = 0; i < pages.front()->RuleCount(); ++i)
            rules.push_back(pages.front()->Rule(i));
        RuleList->Rules().SetCopies(rules);
        RuleList->Reload();
    }
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Отмена"), this), "Button2");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(okCancelRow(Button1, Button2));
    // Accepts without a check of its own, so an empty rule list can be confirmed as well.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, QStringLiteral("ChangePagesInCheckBackLinkSet"), 0);
}

TChangeRuleOfFindBackLinkSetForm::~TChangeRuleOfFindBackLinkSetForm() = default;

// Runs for OK and cancel alike, and saves the place before the base class hides the window.
void TChangeRuleOfFindBackLinkSetForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, QStringLiteral("ChangePagesInCheckBackLinkSet")); // a place not kept is no fault
    QDialog::done(result);
}

// ------------------------------------------------------------------------------------------ name prompt

TSetStringValueForm::TSetStringValueForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSetStringValueForm"));
    setWindowTitle(QStringLiteral("Установка значения"));
    Label1 = named(new QLabel(this), "Label1");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->setEditable(true);
    // By default an editable combo box adds the typed text to its list on Enter; this keeps the
    // choices as Setup() gave them.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("&Отмена"), this), "Button2");
    Button1->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ComboBox1);
    layout->addLayout(okCancelRow(Button1, Button2));
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TSetStringValueForm::updateOk);
    // Validates again on the click, so the window is accepted only with text that passes at that
    // moment.
    connect(Button1, &QPushButton::clicked, this, [this] {
        updateOk();
        if (Button1->isEnabled())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, QStringLiteral("SetStringValueWND"), 0);
}

TSetStringValueForm::~TSetStringValueForm() = default;

// Prepares the prompt and may be called again for another value. Filling the combo box can already
// fire updateOk() with the earlier validator, or with none; the call at the end, after the new one
// is stored, settles the state of OK.
void TSetStringValueForm::Setup(const QString &labelText, const QStringList &choices, const QString &current,
                                std::function<bool(const QString &)> validate)
{
    Label1->setText(labelText);
    ComboBox1->clear();
    ComboBox1->addItems(choices);
    // A current value that is not among the choices gives -1, which leaves the field without a
    // selection. The text is therefore set afterwards, so such a value still appears.
    ComboBox1->setCurrentIndex(choices.indexOf(current));
    ComboBox1->setEditText(current);
    m_validate = std::move(validate);
    updateOk();
}

// Blanks at the ends are removed here, while the validator receives the text as typed: " abc " is
// validated with its blanks and returned as "abc".
QString TSetStringValueForm::Value() const { return ComboBox1->currentText().trimmed(); }

// Without a validator any text is accepted, an empty one included.
void TSetStringValueForm::updateOk() { Button1->setEnabled(!m_validate || m_validate(ComboBox1->currentText())); }

void TSetStringValueForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, QStringLiteral("SetStringValueWND")); // a place not kept is no fault
    QDialog::done(result);
}

// ------------------------------------------------------------------------------------------ save list

TSavePagesListOnCheckLinkBackForm::TSavePagesListOnCheckLinkBackForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSavePagesListOnCheckLinkBackForm"));
    setWindowTitle(QStringLiteral("Сохранение списка"));
    Label1 = named(new QLabel(QStringLiteral("Выбор ссылок"), this), "Label1");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    // Choice() returns the row number, from 0 for all pages to 5 for pages with an access error,
    // so the order of these entries is part of the result and must not change.
    ComboBox1->addItems({QStringLiteral("Все страницы"), QStringLiteral("Только выделенные"),
                         QStringLiteral("Только успешные"), QStringLiteral("Только не найденные"),
                         QStringLiteral("Только не проверенные"), QStringLiteral("С ошибкой обращения к странице")});
    // Row 1, the selected pages only, is the preset choice.
    ComboBox1->setCurrentIndex(1);
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("&Отмена"), this), "Button2");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ComboBox1);
    layout->addLayout(okCancelRow(Button1, Button2));
    connect(Button1, &QPushButton::clicked, this, &TSavePagesListOnCheckLinkBackForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    chooseFile = [this] {
        // The file dialog does not ask about an existing file here, so the returned path may name
        // one.
        return QFileDialog::getSaveFileName(this, QString(), QString(), textFilter(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    LoadFormLanguage(this);
}

int TSavePagesListOnCheckLinkBackForm::Choice() const { return ComboBox1->currentIndex(); }

// Asks for the file first and closes only once there is a path. Cancelling the file dialog leaves
// this window open, with the choice intact, for another try. Nothing is written here; the path is
// just kept in m_fileName.
void TSavePagesListOnCheckLinkBackForm::Button1Click()
{
    m_fileName = chooseFile ? chooseFile() : QString();
    if (!m_fileName.isEmpty())
        accept();
}
