/*
 * Builds two dialogs in code and keeps each one's OK button in step with its fields. The word
 * dialog passes key presses through an event filter and asks the morphology for word forms when a
 * link is clicked; its caller reads the word and the further lines after the dialog is accepted.
 * The format dialog starts from the remembered separators, judges them again on each change and
 * saves them when accepted. In both constructors the widgets come first, then LoadFormLanguage,
 * then UpdateState for the first state, and last the placing over the parent, which needs the
 * final size.
 */
#include "SynBaseDialogs.h"

#include "SynBaseUi_p.h"

#include "foundation/core/ValList.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/ClickLabel.h"
#include "texttools/synonymizer/SynBaseTransfer.h"
#include "texttools/synonymizer/SynMorphology.h"
#include "web/ui/editor/EditorPopup.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace qx {

// The Cyrillic part is one block from U+0410 (А) to U+044F (я), which holds both cases. Ё (U+0401)
// and ё (U+0451) lie outside that block and count as refused.
bool SynBaseWordCharAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\'' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
           (u >= u'A' && u <= u'Z') || (u >= 0x0410 && u <= 0x044F);
}

} // namespace qx

namespace {

// The values of a morphology answer, lower-cased (the list is freed).
QStringList lowerValues(TValList *answer)
{
    // Takes ownership before the loop, so the list is freed on each way out. A null answer is
    // allowed: the loop condition tests it and the result is an empty list.
    std::unique_ptr<TValList> owner(answer);
    QStringList out;
    for (int32_t i = 0; answer && i < answer->GetCount(); ++i)
        out << answer->GetVal(i)->AsString().toLower();
    return out;
}

// A typed character outside the word set: dropped with a beep. Editing keys and shortcuts pass.
bool dropTypedKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Backspace, Tab and Return carry control characters as their text; these aren't printable and
    // so pass. Ctrl or Alt lets shortcuts such as Ctrl+C through, whatever letter they are made
    // with.
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !text.at(0).isPrint())
        return false;
    // One key press can carry several characters; a single refused one drops the whole press.
    for (QChar c : text)
        if (!qx::SynBaseWordCharAllowed(c)) {
            QApplication::beep();
            return true;
        }
    return false;
}

// Typed letters become lower case, as the field's design asks.
void lowerCaseField(QLineEdit *edit)
{
    // textEdited is sent for the user's edits but not for setText, so the correction below doesn't
    // call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            // setText moves the cursor to the end. Without putting it back, a capital typed in the
            // middle of the text would send the next letter to the end.
            const int at = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(at);
        }
    });
}

} // namespace

// The add-word dialog -------------------------------------------------------------------------------------

TAddNewWordInDataBaseForm::TAddNewWordInDataBaseForm(QWidget *parent, qx::SynMorphology *morphy)
    : QDialog(parent), m_morphy(morphy)
{
    setObjectName(QStringLiteral("TAddNewWordInDataBaseForm"));
    setWindowTitle(QStringLiteral("Добавление слова"));
    resize(360, 330);
    auto *layout = new QVBoxLayout(this);
    auto *label1 = new QLabel(QStringLiteral("Слово"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Keeps Return from adding the typed text to the drop-down, which holds just the forms
    // LinkClick puts there.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(15);
    layout->addWidget(ComboBox1);
    auto *links = new QHBoxLayout;
    Label2 = new qx::ClickLabel(QStringLiteral("Нормальная форма"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new qx::ClickLabel(QStringLiteral("Все формы слова"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    for (qx::ClickLabel *link : {Label2, Label3})
        links->addWidget(link);
    links->addStretch(1);
    layout->addLayout(links);
    auto *label4 = new QLabel(QStringLiteral("Формы слова или другие слова"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(label4);
    Memo1 = new QsciScintilla(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    qx::SetupTextEditor(Memo1);
    Memo1->setMarginWidth(0, 0);
    layout->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addWidget(qx::DialogButtons(this, Button1, Button2));
    layout->addLayout(buttons);
    PopupMenu1 = new qx::EditorPopup(Memo1, qx::EditorPopup::Tail::None, this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1->isEnabled())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Label2, &qx::ClickLabel::clicked, this, [this] { LinkClick(0); });
    connect(Label3, &qx::ClickLabel::clicked, this, [this] { LinkClick(1); });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { UpdateState(); });
    ComboBox1->lineEdit()->installEventFilter(this);
    Memo1->installEventFilter(this);
    LoadFormLanguage(this);
    // No text has changed yet, so no signal has set the states; this call starts with OK and the
    // links off for the empty word.
    UpdateState();
    // The size set above is used here: over a parent centred at (500, 400), the 360 by 330 dialog
    // goes to (320, 235).
    qx::synbaseui::CentreOver(this, parent);
}

// The text in the case it was typed; LinkClick upper-cases a copy of its own.
QString TAddNewWordInDataBaseForm::Word() const
{
    return ComboBox1->currentText();
}

// One closing line break is dropped, but blank lines inside stay: "a", an empty line and "b" give
// three entries. An empty editor gives an empty list.
QStringList TAddNewWordInDataBaseForm::Words() const
{
    return qx::synbaseui::EditorLines(Memo1);
}

// Both links share one state, which needs a word and a morphology. LinkClick relies on this and
// tests Label2 for the two of them.
void TAddNewWordInDataBaseForm::UpdateState()
{
    const bool ok = !ComboBox1->currentText().isEmpty();
    Button1->setEnabled(ok);
    // The links: blue (red under the mouse) when they work, grey when off.
    for (qx::ClickLabel *link : {Label2, Label3}) {
        const bool on = ok && m_morphy;
        link->setEnabled(on);
        link->SetHoverColors(on);
        if (!on)
            link->SetTextColor(0x808080);
    }
}

void TAddNewWordInDataBaseForm::LinkClick(int tag)
{
    if (!m_morphy || !Label2->isEnabled())
        return;
    // The morphology is asked in upper case, and lowerValues brings its answers back to lower case
    // for display.
    const QString word = ComboBox1->currentText().toUpper();
    if (tag == 0) {
        // clear() empties the edit field too, and filling an empty combo box puts its first item
        // there. The typed text is therefore saved first and set back last, which also turns OK
        // and the links on again.
        const QString typed = ComboBox1->currentText();
        ComboBox1->clear();
        ComboBox1->addItems(lowerValues(m_morphy->GetBaseForm(word)));
        ComboBox1->setEditText(typed);
    } else if (tag == 1) {
        // Replaces the whole list, so lines typed there before are lost; an empty answer leaves it
        // empty.
        Memo1->setText(lowerValues(m_morphy->GetAllForms(word)).join(QStringLiteral("\r\n")));
    }
}

// Return from the word field is handled before the character test and is consumed even while OK is
// off, so nothing else acts on it. From Memo1 it isn't caught, as its text isn't printable, and it
// starts a new line.
bool TAddNewWordInDataBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == ComboBox1->lineEdit()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Button1->isEnabled())
                Button1->click();
            return true;
        }
    }
    if ((watched == ComboBox1->lineEdit() || watched == Memo1) && dropTypedKey(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The format dialog ---------------------------------------------------------------------------------------

TGetFormatImportDataBaseForm::TGetFormatImportDataBaseForm(QWidget *parent, const QString &iniPath)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_iniPath(iniPath)
{
    setObjectName(QStringLiteral("TGetFormatImportDataBaseForm"));
    setWindowTitle(QStringLiteral("Формат импорта"));
    auto *outer = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Формат импорта из текстового файла"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(GroupBox1);
    auto *grid = new QGridLayout(GroupBox1);
    auto *label1 = new QLabel(QStringLiteral("Разделитель слова с синонимами"), GroupBox1);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Разделитель синонимов"), GroupBox1);
    label2->setObjectName(QStringLiteral("Label2"));
    auto *label3 = new QLabel(QStringLiteral("Пример:"), GroupBox1);
    label3->setObjectName(QStringLiteral("Label3"));
    // "|" stays in both fields unless a remembered format replaces it further down.
    Edit1 = new QLineEdit(QStringLiteral("|"), GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(QStringLiteral("|"), GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label4 = new QLabel(GroupBox1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setTextFormat(Qt::RichText);
    CheckBox1 = new QCheckBox(QStringLiteral("&Запомнить по умолчанию"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("&OK"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Отмена"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(Label4, 2, 1);
    grid->addWidget(CheckBox1, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(qx::DialogButtons(this, Button1, Button2));
    grid->addLayout(buttons, 4, 0, 1, 2);
    // textChanged also comes from setText, so the example and the OK button follow the
    // lower-casing and the loading below as well as typing.
    for (QLineEdit *edit : {Edit1, Edit2}) {
        lowerCaseField(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateState(); });
    }
    connect(Button1, &QPushButton::clicked, this, &TGetFormatImportDataBaseForm::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);

    const qx::synbase::ImportFormat format = qx::synbase::ImportFormat::Load(m_iniPath);
    CheckBox1->setChecked(format.remember);
    if (format.remember) {
        Edit1->setText(format.wordSeparator);
        Edit2->setText(format.synonymSeparator);
    }
    // Needed when nothing was remembered, as no field has changed then. It comes before adjustSize
    // because the example's text counts in the dialog's size, and the centring in turn needs that
    // size.
    UpdateState();
    adjustSize();
    qx::synbaseui::CentreOver(this, parent);
}

QString TGetFormatImportDataBaseForm::WordSeparator() const
{
    return Edit1->text();
}

QString TGetFormatImportDataBaseForm::SynonymSeparator() const
{
    return Edit2->text();
}

// The example and the test for OK are both worked out from the two fields as they stand, so they
// can't disagree about the input.
void TGetFormatImportDataBaseForm::UpdateState()
{
    Label4->setText(qx::synbase::ImportFormatExample(Edit1->text(), Edit2->text()));
    Button1->setEnabled(qx::synbase::ImportFormatAcceptable(Edit1->text(), Edit2->text()));
}

void TGetFormatImportDataBaseForm::accept()
{
    // Calls that don't come from the button, such as accept() from code, are held to the same rule
    // as the button.
    if (!Button1->isEnabled())
        return;
    // Save is called whether or not the box is ticked, with `remember` carrying the choice. Its
    // result is dropped, so a failure it returns doesn't keep the dialog open.
    qx::synbase::ImportFormat format;
    format.remember = CheckBox1->isChecked();
    format.wordSeparator = Edit1->text();
    format.synonymSeparator = Edit2->text();
    (void)format.Save(m_iniPath);
    QDialog::accept();
}

void TGetFormatImportDataBaseForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Corners rounded by a radius of 15, over the size the group box asks for.
    QPainterPath rounded;
    // The mask cuts the frameless window to this shape. It is worked out from the size at each
    // show, so code that resizes the visible dialog has to set it again.
    rounded.addRoundedRect(QRectF(0, 0, width(), height()), 15, 15);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}
