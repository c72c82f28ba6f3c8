/*
 * Edits one chart object through a dialog of numbered controls, with tables that pair a control's
 * number with a chart member. The constructor creates the controls and then fills them from the
 * chart; a changed text or tick runs UpdateButtonState, which enables dependent controls and the
 * OK button. Picked colours and fonts wait in maps keyed by their panel button, because the button
 * shows only a preview. Button2Click checks the input again, walks the same tables to write the
 * chart and accepts, so a cancelled dialog leaves the chart as it was.
 */
#include "shell/ui/charts/GraphParamsForm.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The default colour picker. Cancelling yields an invalid QColor, and then the caller's colour
// stays untouched and the result is false.
bool pickColour(QWidget *parent, QColor &color)
{
    const QColor chosen = QColorDialog::getColor(color, parent);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

// The default font picker. Qt returns a font even on Cancel, so the ok flag alone decides whether
// the caller's font is replaced.
bool pickFont(QWidget *parent, QFont &font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

// Holds the picker in force for every instance of the dialog. The static lives inside the
// function, so it is set up on first use and does not depend on the initialisation order of other
// globals.
TGraphParamsForm::ColorPicker &colorPicker()
{
    static TGraphParamsForm::ColorPicker picker = pickColour;
    return picker;
}

TGraphParamsForm::FontPicker &fontPicker()
{
    static TGraphParamsForm::FontPicker picker = pickFont;
    return picker;
}

// Which chart field each numbered control edits.
struct EditField {
    // Forms the object name ("Edit7") and the key in m_edits, so the number in a row must be the
    // one passed to edit() in the constructor.
    int n;
    int32_t TGraphPlotClass::*field;
};
// Read in both directions: the constructor shows these fields and Button2Click stores them. A
// number listed here without a matching edit() call would make m_edits[n] insert and return a null
// pointer, which is then dereferenced. A new setting therefore needs a row here and a control
// there.
const EditField kEdits[] = {
    {1, &TGraphPlotClass::topMargin},      {2, &TGraphPlotClass::bottomMargin},   {3, &TGraphPlotClass::leftMargin},
    {4, &TGraphPlotClass::rightMargin},    {5, &TGraphPlotClass::xDivisions},     {6, &TGraphPlotClass::yAxisWidth},
    {7, &TGraphPlotClass::xAxisWidth},     {8, &TGraphPlotClass::yDivisions},     {9, &TGraphPlotClass::xLabelTopGap},
    {10, &TGraphPlotClass::xLabelBottomGap}, {11, &TGraphPlotClass::pointRadius}, {12, &TGraphPlotClass::titleTopGap},
    {13, &TGraphPlotClass::titleBottomGap}, {14, &TGraphPlotClass::legendTopGap}, {15, &TGraphPlotClass::legendBottomGap},
    {16, &TGraphPlotClass::legendLeft},    {17, &TGraphPlotClass::legendRight},   {18, &TGraphPlotClass::legendTextGap},
    {19, &TGraphPlotClass::legendBoxWidth},
};
struct CheckField {
    int n;
    bool TGraphPlotClass::*field;
};
const CheckField kChecks[] = {
    {1, &TGraphPlotClass::gridOn},        {2, &TGraphPlotClass::gridDotted},     {3, &TGraphPlotClass::yTextOn},
    {4, &TGraphPlotClass::valueLabelsOn}, {5, &TGraphPlotClass::pointCirclesOn}, {6, &TGraphPlotClass::hoverPointsOn},
    {7, &TGraphPlotClass::dropLinesOn},   {8, &TGraphPlotClass::dropLinesDotted},
};
struct ColourField {
    int n;
    TColor TGraphPlotClass::*field;
};
// Colour and font panels share one number range and one map, m_panels: 1, 4, 5 and 7 are colours,
// while 2, 3, 6, 8 and 10 are fonts. A number must appear in only one of the two tables.
const ColourField kColours[] = {
    {1, &TGraphPlotClass::gridColor}, {4, &TGraphPlotClass::yAxisColor},
    {5, &TGraphPlotClass::xAxisColor}, {7, &TGraphPlotClass::dropLineColor},
};
struct FontField {
    int n;
    qx::chart::ChartFont TGraphPlotClass::*field;
};
// The entry with number 6 is treated apart in Button2Click, which keeps the chart's own colour for
// it.
const FontField kFonts[] = {
    {2, &TGraphPlotClass::yLabelFont}, {3, &TGraphPlotClass::xLabelFont}, {6, &TGraphPlotClass::valueFont},
    {8, &TGraphPlotClass::titleFont},  {10, &TGraphPlotClass::legendFont},
};

} // namespace

void TGraphParamsForm::SetColorPicker(ColorPicker picker)
{
    // An empty std::function would throw when called, so it is exchanged for the default picker
    // here and PickColor can call the result without a test.
    colorPicker() = picker ? std::move(picker) : ColorPicker(pickColour);
}

bool TGraphParamsForm::PickColor(QWidget *parent, QColor &color)
{
    return colorPicker()(parent, color);
}

void TGraphParamsForm::SetFontPicker(FontPicker picker)
{
    fontPicker() = picker ? std::move(picker) : FontPicker(pickFont);
}

// Works in a fixed order: helper lambdas, groups, buttons, and only then the values. A null chart
// is accepted; the controls then keep their initial state and OK never writes anything.
TGraphParamsForm::TGraphParamsForm(TGraphPlotClass *chart, QWidget *parent) : QDialog(parent), m_chart(chart)
{
    setObjectName(QStringLiteral("TGraphParamsForm"));
    setWindowTitle(QStringLiteral("Параметры отрисовки графика"));
    setModal(true);
    auto edit = [this](int n) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(n));
        e->setMaximumWidth(60);
        m_edits.insert(n, e);
        // Each keystroke rechecks the whole form. UpdateButtonState reaches for controls from all
        // groups and for Button2, so no text may be set before the last of them exists.
        connect(e, &QLineEdit::textChanged, this, &TGraphParamsForm::UpdateButtonState);
        return e;
    };
    auto check = [this](int n, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        m_checks.insert(n, c);
        connect(c, &QCheckBox::toggled, this, &TGraphParamsForm::UpdateButtonState);
        return c;
    };
    auto panel = [this](int n, const QString &caption, bool font) {
        auto *p = new QPushButton(caption, this);
        p->setObjectName(QStringLiteral("Panel%1").arg(n));
        m_panels.insert(n, p);
        // The font flag is captured by value and fixes for good which picker this panel opens; it
        // must agree with the table that lists the panel's number.
        connect(p, &QPushButton::clicked, this, [this, p, font] { font ? Panel2Click(p) : Panel1Click(p); });
        return p;
    };
    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto group = [this](const char *name, const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QLatin1String(name));
        return g;
    };
    // Places one or two label and field pairs in a row of a four-column grid. The second pair is
    // optional, and e2 is used only when l2 is given.
    auto pairRow = [](QGridLayout *grid, int row, QLabel *l1, QLineEdit *e1, QLabel *l2 = nullptr, QLineEdit *e2 = nullptr) {
        grid->addWidget(l1, row, 0);
        grid->addWidget(e1, row, 1);
        if (l2) {
            grid->addWidget(l2, row, 2);
            grid->addWidget(e2, row, 3);
        }
    };

    auto *root = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    root->addLayout(columns);

    QGroupBox *margins = group("GroupBox1", QStringLiteral("Отступы"));
    auto *mg = new QGridLayout(margins);
    pairRow(mg, 0, label("Label1", QStringLiteral("Верх")), edit(1), label("Label2", QStringLiteral("Низ")), edit(2));
    pairRow(mg, 1, label("Label3", QStringLiteral("Лево")), edit(3), label("Label4", QStringLiteral("Право")), edit(4));
    left->addWidget(margins);

    QGroupBox *grid = group("GroupBox2", QStringLiteral("Сетка"));
    auto *gg = new QGridLayout(grid);
    gg->addWidget(check(1, QStringLiteral("Рисовать сетку")), 0, 0);
    gg->addWidget(panel(1, QStringLiteral("Цвет сетки"), false), 0, 1);
    gg->addWidget(check(2, QStringLiteral("Пунктир")), 0, 2);
    gg->addWidget(check(7, QStringLiteral("Отображать линии снижения точек к оси X")), 1, 0);
    gg->addWidget(panel(7, QStringLiteral("Цвет линии снижения"), false), 1, 1);
    gg->addWidget(check(8, QStringLiteral("Пунктир")), 1, 2);
    left->addWidget(grid);

    QGroupBox *axes = group("GroupBox3", QStringLiteral("Ось X,Y"));
    auto *ag = new QGridLayout(axes);
    ag->addWidget(check(3, QStringLiteral("Отображать текст по оси Y")), 0, 0, 1, 4);
    ag->addWidget(panel(4, QStringLiteral("Цвет оси Y"), false), 1, 0, 1, 2);
    ag->addWidget(panel(5, QStringLiteral("Цвет оси X"), false), 1, 2, 1, 2);
    // The numbers follow the fields and not the position on screen: the X axis width is Edit7 and
    // stands before Edit6, the Y axis width.
    pairRow(ag, 2, label("Label7", QStringLiteral("Толщина оси X")), edit(7), label("Label6", QStringLiteral("Толщина оси Y")), edit(6));
    ag->addWidget(panel(2, QStringLiteral("Шрифт подписей по Y"), true), 3, 0, 1, 2);
    ag->addWidget(panel(3, QStringLiteral("Шрифт подписей по X"), true), 3, 2, 1, 2);
    ag->addWidget(label("Label8", QStringLiteral("Максимально по X,Y (по умолчанию)")), 4, 0, 1, 4);
    pairRow(ag, 5, label("Label5", QStringLiteral("X")), edit(5), label("Label9", QStringLiteral("Y")), edit(8));
    ag->addWidget(label("Label10", QStringLiteral("Отступ от значений по X")), 6, 0, 1, 4);
    pairRow(ag, 7, label("Label11", QStringLiteral("Верх")), edit(9), label("Label12", QStringLiteral("Низ")), edit(10));
    left->addWidget(axes);

    QGroupBox *points = group("GroupBox4", QStringLiteral("Точки графика"));
    auto *pg = new QGridLayout(points);
    pg->addWidget(check(4, QStringLiteral("Отображать точки")), 0, 0, 1, 2);
    pg->addWidget(panel(6, QStringLiteral("Шрифт значений"), true), 0, 2, 1, 2);
    pg->addWidget(check(5, QStringLiteral("Отображать точки значений")), 1, 0, 1, 2);
    pg->addWidget(label("Label13", QStringLiteral("Радиус")), 1, 2);
    pg->addWidget(edit(11), 1, 3);
    pg->addWidget(check(6, QStringLiteral("Использовать отображение значений точек")), 2, 0, 1, 4);
    right->addWidget(points);

    QGroupBox *title = group("GroupBox5", QStringLiteral("Заголовок"));
    auto *tg = new QGridLayout(title);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item order is the stored value: index 0 is left, 1 is right and 2 is centre. Reordering
    // the items would change the meaning of titlePosition.
    ComboBox1->addItems({QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("По центру")});
    tg->addWidget(label("Label14", QStringLiteral("Позиция")), 0, 0);
    tg->addWidget(ComboBox1, 0, 1, 1, 3);
    tg->addWidget(panel(8, QStringLiteral("Шрифт заголовка"), true), 1, 0, 1, 4);
    tg->addWidget(label("Label15", QStringLiteral("Отступ")), 2, 0, 1, 4);
    pairRow(tg, 3, label("Label16", QStringLiteral("Верх")), edit(12), label("Label17", QStringLiteral("Низ")), edit(13));
    right->addWidget(title);

    QGroupBox *legend = group("GroupBox6", QStringLiteral("Легенда"));
    auto *lg = new QGridLayout(legend);
    lg->addWidget(label("Label18", QStringLiteral("Отступ")), 0, 0, 1, 4);
    pairRow(lg, 1, label("Label19", QStringLiteral("Верх")), edit(14), label("Label20", QStringLiteral("Низ")), edit(15));
    pairRow(lg, 2, label("Label21", QStringLiteral("Лево")), edit(16), label("Label22", QStringLiteral("Право")), edit(17));
    lg->addWidget(label("Label23", QStringLiteral("Отступ текста от прямоугольника")), 3, 0, 1, 4);
    pairRow(lg, 4, label("Label24", QStringLiteral("Лево")), edit(18), label("Label25", QStringLiteral("Ширина прямоугольника")), edit(19));
    lg->addWidget(panel(10, QStringLiteral("Шрифт текста"), true), 5, 0, 1, 4);
    right->addWidget(legend);
    right->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TGraphParamsForm::Button2Click);

    // Filling comes after all controls and Button2 are created, because setText and setChecked
    // emit signals that run UpdateButtonState at once.
    if (m_chart) {
        for (const EditField &f : kEdits)
            m_edits[f.n]->setText(QString::number(m_chart->*f.field));
        for (const CheckField &f : kChecks)
            m_checks[f.n]->setChecked(m_chart->*f.field);
        for (const ColourField &f : kColours)
            showColour(m_panels[f.n], m_chart->*f.field);
        for (const FontField &f : kFonts)
            showFont(m_panels[f.n], m_chart->*f.field);
        // A stored position beyond the list is pulled to its last entry, so 7 selects index 2 and
        // not an empty combo box.
        ComboBox1->setCurrentIndex(qBound(0, int(m_chart->titlePosition), 2));
    }
    LoadFormLanguage(this);
    // Needed even after the filling: setChecked(false) on a box that is already clear emits
    // nothing, so the dependent controls could otherwise keep a wrong enabled state.
    UpdateButtonState();
}

// Keeps the exact TColor in m_colours and uses the palette only to show it. Button2Click reads the
// map, so the value never has to be recovered from the button.
void TGraphParamsForm::showColour(QPushButton *panel, TColor colour)
{
    m_colours[panel] = colour;
    QPalette pal = panel->palette();
    pal.setColor(QPalette::ButtonText, qx::chart::ToQColor(colour));
    panel->setPalette(pal);
}

// Keeps the full font in m_fonts and gives the button a reduced copy. A font of 36 pixels is shown
// at 20 while 36 is what OK stores; one without a pixel size reports -1 and is shown at 8.
void TGraphParamsForm::showFont(QPushButton *panel, const qx::chart::ChartFont &font)
{
    m_fonts[panel] = font;
    QFont shown = font.ToQFont();
    shown.setPixelSize(qBound(8, shown.pixelSize(), 20)); // the panel stays readable
    panel->setFont(shown);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::ButtonText, qx::chart::ToQColor(font.color));
    panel->setPalette(pal);
}

// Recomputes every dependency from the check boxes, so it can be called at any time and in any
// state. The order matters where one control's state feeds the next.
void TGraphParamsForm::UpdateButtonState()
{
    m_panels[1]->setEnabled(m_checks[1]->isChecked());
    m_checks[2]->setEnabled(m_checks[1]->isChecked());
    m_panels[7]->setEnabled(m_checks[7]->isChecked());
    m_checks[8]->setEnabled(m_checks[7]->isChecked());
    m_panels[2]->setEnabled(m_checks[3]->isChecked());
    m_panels[6]->setEnabled(m_checks[4]->isChecked());
    // A chain of three: with CheckBox4 clear, Panel6 is disabled, so CheckBox5 is disabled, and
    // Edit11 below is disabled whatever the tick in CheckBox5 says.
    m_checks[5]->setEnabled(m_panels[6]->isEnabled());
    m_edits[11]->setEnabled(m_checks[5]->isEnabled() && m_checks[5]->isChecked());
    bool ok = true;
    for (QLineEdit *e : std::as_const(m_edits)) {
        int32_t v = 0;
        // Disabled fields are skipped, so an unreadable radius does not block OK while the points
        // are switched off.
        if (e->isEnabled() && !qx::TryStrToInt(e->text(), v))
            ok = false;
    }
    if (ok) {
        int32_t x = 0, y = 0;
        // The two division counts must also be positive: "0" is a whole number and passes the loop
        // above, but is refused here.
        ok = qx::TryStrToInt(m_edits[5]->text(), x) && qx::TryStrToInt(m_edits[8]->text(), y) && x > 0 && y > 0;
    }
    Button2->setEnabled(ok);
}

// Starts the picker at the stored colour. After Cancel neither the map nor the button changes.
void TGraphParamsForm::Panel1Click(QPushButton *panel)
{
    QColor colour = qx::chart::ToQColor(m_colours.value(panel));
    if (PickColor(this, colour))
        showColour(panel, qx::chart::FromQColor(colour));
}

void TGraphParamsForm::Panel2Click(QPushButton *panel)
{
    // Works on a copy of the stored font, so the fields that FromQFont does not set keep their
    // values, and a cancelled dialog changes nothing.
    qx::chart::ChartFont font = m_fonts.value(panel);
    QFont qfont = font.ToQFont();
    if (fontPicker() && fontPicker()(this, qfont)) {
        font.FromQFont(qfont);
        showFont(panel, font);
    }
}

void TGraphParamsForm::Button2Click()
{
    // Callers can reach this method without a click, so the state is computed afresh instead of
    // relying on the button having been enabled.
    UpdateButtonState();
    if (!Button2->isEnabled() || !m_chart)
        return;
    for (const EditField &f : kEdits) {
        int32_t v = 0;
        // A disabled Edit11 may hold text that is no number; the chart then keeps its old radius.
        // If the text is valid it is stored even though the field is disabled.
        if (qx::TryStrToInt(m_edits[f.n]->text(), v))
            m_chart->*f.field = v;
    }
    for (const CheckField &f : kChecks)
        m_chart->*f.field = m_checks[f.n]->isChecked();
    for (const ColourField &f : kColours)
        m_chart->*f.field = m_colours.value(m_panels[f.n]);
    for (const FontField &f : kFonts) {
        // QMap::value returns a copy, and binding it to a const reference keeps that copy alive to
        // the end of the loop body.
        const qx::chart::ChartFont &chosen = m_fonts.value(m_panels[f.n]);
        qx::chart::ChartFont &target = m_chart->*f.field;
        const TColor keep = target.color;
        target = chosen;
        if (f.n == 6)
            target.color = keep; // the value texts take each series' text colour
    }
    // An empty selection has index -1 and is stored as 0; without the bound it would become 255 in
    // the uint8_t.
    m_chart->titlePosition = uint8_t(qMax(0, ComboBox1->currentIndex()));
    accept();
}

namespace qx {

void RegisterChartWindowsInCatalog()
{
    // Static because the dialogs made by the callback keep a pointer to it, long after this
    // function has returned.
    static TGraphPlotClass sample;
    RegisterCatalogWindow({QStringLiteral("TGraphParamsForm"),
                           [](QWidget *parent) -> QWidget * { return new TGraphParamsForm(&sample, parent); },
                           QStringLiteral("Button2")});
}

} // namespace qx
