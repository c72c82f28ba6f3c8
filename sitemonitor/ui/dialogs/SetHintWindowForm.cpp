/*
 * Edits a note as HTML source, with toolbar buttons, a context menu and a balloon that previews
 * the result. The formatting commands share one path: the text and selection are read as flat
 * character offsets, a tag function works out the new text and selection, and apply() writes both
 * back to the editor. GetSelection and SetSelection translate between those offsets and the
 * editor's line and column positions. The questions for an address, a colour or a file go through
 * functions that can be replaced for the whole process. The dialog keeps no separate copy of the
 * note: Text() reads the editor itself.
 */
#include "sitemonitor/ui/dialogs/SetHintWindowForm.h"

#include "foundation/core/TextCodec.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/MonitorAsker.h"
#include "sitemonitor/view/NoteTags.h"
#include "sitemonitor/view/ViewStrings.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

namespace {

constexpr const char *kPlacement = "SetHintWindowWND";

// Replacements for the address, colour and file questions. An empty function means that Qt's own
// dialog is used for that question.
struct Askers {
    TSetHintWindowForm::AddressAsker address;
    TSetHintWindowForm::ColorAsker color;
    TSetHintWindowForm::FileAsker file;
};

// One set for the whole process, created on first use, so a replacement applies to every instance
// of the dialog, including those already open.
Askers &askers()
{
    static Askers a;
    return a;
}

// "#RRGGBB" in upper case, red first.
QString htmlColor(const QColor &c)
{
    // Each channel is padded to two hex digits, so the result has seven characters whatever the
    // colour: red 255, green 128, blue 0 gives "#FF8000".
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

// Replaces all three at once: an argument left empty brings back Qt's dialog for that question
// rather than keeping the earlier replacement.
void TSetHintWindowForm::SetAskers(AddressAsker address, ColorAsker color, FileAsker file)
{
    askers() = {std::move(address), std::move(color), std::move(file)};
}

// Creates a menu action whose object name is the key by which PopupMenu1Popup finds it, and whose
// "Tag" property is what N1Click compares. The tag is not unique: the formatting actions also
// carry 0, the tag of N1.
QAction *TSetHintWindowForm::menuItem(const char *name, const QString &caption, int tag, const char *shortcut)
{
    QAction *a = PopupMenu1->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setProperty("Tag", tag);
    if (shortcut) {
        a->setShortcut(QKeySequence(QLatin1String(shortcut)));
        // This context ties the shortcut to the focus being in a widget that holds the action, or
        // in that widget's children. The editor is not a child of the popup menu, so the action is
        // added to the dialog as well.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    return a;
}

TSetHintWindowForm::TSetHintWindowForm(QWidget *parent, const QString &note, int sitesCount) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSetHintWindowForm"));
    setWindowTitle(QStringLiteral("Установка примечания"));
    setModal(true);
    setMinimumSize(509, 210);
    resize(640, 360);

    auto *tools = new QHBoxLayout;
    const auto button = [this, tools](const char *name, const char *text, const char *hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        tools->addWidget(b);
        return b;
    };
    connect(button("BoldButton", "B", "Жирный"), &QToolButton::clicked, this, [this] { BoldButtonClick(); });
    connect(button("ItalicButton", "I", "Курсив"), &QToolButton::clicked, this, [this] { ItalicButtonClick(); });
    connect(button("UnderlineButton", "U", "Подчёркнутый"), &QToolButton::clicked, this, [this] { UnderlineButtonClick(); });
    connect(button("URLButton", "A", "Вставить ссылку"), &QToolButton::clicked, this, [this] { URLButtonClick(); });
    connect(button("SpeedButton5", "A", "Цвет шрифта"), &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(button("SpeedButton6", "\u25A0", "Цвет фона"), &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(button("SpeedButton7", "BR", "Перенос строки"), &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    FontComb = new QFontComboBox(this);
    FontComb->setObjectName(QStringLiteral("FontComb"));
    tools->addWidget(FontComb, 1);
    FontSize = new QComboBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
    // Starts with no size chosen, so the box does not suggest that the text already has one.
    FontSize->setCurrentIndex(-1);
    tools->addWidget(FontSize);
    Label1 = new QLabel(QStringLiteral("Тест (F9)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; } QLabel:hover { color: red; }"));
    // QLabel has no clicked signal, so eventFilter watches the label's mouse events instead.
    Label1->installEventFilter(this);
    tools->addWidget(Label1);
    // activated comes only from the user's choice, and also when the current entry is picked
    // again. A change made by code inserts no tag, and the same size can be applied twice in a
    // row.
    connect(FontSize, &QComboBox::activated, this, [this] { FontSizeChange(); });
    connect(FontComb, &QFontComboBox::activated, this, [this] { FontCombChange(); });

    uList = new QsciScintilla(this);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setUtf8(true);
    uList->setLexer(new QsciLexerHTML(uList));
    uList->setWrapMode(QsciScintilla::WrapWord);
    uList->setMarginType(0, QsciScintilla::NumberMargin);
    // The margin is made wide enough for the given sample text, that is for line numbers of four
    // digits.
    uList->setMarginWidth(0, QStringLiteral("0000"));
    uList->setMarginLineNumbers(0, true);
    // Makes the editor emit customContextMenuRequested in place of opening its built-in menu; the
    // handler below shows PopupMenu1.
    uList->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto numbered = [this](const char *name, const char *caption, int tag, const char *shortcut) {
        QAction *a = menuItem(name, QString::fromUtf8(caption), tag, shortcut);
        connect(a, &QAction::triggered, this, [this, tag] { N1Click(tag); });
    };
    numbered("N1", "&Отменить", 0, "Ctrl+Z");
    numbered("N2", "&Повторить", 1, "Shift+Z");
    PopupMenu1->addSeparator();
    numbered("N4", "&Копировать", 2, "Ctrl+C");
    numbered("N5", "&Вырезать", 3, "Ctrl+X");
    numbered("N6", "&Вставить", 4, "Ctrl+V");
    numbered("N7", "&Удалить", 5, nullptr);
    PopupMenu1->addSeparator();
    connect(menuItem("Bold1", QStringLiteral("&Bold"), 0, "Ctrl+B"), &QAction::triggered, this, [this] { BoldButtonClick(); });
    connect(menuItem("Italic1", QStringLiteral("&Italic"), 0, "Ctrl+I"), &QAction::triggered, this, [this] { ItalicButtonClick(); });
    connect(menuItem("Underline1", QStringLiteral("&Underline"), 0, "Ctrl+U"), &QAction::triggered, this,
            [this] { UnderlineButtonClick(); });
    connect(menuItem("Break1", QStringLiteral("&Break"), 0, "Ctrl+Return"), &QAction::triggered, this,
            [this] { SpeedButton7Click(); });
    PopupMenu1->addSeparator();
    numbered("N9", "&Выделить все", 6, "Ctrl+A");
    numbered("N11", "&Загрузить из файла", 7, "Ctrl+O");
    QAction *test = menuItem("test1", QStringLiteral("test"), 0, "F9");
    test->setVisible(false);
    connect(test, &QAction::triggered, this, [this] { test1Click(); });
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Enabled states are refreshed just before the menu appears, since selection and undo
        // state change while the user types. The position arrives in editor coordinates, hence the
        // mapping to the screen.
        PopupMenu1Popup();
        PopupMenu1->popup(uList->mapToGlobal(pos));
    });

    HTMLabel1 = new QLabel(QStringLiteral("Элементов выбрано:"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    auto *cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button2"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(HTMLabel1, 1);
    bottom->addWidget(qx::DialogButtons(this, ok, cancel));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(uList, 1);
    layout->addLayout(bottom);

    AHint = new qx::BalloonHint(this);
    LoadFormLanguage(this);
    // The count is appended to whatever caption the label has after the language step, so it must
    // stay below that call. With the caption as set above and a count of 3, the label reads
    // "Элементов выбрано:" followed by a bold 3.
    HTMLabel1->setText(HTMLabel1->text() + QStringLiteral("<B>%1</B>").arg(sitesCount));
    SetText(note);
    qx::LoadFormPositionAction(this, QString::fromLatin1(kPlacement), 0);
}

TSetHintWindowForm::~TSetHintWindowForm() = default;

// Puts the caret in the editor whenever the dialog is shown, so that typing goes straight into the
// note.
void TSetHintWindowForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (uList->isEnabled() && uList->isVisible())
        uList->setFocus();
}

// OK, cancel and closing the window all end here, so the balloon is hidden and the position saved
// whatever the result. The position is saved under the key the constructor loads it from, before
// the base class hides the dialog.
void TSetHintWindowForm::done(int result)
{
    if (AHint)
        AHint->HideHint();
    (void)qx::SaveFormPositionAction(this, QString::fromLatin1(kPlacement));
    QDialog::done(result);
}

bool TSetHintWindowForm::eventFilter(QObject *watched, QEvent *event)
{
    // Release of any mouse button over the label starts the preview. The event is then passed on,
    // so the label still handles it as usual.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease)
        test1Click();
    return QDialog::eventFilter(watched, event);
}

QString TSetHintWindowForm::Text() const
{
    return uList->text();
}

void TSetHintWindowForm::SetText(const QString &text)
{
    uList->setText(text);
}

void TSetHintWindowForm::GetSelection(int &start, int &length) const
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    uList->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // The editor reports -1 when nothing is selected. The caret then stands for both ends, which
    // gives length 0.
    if (lineFrom < 0) {
        uList->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    }
    // Offsets in the whole text from line and column (QScintilla counts columns in characters).
    const auto offset = [this](int line, int index) {
        int at = 0;
        // The text of a line includes its line end, so the sum needs no extra count for line
        // breaks.
        for (int i = 0; i < line; ++i)
            at += int(uList->text(i).size());
        return at + index;
    };
    start = offset(lineFrom, indexFrom);
    length = offset(lineTo, indexTo) - start;
}

// The reverse of GetSelection: each end is turned from a flat offset into a line and a column by
// taking off whole lines.
void TSetHintWindowForm::SetSelection(int start, int length)
{
    const auto place = [this](int offset, int &line, int &index) {
        line = 0;
        const int lines = uList->lines();
        while (line < lines - 1 && offset >= int(uList->text(line).size())) {
            offset -= int(uList->text(line).size());
            ++line;
        }
        index = offset;
    };
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    place(start, lineFrom, indexFrom);
    place(start + length, lineTo, indexTo);
    // With nothing to select, only the caret is placed.
    if (length > 0)
        uList->setSelection(lineFrom, indexFrom, lineTo, indexTo);
    else
        uList->setCursorPosition(lineFrom, indexFrom);
}

// The offsets in the note refer to its new text, so the text must go in before the selection is
// set. Focus returns to the editor because a toolbar click or a question may have taken it.
void TSetHintWindowForm::apply(const qx::NoteText &note)
{
    uList->setText(note.text);
    SetSelection(note.start, note.length);
    uList->setFocus();
}

// Hands the current text and selection to ToggleTags and shows what it returns; the editor is not
// touched until apply().
void TSetHintWindowForm::toggle(const QString &open, const QString &close)
{
    qx::NoteText note;
    note.text = Text();
    GetSelection(note.start, note.length);
    apply(qx::ToggleTags(note, open, close));
}

// Unlike toggle(), this inserts without checking for tags already there, so repeated use can nest
// them. The closing tag may be empty, as it is for a line break.
void TSetHintWindowForm::insertPair(const QString &open, const QString &close)
{
    qx::NoteText note;
    note.text = Text();
    GetSelection(note.start, note.length);
    apply(qx::InsertTags(note, open, close));
}

void TSetHintWindowForm::BoldButtonClick()
{
    toggle(QStringLiteral("<B>"), QStringLiteral("</B>"));
}

void TSetHintWindowForm::ItalicButtonClick()
{
    toggle(QStringLiteral("<I>"), QStringLiteral("</I>"));
}

void TSetHintWindowForm::UnderlineButtonClick()
{
    toggle(QStringLiteral("<U>"), QStringLiteral("</U>"));
}

void TSetHintWindowForm::URLButtonClick()
{
    qx::NoteText note;
    note.text = Text();
    GetSelection(note.start, note.length);
    // Only the beginning of the opening tag is given, because the rest holds an address that
    // differs from link to link.
    const QString open = QStringLiteral("<A "), close = QStringLiteral("</A>");
    // When the link tags are found, the button removes them and asks nothing.
    if (qx::HasTags(note.text, note.start, open, close)) {
        apply(qx::RemoveTags(note, open, close));
        return;
    }
    QString address;
    bool ok = false;
    // The replacement reports through its result whether the user confirmed. A confirmed empty
    // address still inserts a link, with an empty href; only a refusal leaves the note alone.
    if (const AddressAsker &ask = askers().address) {
        ok = ask(this, address);
    } else {
        address = QInputDialog::getText(this, QStringLiteral("Anchor"), QStringLiteral("Anchor data"),
                                        QLineEdit::Normal, QString(), &ok);
    }
    if (!ok)
        return;
    apply(qx::InsertTags(note, QStringLiteral("<A href=\"%1\">").arg(address), close));
}

void TSetHintWindowForm::SpeedButton5Click()
{
    QColor color = Qt::black;
    const ColorAsker &ask = askers().color;
    // A replacement refuses by returning false, while Qt's dialog signals cancel with an invalid
    // colour. Either way the method returns before the note is changed.
    if (ask ? !ask(this, color) : !(color = QColorDialog::getColor(color, this)).isValid())
        return;
    insertPair(QStringLiteral("<FONT color=\"%1\">").arg(htmlColor(color)), QStringLiteral("</FONT>"));
}

void TSetHintWindowForm::SpeedButton6Click()
{
    QColor color = Qt::white;
    const ColorAsker &ask = askers().color;
    if (ask ? !ask(this, color) : !(color = QColorDialog::getColor(color, this)).isValid())
        return;
    insertPair(QStringLiteral("<FONT bgcolor=\"%1\">").arg(htmlColor(color)), QStringLiteral("</FONT>"));
}

void TSetHintWindowForm::SpeedButton7Click()
{
    insertPair(QStringLiteral("<BR>"), QString());
}

void TSetHintWindowForm::FontSizeChange()
{
    // An index of -1 means no size is chosen, and then no tag is inserted.
    if (FontSize->currentIndex() >= 0)
        insertPair(QStringLiteral("<FONT size=\"%1\">").arg(FontSize->currentText()), QStringLiteral("</FONT>"));
    uList->setFocus();
}

void TSetHintWindowForm::FontCombChange()
{
    insertPair(QStringLiteral("<FONT face=\"%1\">").arg(FontComb->currentFont().family()), QStringLiteral("</FONT>"));
    uList->setFocus();
}

void TSetHintWindowForm::test1Click()
{
    // Trimming makes a note of nothing but spaces or line breaks count as empty, so the balloon
    // shows the substitute text. The note in the editor is not changed.
    QString text = Text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("No text");
    AHint->ShowHint(QStringLiteral("Test Hint"), text, Label1->mapToGlobal(Label1->rect().topRight()));
}

// Brings the edit actions in line with the editor's present state, looking them up by object name.
// "Select all" and "load from file" are not among them and stay enabled.
void TSetHintWindowForm::PopupMenu1Popup()
{
    const bool selected = uList->hasSelectedText();
    const auto set = [this](const char *name, bool on) {
        for (QAction *a : PopupMenu1->actions())
            if (a->objectName() == QLatin1String(name))
                a->setEnabled(on);
    };
    set("N1", uList->isUndoAvailable());
    set("N2", uList->isRedoAvailable());
    set("N4", selected);
    set("N5", selected);
    set("N6", uList->SendScintilla(QsciScintilla::SCI_CANPASTE) != 0);
    set("N7", selected);
}

// Runs the edit command with the given tag. The states are refreshed first because a call can come
// without the menu having been opened, when they may still describe an earlier moment.
void TSetHintWindowForm::N1Click(int tag)
{
    PopupMenu1Popup();
    // The tag alone is not enough: Bold1 and others share tag 0 with N1, and a separator without a
    // tag also reads as 0. The name test keeps them from deciding whether undo may run.
    for (QAction *a : PopupMenu1->actions())
        if (a->property("Tag").toInt() == tag && !a->objectName().isEmpty() && a->objectName().startsWith(QLatin1Char('N'))
            && !a->isEnabled())
            return;
    switch (tag) {
    case 0: uList->undo(); break;
    case 1: uList->redo(); break;
    case 2: uList->copy(); break;
    case 3: uList->cut(); break;
    case 4: uList->paste(); break;
    case 5: uList->removeSelectedText(); break;
    case 6: uList->selectAll(); break;
    case 7: {
        const FileAsker &ask = askers().file;
        const QString file = ask ? ask(this)
                                 : QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title.Text(), QString(),
                                                                qx::str::text_files_filter.Text());
        // An empty name means that no file was chosen, and the note stays as it is.
        if (!file.isEmpty())
            LoadFromFile(file);
        break;
    }
    default: break;
    }
}

void TSetHintWindowForm::LoadFromFile(const QString &fileName)
{
    qx::BusyCursor busy;
    QFile file(fileName);
    // On failure the note is kept and the user sees the file name with the system's reason.
    if (!file.open(QIODevice::ReadOnly)) {
        qx::AskMonitor(this, qx::str::fm_note_unreadable.Text().arg(fileName, file.errorString()), TDefaultMessageBox::mError);
        return;
    }
    // The decoded file replaces the whole note; it is not inserted at the caret.
    SetText(qx::DecodeText(file.readAll()));
}
