/*
 * Finds and replaces text in an editor through a two-page dialog and a small confirmation window.
 * The dialog's buttons record the history, set m_last and a confirmed flag and close it; the
 * search itself runs after exec() has returned, with the values still standing in the fields. Find
 * next and replace all act straight from their buttons. RunLastOperation repeats whatever m_last
 * names on the editor remembered in m_editor. Messages and confirmations go through m_hooks, which
 * the constructor fills.
 */
#include "FindReplaceForms.h"

#include "AidsStrings.h"
#include "EditorText.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "script/codeinfo/CompletionFilter.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx {

namespace {
// Shared by all confirmation windows: each question creates a new one, and the button chosen last
// stays the default for the next.
int g_defaultButton = 0;
// Answer codes by button index. The caller replaces on 2 and replaces everything on 3; 1 and 0
// leave the match as it is.
constexpr int kAnswers[4] = {2, 1, 3, 0};   // Да, Нет, Заменить все, Отмена
// The values are the indexes of the combo box entries, so the lists in TForm30's constructor must
// keep this order.
enum Direction { Up = 0, Down = 1, Everywhere = 2 };
enum Scope { InSelection = 0, Whole = 1 };

QComboBox *choices(const QStringList &items, int start)
{
    auto *box = new QComboBox;
    box->addItems(items);
    box->setCurrentIndex(start);
    return box;
}

// A row label of the dialog, named for the language file and pointing at its field.
QLabel *rowLabel(const char *name, const QString &text, QWidget *field)
{
    auto *label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(field);
    return label;
}

QComboBox *named(QComboBox *box, const char *name)
{
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QComboBox *history()
{
    auto *box = new QComboBox;
    box->setEditable(true);
    box->setMaxVisibleItems(12);
    // record() keeps the entries itself; with another policy Qt would add the text on Enter as
    // well.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}
} // namespace

// ---- confirmation -----------------------------------------------------------------------------------

TForm31::TForm31(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form31"));
    setWindowTitle(QStringLiteral("Подтверждение на замену..."));
    setModal(true);
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *text = new QLabel(str::SAskReplaceText);
    text->setObjectName(QStringLiteral("Label1"));
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto *row = new QHBoxLayout;
    const char16_t *captions[4] = {u"&Да", u"&Нет", u"&Заменить все", u"&Отмена"};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf16(captions[i]));
        m_buttons[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        // An auto-default button becomes the default when it gets the focus, which would work
        // against applyDefault().
        m_buttons[i]->setAutoDefault(false);
        // The focused button receives the keys, not the dialog, so they are caught here and passed
        // to keyPressEvent.
        m_buttons[i]->installEventFilter(this);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { press(i); });
        row->addWidget(m_buttons[i]);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
    // Comes after the widgets exist and have their object names, by which they can be found.
    LoadFormLanguage(this);
}

int TForm31::DefaultButton() { return g_defaultButton; }
// The remainder keeps the sign in C++, so 4 is added before the second one: -1 gives 3 and 4 gives
// 0, and the arrow keys go round in both directions.
void TForm31::SetDefaultButton(int index) { g_defaultButton = ((index % 4) + 4) % 4; }

// Default mark and focus move together, so the button that looks chosen is the one Enter presses.
void TForm31::applyDefault()
{
    for (int i = 0; i < 4; ++i) m_buttons[i]->setDefault(i == g_defaultButton);
    m_buttons[g_defaultButton]->setFocus();
}

void TForm31::press(int index)
{
    m_answer = kAnswers[index];
    done(m_answer);
}

void TForm31::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done at each showing, as the default index may have changed since the window was built.
    applyDefault();
    QApplication::beep();
}

bool TForm31::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 4; ++i) {
        if (watched != m_buttons[i]) continue;
        if (event->type() == QEvent::MouseButtonPress) {
            // The default follows the mouse already on the press, before the click is complete;
            // the event then goes on so that the button still works.
            SetDefaultButton(i);
            applyDefault();
        } else if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            // Consumed, or a button would also react to the key by itself, for instance to Space
            // with a click of its own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm31::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter and Space press the remembered default, whichever object the key event came
        // through.
        press(g_defaultButton);
        return;
    case Qt::Key_Left:
        SetDefaultButton(g_defaultButton - 1);
        applyDefault();
        return;
    case Qt::Key_Right:
        SetDefaultButton(g_defaultButton + 1);
        applyDefault();
        return;
    default:
        event->accept();   // Escape and the rest do not close it
    }
}

// ---- dialog -----------------------------------------------------------------------------------------

TForm30::TForm30(QWidget *parent) : QDialog(parent)
{
    // Builds both pages, then connects them. The object names are set along the way, before the
    // language is loaded at the end.
    setObjectName(QStringLiteral("Form30"));
    setModal(true);
    const QStringList scopes = {QStringLiteral("В выделенном"), QStringLiteral("Во всём редакторе")};
    const QStringList directions = {QStringLiteral("Вверх"), QStringLiteral("Вниз"), QStringLiteral("Везде")};
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));

    auto *findPage = new QWidget;
    findPage->setObjectName(QStringLiteral("TabSheet1"));
    auto *f = new QFormLayout(findPage);
    ComboBox1 = named(history(), "ComboBox1");
    ComboBox4 = named(choices(scopes, Whole), "ComboBox4");
    ComboBox5 = named(choices(directions, Down), "ComboBox5");
    CheckBox1 = new QCheckBox(QStringLiteral("&Учитывать регистр символов"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    f->addRow(rowLabel("Label1", QStringLiteral("&Что искать..."), ComboBox1), ComboBox1);
    f->addRow(rowLabel("Label2", QStringLiteral("&Где искать..."), ComboBox4), ComboBox4);
    f->addRow(rowLabel("Label3", QStringLiteral("&Направление поиска..."), ComboBox5), ComboBox5);
    f->addRow(CheckBox1);
    FindButton = new QPushButton(QStringLiteral("&Найти"));
    FindButton->setObjectName(QStringLiteral("Button1"));
    FindNextButton = new QPushButton(QStringLiteral("&Найти далее"));
    FindNextButton->setObjectName(QStringLiteral("Button2"));
    auto *cancel1 = new QPushButton(QStringLiteral("&Отмена"));
    cancel1->setObjectName(QStringLiteral("Button3"));
    f->addRow(qx::DialogButtons(findPage, FindButton, cancel1, {{FindNextButton, QDialogButtonBox::ActionRole}}));
    Pages->addTab(findPage, QStringLiteral("&Найти"));

    auto *replacePage = new QWidget;
    replacePage->setObjectName(QStringLiteral("TabSheet2"));
    auto *r = new QFormLayout(replacePage);
    ComboBox2 = named(history(), "ComboBox2");
    ComboBox3 = named(history(), "ComboBox3");
    ComboBox6 = named(choices(directions, Down), "ComboBox6");
    ComboBox7 = named(choices(scopes, Whole), "ComboBox7");
    r->addRow(rowLabel("Label4", QStringLiteral("&Что заменить..."), ComboBox2), ComboBox2);
    r->addRow(rowLabel("Label5", QStringLiteral("&Чем заменить..."), ComboBox3), ComboBox3);
    r->addRow(rowLabel("Label6", QStringLiteral("&Направление поиска..."), ComboBox6), ComboBox6);
    r->addRow(rowLabel("Label7", QStringLiteral("&Где искать..."), ComboBox7), ComboBox7);
    OkButton = new QPushButton(QStringLiteral("&OK"));
    OkButton->setObjectName(QStringLiteral("Button4"));
    ReplaceAllButton = new QPushButton(QStringLiteral("&Заменить всё"));
    ReplaceAllButton->setObjectName(QStringLiteral("Button5"));
    auto *cancel2 = new QPushButton(QStringLiteral("&Отмена"));
    cancel2->setObjectName(QStringLiteral("Button6"));
    r->addRow(qx::DialogButtons(replacePage, OkButton, cancel2, {{ReplaceAllButton, QDialogButtonBox::ActionRole}}));
    Pages->addTab(replacePage, QStringLiteral("&Заменить"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    FindButton->setDefault(true);   // the find page shows first; the replace page makes OK the default
    // Connected after the pages were added, so adding them does not run it. A page change moves
    // the default button and the focus to the page shown.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        (page == 0 ? FindButton : OkButton)->setDefault(true);
        (page == 0 ? ComboBox1 : ComboBox2)->setFocus();
    });

    // No search here: accept() ends exec(), and FindInRedactor then sees m_findConfirmed and runs
    // it with the dialog out of the way.
    connect(FindButton, &QPushButton::clicked, this, [this] {
        record(ComboBox1, History1);
        m_last = Find;
        m_findConfirmed = true;
        accept();
    });
    // Leaves the dialog open and records no history; it repeats the operation in m_last.
    connect(FindNextButton, &QPushButton::clicked, this, [this] { (void)RunLastOperation(); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        record(ComboBox2, History2);
        record(ComboBox3, History3);
        m_last = Replace;
        m_replaceConfirmed = true;
        accept();
    });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] {
        record(ComboBox2, History2);
        record(ComboBox3, History3);
        m_last = Replace;
        // replace everything now; no confirmed pass follows when the dialog returns
        m_replaceConfirmed = false;
        // accept() hides the dialog, but exec() returns only after this handler, so everything is
        // replaced, and a missing match reported, before ReplaceInRedactor goes on.
        accept();
        if (DoReplaceAll() == 0) notFound();
    });
    for (QPushButton *cancel : {cancel1, cancel2}) {
        connect(cancel, &QPushButton::clicked, this, [this] {
            m_findConfirmed = m_replaceConfirmed = false;
            reject();
        });
    }

    // The default windows. Both hooks must be set before any search runs, since notFound and
    // DoReplaceConfirmed call them without a check.
    m_hooks.message = [this](const QString &text, const QString &caption) {
        qx::ShowMessageBox(this, text, TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK, caption);
    };
    // Asks about the match under the caret. The window is placed from the point just below the
    // caret's line, with the line height passed along, to leave the found text in view.
    m_hooks.confirm = [this](QsciScintilla *editor) {
        TForm31 confirm(this);
        const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        const int x = int(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos));
        const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos));
        const int lineHeight = int(editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
        const QPoint below = editor->viewport()->mapToGlobal(QPoint(x, y + lineHeight));
        QScreen *screen = QGuiApplication::screenAt(below);
        // The size must be final before the place is worked out from it.
        confirm.adjustSize();
        // screenAt gives null for a point outside every screen; the window then keeps the place Qt
        // chooses.
        if (screen) confirm.move(CompletionListPlace(below, confirm.size(), screen->availableGeometry(), lineHeight));
        confirm.exec();
        return confirm.Answer();
    };    LoadFormLanguage(this);
}

void TForm30::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only empty boxes are filled, so a word taken from the caret before exec() wins over the
    // history.
    const std::pair<QComboBox *, QStringList *> boxes[] = {{ComboBox1, &History1}, {ComboBox2, &History2}, {ComboBox3, &History3}};
    for (const auto &[box, list] : boxes)
        if (box->currentText().isEmpty() && !list->isEmpty()) box->setEditText(list->first());
    (Pages->currentIndex() == 0 ? ComboBox1 : ComboBox2)->setFocus();
}

void TForm30::record(QComboBox *box, QStringList &list)
{
    const QString text = box->currentText();
    // Empty text never enters the history; the box gets the first history entry instead, and the
    // operation that follows uses that.
    if (text.isEmpty()) {
        if (!list.isEmpty()) box->setEditText(list.first());
        return;
    }
    PushHistory(list, text);
    // Clearing and refilling would send out passing texts and indexes. clear() also empties the
    // edit field, which is why the text was copied first and is put back last.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(list);
    box->setEditText(text);
}

// Looks both ways from the caret: "foo|bar" gives "foobar", and a caret with no identifier
// character on either side gives an empty string. Letters of any alphabet count, so Cyrillic words
// are taken whole.
QString TForm30::wordAtCaret(QsciScintilla *editor)
{
    const CaretPlace c = CaretOf(editor);
    const QString line = LineText(editor, c.line);
    int from = c.column, to = c.column;
    auto ident = [](QChar ch) { return ch == QLatin1Char('_') || ch.isLetterOrNumber(); };
    while (from > 0 && ident(line[from - 1])) --from;
    while (to < line.size() && ident(line[to])) ++to;
    return line.mid(from, to - from);
}

// With next set, no dialog opens and the last operation runs on this editor. Otherwise the find
// page opens with the word at the caret, or with the earlier text if there is none.
void TForm30::FindInRedactor(QsciScintilla *editor, const QString &caption, bool next)
{
    if (!editor) return;
    m_editor = editor;
    if (next) {
        (void)RunLastOperation();
        return;
    }
    Pages->setCurrentIndex(0);
    setWindowTitle(QLatin1Char('[') + caption + QLatin1Char(']'));
    const QString word = wordAtCaret(editor);
    if (!word.isEmpty()) ComboBox1->setEditText(word);
    // Cleared before each showing: closing the window by its frame or with Escape does not run the
    // cancel button's handler, and an old true would start a search.
    m_findConfirmed = false;
    exec();
    if (m_findConfirmed) (void)RunLastOperation();
}

// The same course on the replace page; exec() can come back with everything already replaced, in
// which case the flag is false and nothing more runs.
void TForm30::ReplaceInRedactor(QsciScintilla *editor, const QString &caption)
{
    if (!editor) return;
    m_editor = editor;
    Pages->setCurrentIndex(1);
    setWindowTitle(QLatin1Char('[') + caption + QLatin1Char(']'));
    const QString word = wordAtCaret(editor);
    if (!word.isEmpty()) ComboBox2->setEditText(word);
    m_replaceConfirmed = false;
    exec();
    if (m_replaceConfirmed) (void)RunLastOperation();
}

bool TForm30::RunLastOperation()
{
    // No editor has been given until FindInRedactor or ReplaceInRedactor is called once.
    if (!m_editor) return false;
    return m_last == Find ? DoFind() : DoReplaceConfirmed();
}

void TForm30::notFound() { m_hooks.message(str::no_match_found, str::info_name_str); }

// Starts a new search and selects the match; the text is taken literally, not as a pattern, and
// also inside words. The search state stays in the editor, where findNext() and replace() pick it
// up.
bool TForm30::search(const QString &text, bool matchCase, int direction, int scope)
{
    if (text.isEmpty()) return false;
    // Inside the selection Down and Everywhere are the same: both go forward.
    if (scope == InSelection) return m_editor->findFirstInSelection(text, false, matchCase, false, direction != Up, true, false, false);
    if (direction == Everywhere) return m_editor->findFirst(text, false, matchCase, false, false, true, 0, 0, true, false, false);
    // Line and index -1 stand for the caret's place.
    return m_editor->findFirst(text, false, matchCase, false, false, direction != Up, -1, -1, true, false, false);
}

bool TForm30::DoFind()
{
    if (!m_editor) return false;
    if (search(ComboBox1->currentText(), CheckBox1->isChecked(), ComboBox5->currentIndex(), ComboBox4->currentIndex())) return true;
    notFound();
    return false;
}

// The result tells whether a match was found, not whether it was replaced: "no" and "cancel" also
// return true.
bool TForm30::DoReplaceConfirmed()
{
    if (!m_editor) return false;
    if (!search(ComboBox2->currentText(), false, ComboBox6->currentIndex(), ComboBox7->currentIndex())) {
        notFound();
        return false;
    }
    const int answer = m_hooks.confirm(m_editor);
    if (answer == 2) {
        m_editor->replace(ComboBox3->currentText());
    } else if (answer == 3) {
        // The match at hand is replaced first, as its own undo step; DoReplaceAll then starts a
        // new search. Its count is ignored, because finding no more matches is no failure after
        // one replacement.
        m_editor->replace(ComboBox3->currentText());
        (void)DoReplaceAll();
    }
    return true;
}

// Reads the fields once and loops until the search finds nothing: "x x x" searched from the top
// for "x" gives 3. A result of 0 lets the caller report that nothing was found.
int TForm30::DoReplaceAll()
{
    if (!m_editor) return 0;
    const QString text = ComboBox2->currentText(), with = ComboBox3->currentText();
    const int direction = ComboBox6->currentIndex(), scope = ComboBox7->currentIndex();
    int count = 0;
    // The group makes all replacements of this call a single undo step.
    m_editor->beginUndoAction();
    for (bool found = search(text, false, direction, scope); found; found = m_editor->findNext()) {
        m_editor->replace(with);
        ++count;
    }
    m_editor->endUndoAction();
    return count;
}

} // namespace qx
