/*
 * Edits one parameter of the complex check, or creates one when no item is passed in. The
 * constructor builds the widgets, fills them from the item and then connects the signals. From
 * then on nearly every change goes through UpdateButtonState, which asks qx::ParamDialogState what
 * may be enabled. The script and the font are held in members, not widgets, until OK. Nothing is
 * written to the item before OkClick, which checks the name, copies the values, renews the cache
 * option, saves and notifies the owner window, so Cancel leaves the item as it was.
 */
#include "AddNewParamInComplexAnalizForm.h"

#include "FullSeoAnalizForm.h"
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexStrings.h"
#include "audits/complex/ComplexWindowLogic.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "web/cache/CashClass.h"
#include "web/params/ParamsCatalogue.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kPlacement = QStringLiteral("AddComplexParamWND");
} // namespace

// A null item means "create a new one"; the same pointer later tells OkClick which path to take. A
// null window is tolerated too: the section list stays empty and OkClick does nothing.
TAddNewParamInComplexAnalizForm::TAddNewParamInComplexAnalizForm(TFullSeoAnalizForm *window, TComplexCheckItem *item)
    : QDialog(window), m_window(window), m_item(item)
{
    setObjectName(QStringLiteral("TAddNewParamInComplexAnalizForm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Sets the object name inline and hands the widget back as QWidget*, which is why the calls
    // cast the result to its real type.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    auto *form = new QFormLayout;
    Edit1 = static_cast<QLineEdit *>(named(new QLineEdit(this), "Edit1"));
    ComboBox1 = static_cast<QComboBox *>(named(new QComboBox(this), "ComboBox1"));
    ComboBox1->setEditable(true);
    auto *nameLabel = static_cast<QLabel *>(named(new QLabel(QString::fromUtf8("Название значения"), this), "Label1"));
    auto *sectionLabel = static_cast<QLabel *>(named(new QLabel(QString::fromUtf8("Раздел параметра"), this), "Label2"));
    form->addRow(nameLabel, Edit1);
    form->addRow(sectionLabel, ComboBox1);
    layout->addLayout(form);

    auto *kind = static_cast<QGroupBox *>(named(new QGroupBox(QString::fromUtf8("Тип значения"), this), "RadioGroup1"));
    auto *kindLayout = new QHBoxLayout(kind);
    RadioButton1 = static_cast<QRadioButton *>(named(new QRadioButton(QString::fromUtf8("Числовое значение"), kind), "RadioButton1"));
    RadioButton2 = static_cast<QRadioButton *>(named(new QRadioButton(QString::fromUtf8("Строковое значение"), kind), "RadioButton2"));
    kindLayout->addWidget(RadioButton1);
    kindLayout->addWidget(RadioButton2);
    layout->addWidget(kind);

    auto *opRow = new QFormLayout;
    ComboBox2 = static_cast<QComboBox *>(named(new QComboBox(this), "ComboBox2"));
    opRow->addRow(named(new QLabel(QString::fromUtf8("Операция"), this), "Label3"), ComboBox2);
    layout->addLayout(opRow);

    GroupBox2 = static_cast<QGroupBox *>(named(new QGroupBox(QString::fromUtf8("Скрипт"), this), "GroupBox2"));
    auto *scriptLayout = new QHBoxLayout(GroupBox2);
    scriptLayout->addWidget(named(new QLabel(QString::fromUtf8("Статус: "), GroupBox2), "Label4"));
    Label5 = static_cast<QLabel *>(named(new QLabel(GroupBox2), "Label5"));
    scriptLayout->addWidget(Label5, 1);
    Button1 = static_cast<QPushButton *>(named(new QPushButton(GroupBox2), "Button1"));
    scriptLayout->addWidget(Button1);
    layout->addWidget(GroupBox2);

    GroupBox3 = static_cast<QGroupBox *>(named(new QGroupBox(QString::fromUtf8("Параметры кэша"), this), "GroupBox3"));
    auto *cache = new QFormLayout(GroupBox3);
    CheckBox1 = static_cast<QCheckBox *>(named(new QCheckBox(QString::fromUtf8("Использовать кэш для расчета значения"), GroupBox3), "CheckBox1"));
    cache->addRow(CheckBox1);
    Label6 = static_cast<QLabel *>(named(new QLabel(QString::fromUtf8("Идентификатор кэша"), GroupBox3), "Label6"));
    Edit2 = static_cast<QLineEdit *>(named(new QLineEdit(GroupBox3), "Edit2"));
    cache->addRow(Label6, Edit2);
    Label7 = static_cast<QLabel *>(named(new QLabel(QString::fromUtf8("Идентификатор"), GroupBox3), "Label7"));
    Label8 = static_cast<QLabel *>(named(new QLabel(GroupBox3), "Label8"));
    QFont bold = Label8->font();
    bold.setBold(true);
    Label8->setFont(bold);
    Label8->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cache->addRow(Label7, Label8);
    Label9 = static_cast<QLabel *>(named(new QLabel(QString::fromUtf8("Хранение кэша в днях"), GroupBox3), "Label9"));
    // The 2 days typed here survive only for a new parameter; an existing item replaces them with
    // its FCashDays below.
    Edit3 = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("2"), GroupBox3), "Edit3"));
    Edit3->setMaxLength(2);
    cache->addRow(Label9, Edit3);
    layout->addWidget(GroupBox3);

    Panel1 = static_cast<QPushButton *>(named(new QPushButton(QString::fromUtf8("Шрифт названия параметра"), this), "Panel1"));
    layout->addWidget(Panel1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("&OK"), this), "Button2"));
    CancelButton = static_cast<QPushButton *>(named(new QPushButton(QString::fromUtf8("&Отмена"), this), "Button3"));
    OKButton->setDefault(true);
    buttons->addWidget(qx::DialogButtons(this, OKButton, CancelButton));
    layout->addLayout(buttons);

    ComboBox1->addItems(m_window ? m_window->SectionNames() : QStringList());
    if (m_item) {
        setWindowTitle(qx::str::fc_dlg_edit);
        m_script = m_item->FScript;
        m_scriptSet = !m_script.isEmpty();
        Edit1->setText(m_item->Name());
        (m_item->FNumeric ? RadioButton1 : RadioButton2)->setChecked(true);
        // The radio button has to be set before this call, because fillOperations picks the
        // numeric or the string list through numeric(). Each kind keeps its selected operation in
        // its own field.
        fillOperations(m_item->FNumeric ? m_item->FAction : m_item->FStringAction);
        CheckBox1->setChecked(!m_item->FCash.isEmpty());
        // A stored identifier is shown as it is, while Edit2 stays empty because the text it came
        // from is not restored. The label changes only once something is typed into Edit2, so
        // pressing OK without touching it keeps the same identifier.
        Label8->setText(m_item->FCash.isEmpty() ? qx::ComplexCacheIdentifier(QString()) : m_item->FCash);
        Edit3->setText(QString::number(m_item->FCashDays));
        m_font = m_item->FFont;
        ComboBox1->setCurrentText(m_item->FSection);
    } else {
        setWindowTitle(qx::str::fc_dlg_new);
        RadioButton1->setChecked(true);
        fillOperations(1);
        Label8->setText(qx::ComplexCacheIdentifier(QString()));
        ComboBox1->setCurrentText(QString());
    }

    // Connected only after the fields are filled, so loading an item neither recalculates the
    // identifier nor resets the chosen operation.
    connect(Edit1, &QLineEdit::textChanged, this, &TAddNewParamInComplexAnalizForm::UpdateButtonState);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TAddNewParamInComplexAnalizForm::UpdateButtonState);
    // One handler serves both radio buttons, since checking the second one unchecks the first. The
    // two kinds have different operation lists, so the old index is dropped and entry 1, the
    // script operation, is selected.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] {
        fillOperations(1);
        UpdateButtonState();
    });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TAddNewParamInComplexAnalizForm::UpdateButtonState);
    connect(CheckBox1, &QCheckBox::toggled, this, &TAddNewParamInComplexAnalizForm::UpdateButtonState);
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString &text) {
        Label8->setText(qx::ComplexCacheIdentifier(text));
        UpdateButtonState();
    });
    connect(Edit3, &QLineEdit::textChanged, this, &TAddNewParamInComplexAnalizForm::UpdateButtonState);
    connect(Button1, &QPushButton::clicked, this, &TAddNewParamInComplexAnalizForm::EditScript);
    connect(Panel1, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // A size of -1 lets Qt use its default when the parameter has no size of its own.
        QFont start(m_font.name, m_font.size > 0 ? m_font.size : -1);
        const QFont chosen = QFontDialog::getFont(&ok, start, this);
        if (!ok)
            return;
        qx::MassCheckFont font = m_font;
        font.name = chosen.family();
        // pointSize() is -1 for a font sized in pixels; the previous size is then kept.
        font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
        // The style is a bit mask: 1 bold, 2 italic, 4 underline, 8 strike-out. Bold with
        // underline, for example, gives 1 | 4 = 5.
        font.style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0) |
                     (chosen.strikeOut() ? 8 : 0);
        SetNameFont(font);
    });
    connect(OKButton, &QPushButton::clicked, this, &TAddNewParamInComplexAnalizForm::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, kPlacement, 0);
    // Runs last because it sets the texts of Label5 and Button1 from the script state, and nothing
    // has computed the enabled states before this point.
    UpdateButtonState();
}

// Accept and reject both end here, so the placement is stored whichever way the dialog is closed.
void TAddNewParamInComplexAnalizForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, kPlacement); // placement only: nothing to report
    QDialog::done(result);
}

TAddNewParamInComplexAnalizForm::~TAddNewParamInComplexAnalizForm() = default;

bool TAddNewParamInComplexAnalizForm::numeric() const
{
    return RadioButton1->isChecked();
}

// Rebuilds the operation list for the current kind and selects the given entry. An index outside
// the list leaves nothing selected: with 3 entries, 2 is accepted but 3 becomes -1.
void TAddNewParamInComplexAnalizForm::fillOperations(int select)
{
    QStringList list;
    if (numeric())
        CreateActionList(list, TColumnDataAction{});
    else
        CreateActionList(list, TColumnDataStringAction{});
    // clear() and addItems() would otherwise emit index changes and run UpdateButtonState on a
    // half-filled list. As the final selection is silenced too, callers must refresh the state
    // themselves.
    const QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItems(list);
    ComboBox2->setCurrentIndex(select >= 0 && select < list.size() ? select : -1);
}

void TAddNewParamInComplexAnalizForm::SetNameFont(const qx::MassCheckFont &font)
{
    m_font = font;
}

// Replaces the pending script and refreshes the status label; an empty text counts as "no script".
// The item itself gets the script only in OkClick.
void TAddNewParamInComplexAnalizForm::SetScriptBuffer(const QString &script)
{
    m_script = script;
    m_scriptSet = !script.isEmpty();
    UpdateButtonState();
}

// Gathers the raw field contents, lets qx::ParamDialogState decide and applies the answer to the
// widgets. Disabling a widget doesn't clear it: CheckBox1 can stay ticked while disabled, so
// OkClick tests for a script as well as the tick.
void TAddNewParamInComplexAnalizForm::UpdateButtonState()
{
    qx::ComplexParamDialogInput in;
    in.name = Edit1->text();
    in.section = ComboBox1->currentText();
    in.operation = ComboBox2->currentIndex();
    in.cacheTicked = CheckBox1->isChecked();
    in.cacheText = Edit2->text();
    in.days = Edit3->text();
    in.scriptSet = m_scriptSet && !m_script.isEmpty();
    const qx::ComplexParamDialogState s = qx::ParamDialogState(in);
    Button1->setEnabled(s.scriptEnabled);
    Label5->setEnabled(s.scriptEnabled);
    CheckBox1->setEnabled(s.scriptEnabled);
    for (QWidget *w : {static_cast<QWidget *>(Label6), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Label7),
                       static_cast<QWidget *>(Label8), static_cast<QWidget *>(Label9), static_cast<QWidget *>(Edit3)})
        w->setEnabled(s.cacheFieldsEnabled);
    OKButton->setEnabled(s.ok);
    Label5->setText(s.scriptSet ? qx::str::fc_dlg_script_set : qx::str::fc_dlg_script_unset);
    Label5->setStyleSheet(s.scriptSet ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
    Button1->setText(s.scriptSet ? qx::str::fc_dlg_change_script : qx::str::fc_dlg_set_script);
}

// The editor starts empty when no script is set. Its result is taken over only when the call
// returns true; otherwise the pending script stays unchanged.
void TAddNewParamInComplexAnalizForm::EditScript()
{
    QString result;
    if (qx::EditScriptInRedactor(this, m_scriptSet ? m_script : QString(),
                                 QString::fromLatin1(qx::kTemplateSiteParamScript), result))
        SetScriptBuffer(result);
}

void TAddNewParamInComplexAnalizForm::OkClick()
{
    // The enabled state of OKButton stands for the outcome of the field checks, so a direct call
    // obeys the same rules as a click.
    if (!OKButton->isEnabled() || !m_window)
        return;
    TComplexCheckItems &items = m_window->Items();
    const QString name = Edit1->text().trimmed();
    const auto refuse = [&] {
        // The unformatted message is the fallback: if its template can't take the name, the user
        // still sees a text instead of an exception leaving the handler.
        QString text = qx::str::fc_dlg_name_exists;
        try {
            text = qx::Format(text, {qx::FormatArg::fromStr(name)});
        } catch (const qx::FormatError &) {
        }
        m_window->ShowMessage(text);
    };
    TComplexCheckItem *item = m_item;
    const bool isNew = !item;
    if (isNew) {
        // A null result is treated as a name that is already taken; the dialog stays open so that
        // the name can be changed.
        item = items.AddComplexItem(name, true);
        if (!item) {
            refuse();
            return;
        }
    } else {
        // The item's own Index is passed along so that keeping the old name isn't reported as a
        // clash with itself.
        const TComplexCheckItem *other = items.GetComplexItem(name, item->Index);
        if (other) {
            refuse();
            return;
        }
    }
    const int operation = ComboBox2->currentIndex();
    // Entry 1 is the script operation in both lists; with any other choice the item's script is
    // emptied below.
    const bool script = operation == 1;
    // The old values are copied before the item is overwritten. They are needed later to release
    // the old cache option and to detect a changed script or section.
    const QString oldScript = item->FScript;
    const QString oldSection = item->FSection;
    const QString oldCash = item->FCash;
    if (!isNew)
        item->ID = name;
    item->FNumeric = numeric();
    // Only the field of the chosen kind is written after this, so a new item needs both to start
    // at 0. A new string parameter with operation 1 ends up with FAction 0 and FStringAction 1; an
    // edited item keeps its other field.
    if (isNew) {
        item->FAction = 0;
        item->FStringAction = 0;
    }
    (item->FNumeric ? item->FAction : item->FStringAction) = uint8_t(operation);
    item->FSection = ComboBox1->currentText();
    item->SetfScript(script && m_scriptSet ? m_script : QString());
    item->SetFFont(m_font);
    // Only a new item gets these starting values; editing leaves the position and the check mark
    // as they were.
    if (isNew) {
        item->FPosition = -1;
        item->FChecked = true;
    }
    TCashClass *cache = TCashClass::Instance();
    // A script item's old option goes (unless another item shares it), and so does that of an item
    // that is no script any more: its identifier would otherwise answer for a later item's text.
    item->FCash.clear();
    if (!oldCash.isEmpty())
        qx::ReleaseCacheOption(cache, items, item, oldCash);
    // Reads the script just stored in the item, so a tick left over from a script operation
    // creates no option for a parameter without a script.
    if (CheckBox1->isChecked() && !item->FScript.isEmpty()) {
        item->FCash = Label8->text();
        // Surrounding spaces are dropped, and text that isn't a number gives 0.
        item->FCashDays = Edit3->text().trimmed().toInt();
        if (cache)
            (void)cache->AddNewOptionUser(item->Name(), item->FCash, item->FCashDays);
    }
    item->FModified = true;
    // Compared with the copy taken earlier, so reopening a parameter and confirming the same
    // script doesn't mark it as modified.
    item->FScriptModified = item->FScript != oldScript;
    QString error;
    if (!item->SaveData(&error))
        m_window->ShowMessage(error);
    // The second argument is true when the item is new or has moved to another section. Renaming
    // it or changing its operation within the same section passes false.
    m_window->ParamsChanged(item, isNew || oldSection != item->FSection);
    accept();
}
