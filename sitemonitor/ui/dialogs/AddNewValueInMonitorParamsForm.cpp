/*
 * Lets the user add a monitor column or change an existing one: its title, value type, operation
 * and script on one tab, its fonts, colours and captions on the other. The constructor builds both
 * pages and fills them from the column, if there is one; after that the widgets themselves hold
 * the state, with only the script kept in m_script. Edits lead to UpdateButtonState(), which asks
 * the shared dialog rules what may be enabled, and SetParamsData() later relies on those enabled
 * states to decide which fields to write. OK checks the title, asks before a change that needs a
 * question, writes and saves the column, and only then drops history that no longer fits.
 */
#include "sitemonitor/ui/dialogs/AddNewValueInMonitorParamsForm.h"

#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/dialogs/MonitorFonts.h"
#include "shell/ui/MonitorAsker.h"
#include "sitemonitor/view/ColumnDialogRules.h"
#include "sitemonitor/view/ViewStrings.h"
#include "web/params/ParamsCatalogue.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Heights of the whole dialog, buttons included, for the first and the second tab.
constexpr int kPage1Height = 408;
constexpr int kPage2Height = 744;
constexpr int kAddressType = 2;

struct Pickers {
    TAddNewValueInMonitorParamsForm::FontPicker font;
    TAddNewValueInMonitorParamsForm::ColorPicker color;
    TAddNewValueInMonitorParamsForm::ScriptEditor script;
};

// One set for the whole process, shared by all instances of the dialog and read at the moment a
// button is clicked.
Pickers &pickers()
{
    static Pickers p;
    return p;
}

// The font dialog has no colour choice, so the colour argument is left alone and the panel keeps
// the colour it had. On cancel the font is left alone too.
bool pickFontWithDialog(QWidget *owner, QFont &font, QColor &)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, owner);
    if (ok)
        font = chosen;
    return ok;
}

bool pickColorWithDialog(QWidget *owner, QColor &color)
{
    const QColor chosen = QColorDialog::getColor(color, owner);
    // An invalid colour is how QColorDialog reports a cancel; the caller's colour must then stay
    // as it was.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool editScript(QWidget *owner, const QString &source, QString &result)
{
    return qx::EditScriptInRedactor(owner, source, QString::fromLatin1(qx::kTemplateSiteParamScript), result);
}

// A preview panel keeps its font in the button's font and its colour in the property "fontColor".
void setPanelFont(QPushButton *panel, const qx::MonitorFont &font)
{
    panel->setFont(qx::MonitorQFont(font));
    // The property is what panelFont() reads back; the style sheet only makes the colour visible
    // on the button.
    const QColor color = qx::MonitorQColor(font.color);
    panel->setProperty("fontColor", color);
    panel->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(color.name()));
}

qx::MonitorFont panelFont(const QPushButton *panel)
{
    return qx::MonitorFontOf(panel->font(), panel->property("fontColor").value<QColor>());
}

// Keeps the colour twice: as a QColor to open the picker with, and as the stored number.
// panelColor() returns the number, so saving an untouched panel writes back exactly what was
// loaded, without a conversion through QColor.
void setPanelColor(QPushButton *panel, uint32_t color)
{
    const QColor c = qx::MonitorQColor(color);
    panel->setProperty("panelColor", c);
    panel->setProperty("storedColor", color);
    panel->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(c.name()));
}

uint32_t panelColor(const QPushButton *panel)
{
    return panel->property("storedColor").toUInt();
}

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// Replaces all three at once, so an empty argument brings the real dialog back for that one.
void TAddNewValueInMonitorParamsForm::SetPickers(FontPicker font, ColorPicker color, ScriptEditor script)
{
    pickers() = {std::move(font), std::move(color), std::move(script)};
}

// A null column means that a new one is to be added; otherwise the dialog edits that column and
// keeps the pointer, so the column has to outlive the dialog.
TAddNewValueInMonitorParamsForm::TAddNewValueInMonitorParamsForm(QWidget *parent, TColumnListElements *columns,
                                                                 TURLListElements *sites, TColumnListElement *column)
    : QDialog(parent), m_columns(columns), m_sites(sites), m_column(column)
{
    setObjectName(QStringLiteral("TAddNewValueInMonitorParamsForm"));
    setWindowTitle(QStringLiteral("Добавить показатель"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2Page"));
    // The view page scrolls on a screen too low for its height.
    auto *page2Scroll = new QScrollArea;
    page2Scroll->setObjectName(QStringLiteral("TabSheet2"));
    page2Scroll->setWidgetResizable(true);
    page2Scroll->setFrameShape(QFrame::NoFrame);
    page2Scroll->setWidget(page2);
    PageControl1->addTab(page1, QStringLiteral("Общие параметры"));
    PageControl1->addTab(page2Scroll, QStringLiteral("Вид"));
    buildPage1(page1);
    buildPage2(page2);

    Button1 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Cancel would become the default button when it has the focus, and Enter would
    // press it instead of OK.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Connected only now, after both pages and the buttons exist: adding the first tab already
    // changes the current page, and the handler needs Button2 and the fields.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        setPageHeight(page == 0 ? kPage1Height : kPage2Height);
        UpdateButtonState();
    });

    LoadFormLanguage(this);
    // The starting state is set after the language is loaded and before the column is read, so
    // loadColumn() has the last word on these values.
    ComboBox2->setCurrentIndex(0);
    m_script.clear();
    m_scriptSet = false;
    PageControl1->setCurrentIndex(0);
    setFixedSize(qMax(sizeHint().width(), 470), kPage1Height);

    if (m_column) {
        // A copy of what the column was when the dialog opened. Button2Click() compares the new
        // choice with it and puts these values back when saving fails.
        m_stored = {m_column->Title(), m_column->FType, m_column->FAction, m_column->FStringAction, m_column->FScript};
        loadColumn();
    } else {
        // Checking a radio button from code does not emit idClicked, so the last type and the
        // operation list have to be set here by hand.
        RadioGroup1->button(0)->setChecked(true);
        m_lastType = 0;
        fillOperations(0, qx::kScriptOperation);
    }
    // The edits got their first texts before their signals were connected, so these previews have
    // to be filled once directly.
    refreshPreview(Panel8, Edit5);
    refreshPreview(Panel3, Edit2);
    refreshPreview(Panel5, Edit3);
    UpdateButtonState();
}

TAddNewValueInMonitorParamsForm::~TAddNewValueInMonitorParamsForm() = default;

// Example: on a screen area of 700 pixels starting at 0, with a frame of 30, the second tab wants
// 744 and gets 670. The outer height is then 700, and the top is clamped to 0.
void TAddNewValueInMonitorParamsForm::setPageHeight(int height)
{
    // The page's height, as much of it as the screen holds; a shown dialog keeps its middle where it
    // was and stays on the screen, so OK and Cancel stay in reach.
    const QRect before = frameGeometry();
    const int frame = before.height() - geometry().height();
    // A dialog not yet shown has no position to keep, so it gets the full height and is not moved.
    const QScreen *screen = isVisible() ? this->screen() : nullptr;
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int wanted = area.isValid() ? std::min(height, area.height() - frame) : height;
    setFixedSize(width(), wanted);
    if (!area.isValid())
        return;
    const int frameHeight = wanted + frame;
    int top = before.center().y() - frameHeight / 2;
    // QRect::bottom() is the last row inside the area, hence the + 1. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp does not allow.
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - frameHeight));
    move(before.left(), top);
}

void TAddNewValueInMonitorParamsForm::buildPage1(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(namedLabel("Label1", QStringLiteral("Название значения"), page));
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Edit1);

    auto *types = new QGroupBox(QStringLiteral("Тип значения"), page);
    types->setObjectName(QStringLiteral("RadioGroup1"));
    auto *typesLayout = new QHBoxLayout(types);
    RadioGroup1 = new QButtonGroup(this);
    const QString typeCaptions[] = {QStringLiteral("Числовое значение"), QStringLiteral("Строковое значение"),
                                    QStringLiteral("Адрес сайта")};
    // The button ids 0, 1 and 2 are the very numbers stored in the column's FType, so the order of
    // the captions must not change.
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(typeCaptions[i], types);
        radio->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1->addButton(radio, i);
        typesLayout->addWidget(radio);
    }
    layout->addWidget(types);
    // idClicked reports clicks only, so loadColumn() can check a button without having its
    // operation list refilled with the default.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });

    layout->addWidget(namedLabel("Label2", QStringLiteral("Операция"), page));
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(15);
    layout->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { UpdateButtonState(); });

    auto *script = new QGroupBox(QStringLiteral("Скрипт"), page);
    script->setObjectName(QStringLiteral("GroupBox1"));
    auto *scriptLayout = new QHBoxLayout(script);
    scriptLayout->addWidget(namedLabel("Label7", QStringLiteral("Статус: "), script));
    Label8 = namedLabel("Label8", QStringLiteral("Скрипт не установлен!"), script);
    scriptLayout->addWidget(Label8, 1);
    Button3 = new QPushButton(QStringLiteral("&Установить код скрипта"), script);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    scriptLayout->addWidget(Button3);
    layout->addWidget(script);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    CheckBox1 = new QCheckBox(QStringLiteral("Скрытая колонка значения"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Не выполнять обновление в один и тот же день больше 1 раза"), page);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // Default for a new column; loadColumn() replaces it for an existing one.
    CheckBox2->setChecked(true);
    CheckBox3 = new QCheckBox(QStringLiteral("По умолчанию активна при построении графика истории"), page);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(CheckBox3);
    layout->addStretch(1);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateButtonState(); });
}

// Builds the view page. Each panel is a push button that shows the chosen font or colour and opens
// the picker when clicked; its properties hold the value until OK.
void TAddNewValueInMonitorParamsForm::buildPage2(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    const auto panel = [this](const char *name, QWidget *parent) {
        auto *p = new QPushButton(QStringLiteral("Test"), parent);
        p->setObjectName(QLatin1String(name));
        // Keeps Enter with the OK button while a panel has the focus.
        p->setAutoDefault(false);
        p->setMinimumHeight(36);
        return p;
    };
    const auto edit = [](const char *name, const QString &text, QWidget *parent) {
        auto *e = new QLineEdit(text, parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    auto *value = new QGroupBox(QStringLiteral("Показатель значения"), page);
    value->setObjectName(QStringLiteral("GroupBox2"));
    auto *valueLayout = new QFormLayout(value);
    Panel3 = panel("Panel3", value);
    Edit2 = edit("Edit2", QStringLiteral("Значение"), value);
    valueLayout->addRow(namedLabel("Label4", QStringLiteral("Шрифт значения показателя\\подписи"), value), Panel3);
    valueLayout->addRow(namedLabel("Label5", QStringLiteral("Подпись показателя"), value), Edit2);
    layout->addWidget(value);

    auto *head = new QGroupBox(QStringLiteral("Колонка показателя"), page);
    head->setObjectName(QStringLiteral("GroupBox3"));
    auto *headLayout = new QFormLayout(head);
    Panel2 = panel("Panel2", head);
    Panel4 = panel("Panel4", head);
    // Panel4 and Panel9 show a colour only, so their sample text is taken away.
    Panel4->setText(QString());
    ComboBox2 = new QComboBox(head);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Не отображать"), QStringLiteral("Отображать слева"),
                         QStringLiteral("Отображать справа")});
    Panel9 = panel("Panel9", head);
    Panel9->setText(QString());
    headLayout->addRow(namedLabel("Label3", QStringLiteral("Шрифт названия"), head), Panel2);
    headLayout->addRow(namedLabel("Label6", QStringLiteral("Цвет фона"), head), Panel4);
    headLayout->addRow(namedLabel("Label16", QStringLiteral("Линии окантовки колонки"), head), ComboBox2);
    headLayout->addRow(namedLabel("Label17", QStringLiteral("Цвет разделителя наименований"), head), Panel9);
    layout->addWidget(head);

    auto *deviation = new QGroupBox(QStringLiteral("Показатель отклонения"), page);
    deviation->setObjectName(QStringLiteral("GroupBox4"));
    auto *deviationLayout = new QFormLayout(deviation);
    Panel5 = panel("Panel5", deviation);
    Edit3 = edit("Edit3", QStringLiteral("Отклонение"), deviation);
    Panel6 = panel("Panel6", deviation);
    Panel7 = panel("Panel7", deviation);
    Edit4 = edit("Edit4", QStringLiteral("8"), deviation);
    auto *l9 = namedLabel("Label9", QStringLiteral("Шрифт подписи отклонения"), deviation);
    auto *l10 = namedLabel("Label10", QStringLiteral("Подпись отклонения"), deviation);
    auto *l11 = namedLabel("Label11", QStringLiteral("Шрифт положительного отклонения"), deviation);
    auto *l12 = namedLabel("Label12", QStringLiteral("Шрифт отрицательного отклонения"), deviation);
    auto *l13 = namedLabel("Label13", QStringLiteral("Отступ отклонения вниз от верха показателя"), deviation);
    deviationLayout->addRow(l9, Panel5);
    deviationLayout->addRow(l10, Edit3);
    deviationLayout->addRow(l11, Panel6);
    deviationLayout->addRow(l12, Panel7);
    deviationLayout->addRow(l13, Edit4);
    layout->addWidget(deviation);

    auto *separator = new QGroupBox(QStringLiteral("Разделитель подписей"), page);
    separator->setObjectName(QStringLiteral("GroupBox5"));
    auto *separatorLayout = new QFormLayout(separator);
    Panel8 = panel("Panel8", separator);
    Edit5 = edit("Edit5", QStringLiteral(" \\ "), separator);
    auto *l14 = namedLabel("Label14", QStringLiteral("Шрифт разделителя"), separator);
    auto *l15 = namedLabel("Label15", QStringLiteral("Текст разделителя"), separator);
    separatorLayout->addRow(l14, Panel8);
    separatorLayout->addRow(l15, Edit5);
    layout->addWidget(separator);
    layout->addStretch(1);

    // These are switched together by the one deviation flag in UpdateButtonState().
    // SetParamsData() looks only at Panel5 and Panel8 for the whole set, so they must stay in this
    // list.
    m_deviationControls = {l9, l10, l11, l12, l13, l14, l15, Panel5, Panel6, Panel7, Panel8, Edit3, Edit4, Edit5};

    // Gives each font panel its "fontColor" property from the start, so panelFont() has a colour
    // to read even when the user never opens the picker.
    const qx::MonitorFont plain;
    for (QPushButton *p : {Panel2, Panel3, Panel5, Panel6, Panel7, Panel8}) {
        setPanelFont(p, plain);
        connect(p, &QPushButton::clicked, this, [this, p] { pickFont(p); });
    }
    setPanelColor(Panel4, 0xFFFFFF);
    setPanelColor(Panel9, qx::kClBtnFace);
    for (QPushButton *p : {Panel4, Panel9})
        connect(p, &QPushButton::clicked, this, [this, p] { pickColor(p); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] {
        refreshPreview(Panel3, Edit2);
        UpdateButtonState();
    });
    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        refreshPreview(Panel5, Edit3);
        UpdateButtonState();
    });
    connect(Edit5, &QLineEdit::textChanged, this, [this] {
        refreshPreview(Panel8, Edit5);
        UpdateButtonState();
    });
    connect(Edit4, &QLineEdit::textChanged, this, [this] { UpdateButtonState(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { UpdateButtonState(); });
}

// With no button checked the id is -1, which counts as type 0, the numeric value.
int TAddNewValueInMonitorParamsForm::type() const
{
    const int id = RadioGroup1->checkedId();
    return id < 0 ? 0 : id;
}

// The empty second argument only picks the overload of CreateActionList. Type 2 has no operations,
// so its list stays empty with index -1. Otherwise the index is kept within the list: with 5
// captions, 9 becomes 4 and -1 becomes 0.
void TAddNewValueInMonitorParamsForm::fillOperations(int type, int current)
{
    QStringList captions;
    if (type == 0)
        CreateActionList(captions, TColumnDataAction{});
    else if (type == 1)
        CreateActionList(captions, TColumnDataStringAction{});
    // Clearing and refilling would otherwise run UpdateButtonState() on a half-filled list. The
    // callers see to it that it runs once afterwards.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(captions);
    ComboBox1->setCurrentIndex(captions.isEmpty() ? -1 : qBound(0, current, int(captions.size()) - 1));
}

// Setting the texts fires UpdateButtonState() several times while the fields are only partly
// loaded; the call at the end of the constructor settles the final state.
void TAddNewValueInMonitorParamsForm::loadColumn()
{
    const TColumnListElement &c = *m_column;
    // A stored type above 2 is shown as type 2, since there is no button for it.
    const int t = qBound(0, int(c.FType), 2);
    RadioGroup1->button(t)->setChecked(true);
    m_lastType = t;
    bool scriptExpected = false;
    if (t == 0) {
        fillOperations(0, c.FAction);
        setPanelFont(Panel3, c.FFirstNumb);
        Edit2->setText(c.FIntFontsFistrText);
        // Compares the stored number itself, not the list index, which fillOperations() may have
        // limited.
        scriptExpected = c.FAction == qx::kScriptOperation;
    } else if (t == 1) {
        fillOperations(1, c.FStringAction);
        setPanelFont(Panel3, c.FStringFontsData);
        Edit2->setText(c.FStringFontsSubText);
        scriptExpected = c.FStringAction == qx::kScriptOperation;
    } else {
        fillOperations(2, -1);
        setPanelFont(Panel3, c.FStringFontsData);
    }
    Edit1->setText(c.Title());
    // The script is taken over only when the column's operation uses it. For other operations
    // m_script stays empty, and that is what SetParamsData() then writes.
    if (scriptExpected) {
        m_script = c.FScript;
        m_scriptSet = true;
    }
    setPanelFont(Panel2, c.FHg);
    setPanelColor(Panel4, c.FBgColor);
    ComboBox2->setCurrentIndex(qBound(0, int(c.FBorderLine), 2));
    setPanelFont(Panel5, c.FSecondNumb);
    Edit3->setText(c.FIntFontsSecondText);
    setPanelFont(Panel6, c.FSecondNumbPlus);
    setPanelFont(Panel7, c.FSecondNumbMinus);
    Edit4->setText(QString::number(c.FIntFontsSecondNumbMarginTop));
    setPanelFont(Panel8, c.FSeparation);
    Edit5->setText(c.FIntFontsSeparationStr);
    // The box says "hidden" while the field says "visible", so the value is turned round here and
    // again in SetParamsData().
    CheckBox1->setChecked(!c.FVisible);
    setPanelColor(Panel9, c.FSplitLineColor);
    setWindowTitle(qx::str::fm_col_caption_change.Text());
    CheckBox2->setChecked(c.FDateDoubleIgnore);
    CheckBox3->setChecked(c.FActiveInGraphPaint);
}

// A blank caption would leave nothing to show the font on, so the panel falls back to a sample
// word.
void TAddNewValueInMonitorParamsForm::refreshPreview(QPushButton *panel, QLineEdit *source)
{
    const QString text = source->text();
    panel->setText(text.trimmed().isEmpty() ? QStringLiteral("Test") : text);
}

void TAddNewValueInMonitorParamsForm::RadioGroup1Click(int newType)
{
    // A click on the button already checked also arrives here; returning keeps the operation the
    // user has chosen instead of resetting it.
    if (newType == m_lastType)
        return;
    qx::BusyCursor busy;
    m_lastType = newType;
    // Needed when the method is called from code rather than by a click, because type() reads the
    // checked button.
    if (RadioGroup1->checkedId() != newType)
        RadioGroup1->button(newType)->setChecked(true);
    fillOperations(newType, qx::kScriptOperation);
    UpdateButtonState();
}

// Collects the fields, lets ColumnDialogStates() decide and applies the answer. It sets no text in
// the edits and no index in the combo boxes, so it can be connected to their signals without
// calling itself again.
void TAddNewValueInMonitorParamsForm::UpdateButtonState()
{
    qx::ColumnDialogInput in;
    in.title = Edit1->text();
    in.type = type();
    in.operation = ComboBox1->currentIndex();
    in.scriptSet = m_scriptSet;
    in.valueCaption = Edit2->text();
    in.deviationCaption = Edit3->text();
    in.margin = Edit4->text();
    in.separator = Edit5->text();
    const qx::ColumnDialogState s = qx::ColumnDialogStates(in);
    Button2->setEnabled(s.ok);
    // Panel2 previews the column's heading, so it shows the title typed on the first tab.
    refreshPreview(Panel2, Edit1);
    ComboBox1->setEnabled(s.operationList);
    CheckBox2->setEnabled(s.onceADay);
    CheckBox3->setEnabled(s.inGraph);
    Button3->setEnabled(s.script);
    // Looked up by object name because most labels are not kept as members; renaming one in the
    // page builders would silently leave it out here.
    for (const char *name : {"Label7", "Label8"})
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setEnabled(s.script);
    for (QWidget *w : m_deviationControls)
        w->setEnabled(s.deviation);
    for (QWidget *w : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Panel2), static_cast<QWidget *>(Panel9)})
        w->setEnabled(s.headerFont);
    for (const char *name : {"Label5", "Label3", "Label17"})
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setEnabled(s.headerFont);
    // The status shown goes by the script text itself, while the rules above are given the
    // m_scriptSet flag.
    const bool hasScript = !m_script.isEmpty();
    Label8->setText(hasScript ? qx::str::fm_col_script_set.Text() : qx::str::fm_col_script_unset.Text());
    Label8->setStyleSheet(hasScript ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
    Button3->setText(hasScript ? qx::str::fm_col_script_change.Text() : qx::str::fm_col_script_put.Text());
}

void TAddNewValueInMonitorParamsForm::Button3Click()
{
    // The editor writes to a separate string, so a cancelled or failed edit leaves the earlier
    // script as it was.
    QString result;
    bool compiled = false;
    {
        qx::BusyCursor busy;
        const ScriptEditor &editor = pickers().script;
        const QString source = m_scriptSet ? m_script : QString();
        compiled = editor ? editor(this, source, result) : editScript(this, source, result);
    }
    if (compiled) {
        m_script = result;
        m_scriptSet = true;
    }
    UpdateButtonState();
}

// The picker works on copies; the panel changes only when the choice is confirmed. Going through
// setPanelFont() keeps the font, the property and the drawn colour in step.
void TAddNewValueInMonitorParamsForm::pickFont(QPushButton *panel)
{
    QFont font = panel->font();
    QColor color = panel->property("fontColor").value<QColor>();
    const FontPicker &picker = pickers().font;
    if (!(picker ? picker(this, font, color) : pickFontWithDialog(this, font, color)))
        return;
    setPanelFont(panel, qx::MonitorFontOf(font, color));
}

void TAddNewValueInMonitorParamsForm::pickColor(QPushButton *panel)
{
    QColor color = panel->property("panelColor").value<QColor>();
    const ColorPicker &picker = pickers().color;
    if (!(picker ? picker(this, color) : pickColorWithDialog(this, color)))
        return;
    // From here on the stored number is the one converted from the picked colour, no longer the
    // one loaded.
    setPanelColor(panel, qx::MonitorColorOf(color));
}

// Copies the widgets into the column in memory and marks it modified; saving is up to the caller.
// UpdateButtonState() has to run first, as the enabled states checked below choose which fields
// are written.
void TAddNewValueInMonitorParamsForm::SetParamsData(TColumnListElement *c)
{
    if (!c)
        return;
    c->RenameElement(Edit1->text().trimmed());
    const int t = type();
    c->FType = uint8_t(t);
    // An address column has an empty list and index -1, which must not reach the unsigned fields.
    const int operation = qMax(0, ComboBox1->currentIndex());
    if (t == 0) {
        c->FAction = uint8_t(operation);
        // The operation of the other type is reset, so the column carries just the one that
        // belongs to its type.
        c->FStringAction = 0;
        c->SetfScript(m_script);
        c->FFirstNumb = panelFont(Panel3);
        c->FIntFontsFistrText = Edit2->text().trimmed();
    } else if (t == 1) {
        c->FStringAction = uint8_t(operation);
        c->FAction = 0;
        c->SetfScript(m_script);
        c->FStringFontsData = panelFont(Panel3);
        c->FStringFontsSubText = Edit2->text().trimmed();
    } else {
        c->FAction = 0;
        c->FStringAction = 0;
        // An address column has neither script nor operation, and its caption is a fixed word
        // instead of the text in Edit2.
        c->SetfScript(QString());
        c->FStringFontsData = panelFont(Panel3);
        c->FStringFontsSubText = QStringLiteral("Значение");
    }
    // Fields whose controls are disabled are skipped here and below, so the column keeps the
    // values it had for them.
    if (Panel2->isEnabled())
        c->FHg = panelFont(Panel2);
    c->FBgColor = panelColor(Panel4);
    c->FBorderLine = ComboBox2->currentIndex();
    if (Panel5->isEnabled()) {
        c->FSecondNumb = panelFont(Panel5);
        c->FSecondNumbPlus = panelFont(Panel6);
        // Text that is not a number would give 0 here; " 8 " gives 8.
        c->FIntFontsSecondNumbMarginTop = Edit4->text().trimmed().toInt();
        c->FIntFontsSecondText = Edit3->text().trimmed();
        c->FSecondNumbMinus = panelFont(Panel7);
    }
    if (Panel8->isEnabled()) {
        c->FSeparation = panelFont(Panel8);
        c->FIntFontsSeparationStr = Edit5->text();
    }
    if (Panel9->isEnabled())
        c->FSplitLineColor = panelColor(Panel9);
    c->FVisible = !CheckBox1->isChecked();
    c->FDateDoubleIgnore = CheckBox2->isChecked();
    c->FActiveInGraphPaint = CheckBox3->isChecked();
    c->FModified = true;
}

// Nothing is written to the column until the title is free and the question, if there is one, is
// answered OK. Each early return leaves the dialog open for another try.
void TAddNewValueInMonitorParamsForm::Button2Click()
{
    // Brings the enabled states up to date even when this is called without a click, both for the
    // test below and for SetParamsData().
    UpdateButtonState();
    if (!Button2->isEnabled() || !m_columns)
        return;
    const QString title = Edit1->text().trimmed();
    // The edited column passes its own Index so that keeping its title does not count as a clash;
    // a new column has none and passes -1.
    if (m_columns->GetColumn(title, m_column ? m_column->Index : -1)) {
        // The title is on the first tab, which has to be in front before its box can take the
        // focus.
        PageControl1->setCurrentIndex(0);
        Edit1->setFocus();
        qx::AskMonitor(this, qx::str::fm_col_title_taken.Text().arg(Edit1->text()));
        return;
    }
    qx::ColumnChange change;
    if (m_column) {
        // Compares the type and operation stored at opening with those chosen now. A new column
        // skips this, having nothing to compare with, and is added without a question.
        change = qx::ColumnChangeOf(m_stored.type, m_stored.action, m_stored.stringAction, type(),
                                    ComboBox1->currentIndex());
        if (change.ask && qx::AskMonitor(this, qx::str::fm_col_type_changed, TDefaultMessageBox::mQuestion,
                                         TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
            return;
    }
    qx::BusyCursor busy;
    TColumnListElement *c = m_column;
    if (!c) {
        c = m_columns->AddColumn(title, 0, true);
        if (!c)
            return;
        // The count already includes the new column, so it goes last: with 4 columns before, the
        // count is 5 and the position 4.
        c->FPosition = m_columns->GetCount() - 1;
    }
    SetParamsData(c);
    // The column is saved first; its old history goes only once the new parameter is safely stored.
    QString error;
    if (!c->SaveElement(&error)) {
        if (m_column) {
            // Not saved: the column keeps the parameter its history belongs to.
            c->RenameElement(m_stored.title);
            c->FType = m_stored.type;
            c->FAction = m_stored.action;
            c->FStringAction = m_stored.stringAction;
            c->SetfScript(m_stored.script);
        }
        qx::AskMonitor(this, error, TDefaultMessageBox::mError);
        // An edited column keeps the dialog open after a failed save. A new one is already in the
        // list, so the dialog goes on to close and hands it over in m_written.
        if (m_column)
            return;
    }
    if (change.dropHistory && m_sites)
        m_sites->DeleteHistory(c->ColumnID(), change.dropHistory);
    // Set just before accept(), so a cancelled dialog leaves it untouched.
    m_written = c;
    accept();
}
