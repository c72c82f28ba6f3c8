/*
 * Builds and runs two dialogs: a small editor for one region's name and code, and a three-page
 * editor for a position column. loadValues fills the column dialog's widgets from a
 * ColumnDialogValues and Values reads them back, so the OK handler works on plain values. Edits on
 * the general and look pages lead to UpdateButtonState, which enables controls and redraws the
 * font samples; region edits lead to UpdateRegionPage. The m_filling flag is shared by the code
 * that writes region rows and the model's change handler, so that the program's own check marks
 * are not taken for the user's. The column itself is changed only after OK.
 */
#include "PositionColumnDialog.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "shell/ui/ClickLabel.h"
#include "web/params/ParamsCatalogue.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/helpers/ScrollingPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx::str {
// The engine editor's question before an import: the same words for the same importer.
extern TProgramString fce_ask_import;
QX_PROGRAM_STRING(pcd_new_caption, u"Создание нового показателя");
QX_PROGRAM_STRING(pcd_edit_caption, u"Изменение показателя");
QX_PROGRAM_STRING(pcd_script_set, u"Скрипт установлен!");
QX_PROGRAM_STRING(pcd_script_unset, u"Скрипт не установлен!");
QX_PROGRAM_STRING(pcd_change_script, u"Изменить код скрипта");
QX_PROGRAM_STRING(pcd_set_script, u"Установить код скрипта");
// The %d takes the number of region rows through the int overload of formatted.
QX_PROGRAM_STRING(pcd_region_count, u"All: %d");
QX_PROGRAM_STRING(pcd_no_region, u"No send data region.");
QX_PROGRAM_STRING(pcd_ask_delete_regions, u"Вы действительно хотите удалить %d выделенных регионов?");
QX_PROGRAM_STRING(pcd_name_exists, u"Секция [%s] уже существует! Выберите другое название..");
QX_PROGRAM_STRING(pcd_ask_type_change, u"Тип получения данных отличается от ранее установленного!При указании нового "
                                       u"типа данных для колонки показателей вся история прошлых проверок по указанному "
                                       u"ранее типу будет удалена!\r\nПродолжить?");
// The first %s takes the column name and the second the error text; Button2Click passes them in
// this order, so a translation must keep it.
QX_PROGRAM_STRING(pcd_save_failed, u"Не удалось сохранить показатель [%s]: %s");
QX_PROGRAM_STRING(pcd_history_failed, u"История показателя не удалена у сайтов:\r\n%s");
} // namespace qx::str

namespace {

// Replacements for the font, colour and script dialogs. An empty function means that the real
// dialog is shown.
struct Pickers {
    qx::PositionFontPicker font;
    qx::PositionColorPicker color;
    qx::PositionScriptEditor script;
};

// A function-local static is built on the first call, so the pickers are ready whatever the order
// of static initialisation. One set serves every dialog in the process.
Pickers &pickers()
{
    static Pickers p;
    return p;
}

// The argument is tagged as a string, so the text must hold a %s; the int overload below is for
// texts with a %d.
QString formatted(const TProgramString &text, const QString &arg)
{
    return qx::Format(text.Text(), {qx::FormatArg::fromStr(arg)});
}

QString formatted(const TProgramString &text, int arg)
{
    return qx::Format(text.Text(), {qx::FormatArg::fromInt(arg)});
}

// The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. A style of 5 (1 + 4)
// gives a bold underlined font. pickFont packs the same bits, so the two must change together.
QFont qFontOf(const qx::PositionFont &f)
{
    QFont font(f.name);
    // Qt accepts only point sizes above zero, so a stored size of 0 or less is shown as 1.
    font.setPointSize(std::max(1, int(f.size)));
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    return font;
}

// Returns true when a font was chosen. On Cancel the Qt dialog leaves the font as it was, and the
// caller skips the redraw.
bool pickFont(QWidget *owner, qx::PositionFont &font)
{
    if (pickers().font)
        return pickers().font(owner, font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, qFontOf(font), owner);
    if (!ok)
        return false;
    // Only name, size and style are taken over. The Qt font dialog offers no colour, so font.color
    // keeps its earlier value.
    font.name = chosen.family();
    font.size = chosen.pointSize();
    font.style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0) |
                 (chosen.strikeOut() ? 8 : 0);
    return true;
}

bool pickColor(QWidget *owner, TColor &color)
{
    if (pickers().color)
        return pickers().color(owner, color);
    const QColor chosen = QColorDialog::getColor(qx::TColorToQColor(int32_t(color)), owner);
    // QColorDialog reports Cancel as an invalid colour; the caller's colour then stays unchanged.
    if (!chosen.isValid())
        return false;
    color = TColor(qx::QColorToTColor(chosen));
    return true;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// "OK" (Button2, the default) and "Отмена" (Button1, rejects) at the right.
QHBoxLayout *okCancel(QDialog *dialog, QPushButton *&ok)
{
    // Handed back through the reference without a handler: each dialog connects its own checks
    // before accepting, while Cancel goes straight to reject.
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("Button2"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("Button1"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Created without a parent; the caller must add it to its own layout, which then owns it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(dialog, ok, cancel));
    return buttons;
}

// The sample panel of each font shows the text of this caption edit (-1: none, "Test").
constexpr int kFontCaption[10] = {-2, 0, -1, -1, 1, -1, -1, 2, 3, 4};

} // namespace

// Replaces all three pickers at once, so an empty argument brings the real dialog back for that
// one. The pickers are read at each use, so a dialog that is already open follows the change too.
void qx::SetPositionDialogPickers(PositionFontPicker font, PositionColorPicker color, PositionScriptEditor script)
{
    pickers() = {std::move(font), std::move(color), std::move(script)};
}

// --- "Добавление\Изменение региона" ------------------------------------------------------------------

TAddModifyRegionItemForm::TAddModifyRegionItemForm(QWidget *parent, const QString &name, const QString &code)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TAddModifyRegionItemForm"));
    setWindowTitle(QStringLiteral("Добавление\\Изменение региона"));
    auto *form = new QFormLayout;
    m_name = edit("Edit1", this);
    m_code = edit("Edit2", this);
    m_name->setText(name);
    m_code->setText(code);
    form->addRow(label("Label1", QStringLiteral("Название региона"), this), m_name);
    form->addRow(label("Label2", QStringLiteral("Код региона"), this), m_code);
    QHBoxLayout *buttons = okCancel(this, m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_name, &QLineEdit::textChanged, this, &TAddModifyRegionItemForm::UpdateButtonState);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!m_ok->isEnabled())
            return;
        // AddModifyRegionData reads Tag after the dialog has closed and takes 1 as OK, so it is
        // set before accept ends the dialog.
        Tag = 1;
        accept();
    });
    LoadFormLanguage(this);
    // The first state must be set by hand: the name was filled in before textChanged was
    // connected.
    UpdateButtonState();
    m_name->setFocus();
}

// A name of spaces alone counts as empty and keeps OK disabled. The code may stay empty.
void TAddModifyRegionItemForm::UpdateButtonState()
{
    m_ok->setEnabled(!m_name->text().trimmed().isEmpty());
}

// --- the column dialog -------------------------------------------------------------------------------

TAddNewParamInPositionMonitorForm::TAddNewParamInPositionMonitorForm(QWidget *parent, TPositionColumnListElements *columns,
                                                                     TPositionColumnListElement *column,
                                                                     TPositionURLListElements *sites)
    : QDialog(parent), m_columns(columns), m_column(column), m_sites(sites)
{
    // A null column means that a new one is created on OK; a given column is edited in place. The
    // sites may be null, and then a type change deletes no history.
    setObjectName(QStringLiteral("TAddNewParamInPositionMonitorForm"));
    setWindowTitle(column ? qx::str::pcd_edit_caption.Text() : qx::str::pcd_new_caption.Text());
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Общие параметры"));
    m_regionsPage = buildRegionsPage();
    m_pages->addTab(m_regionsPage, QStringLiteral("Регионы"));
    // The look page is taller than a small screen: it scrolls there.
    m_pages->addTab(new qx::ScrollingPage(buildLookPage()), QStringLiteral("Вид"));

    QHBoxLayout *buttons = okCancel(this, m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TAddNewParamInPositionMonitorForm::Button2Click);
    LoadFormLanguage(this);
    // The captions take the language after it: the window's own title and the script state.
    setWindowTitle(column ? qx::str::pcd_edit_caption.Text() : qx::str::pcd_new_caption.Text());

    // Must follow LoadFormLanguage. For a new column the caption edits' present texts are copied
    // into the values first; otherwise loadValues would write the default captions over the
    // translated ones.
    qx::ColumnDialogValues values = qx::ColumnDialogValuesOf(column);
    if (!column) // a new column's captions in the chosen language
        for (size_t i = 0; i < m_subTexts.size(); ++i)
            values.subTexts[i] = m_subTexts[i]->text();
    loadValues(values);
    // Selects and scrolls to the column's current region, so it is in view when the user opens the
    // regions page.
    if (column)
        N10Click();
    m_pages->setCurrentIndex(0);
    // Called by hand because loadValues sets the script state without a signal, checks the type
    // without a click and fills the operations with signals blocked.
    UpdateButtonState();
    UpdateRegionPage();
    m_name->setFocus();
    // Whole where the screen has room for the look page (the placement makes it smaller on a small one).
    resize(QSize(560, 520).expandedTo(sizeHint()));
}

QWidget *TAddNewParamInPositionMonitorForm::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label1", QStringLiteral("Название значения"), page));
    m_name = edit("Edit1", page);
    layout->addWidget(m_name);

    auto *types = new QGroupBox(QStringLiteral("Тип значения"), page);
    types->setObjectName(QStringLiteral("RadioGroup1"));
    auto *typeLayout = new QGridLayout(types);
    // The button ids are the column type numbers: Values stores checkedId as the type and
    // loadValues looks a button up by it. The order of the captions below is therefore part of the
    // data.
    m_types = new QButtonGroup(this);
    const QString typeNames[] = {QStringLiteral("Ключевые слова"), QStringLiteral("Поисковик"),
                                 QStringLiteral("Числовое значение"), QStringLiteral("Строковое значение")};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(typeNames[i], types);
        radio->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        m_types->addButton(radio, i);
        // Two buttons to a row: number 2 goes to row 1, column 0, and number 3 to row 1, column 1.
        typeLayout->addWidget(radio, i / 2, i % 2);
    }
    layout->addWidget(types);

    auto *form = new QFormLayout;
    m_operations = new QComboBox(page);
    m_operations->setObjectName(QStringLiteral("ComboBox1"));
    form->addRow(label("Label2", QStringLiteral("Операция"), page), m_operations);
    m_valueView = new QComboBox(page);
    m_valueView->setObjectName(QStringLiteral("ComboBox3"));
    // The item's index is what Values stores as valueView, so the items cannot be reordered
    // without changing the meaning of saved columns.
    m_valueView->addItems({QStringLiteral("Только в ветви наименования сайта"),
                           QStringLiteral("Только в ветви поисковых запросов"), QStringLiteral("Отображать везде")});
    m_valueViewLabel = label("Label3", QStringLiteral("Отображать значение в"), page);
    form->addRow(m_valueViewLabel, m_valueView);
    layout->addLayout(form);

    auto *script = new QGroupBox(QStringLiteral("Скрипт"), page);
    script->setObjectName(QStringLiteral("GroupBox1"));
    auto *scriptLayout = new QHBoxLayout(script);
    scriptLayout->addWidget(label("Label4", QStringLiteral("Статус: "), script));
    m_scriptState = label("Label5", QString(), script);
    scriptLayout->addWidget(m_scriptState, 1);
    m_scriptButton = new QPushButton(script);
    m_scriptButton->setObjectName(QStringLiteral("Button3"));
    scriptLayout->addWidget(m_scriptButton);
    layout->addWidget(script);

    const auto check = [page, layout](const char *name, const QString &text) {
        auto *box = new QCheckBox(text, page);
        box->setObjectName(QLatin1String(name));
        layout->addWidget(box);
        return box;
    };
    m_charts = check("CheckBox3", QStringLiteral("По умолчанию активна при построении графика истории"));
    m_skipToday = check("CheckBox2", QStringLiteral("Не выполнять обновление в один и тот же день больше 1 раза"));
    m_hidden = check("CheckBox1", QStringLiteral("Скрытая колонка значения"));
    m_inMonitor = check("CheckBox4", QStringLiteral("По умолчанию активна в обработке Quorvex Monitor"));
    layout->addStretch();

    connect(m_name, &QLineEdit::textChanged, this, &TAddNewParamInPositionMonitorForm::UpdateButtonState);
    // idClicked comes from a click and not from setChecked, so loadValues can check a type without
    // RadioGroup1Click replacing the loaded operation.
    connect(m_types, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(m_operations, &QComboBox::currentIndexChanged, this, &TAddNewParamInPositionMonitorForm::UpdateButtonState);
    connect(m_scriptButton, &QPushButton::clicked, this, &TAddNewParamInPositionMonitorForm::Button3Click);
    return page;
}

QWidget *TAddNewParamInPositionMonitorForm::buildRegionsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout(page);
    // Column 0 holds the name and the check mark of the current region, column 1 the code. The
    // model is the only store of the regions while the dialog is open; Values reads them from it.
    m_regionModel = new QStandardItemModel(0, 2, this);
    m_regionModel->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("Код\\Параметр")});
    m_regions = new QTreeView(page);
    m_regions->setObjectName(QStringLiteral("uList"));
    m_regions->setModel(m_regionModel);
    m_regions->setRootIsDecorated(false);
    m_regions->setUniformRowHeights(true);
    m_regions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_regions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_regions->setContextMenuPolicy(Qt::CustomContextMenu);
    m_regions->header()->resizeSection(0, 300);
    layout->addWidget(m_regions, 1);

    auto *links = new QHBoxLayout;
    const auto link = [page, links](const char *name, const QString &text) {
        auto *l = new qx::ClickLabel(text, page);
        l->setObjectName(QLatin1String(name));
        l->SetHoverColors(true);
        links->addWidget(l);
        return l;
    };
    m_add = link("Label14", QStringLiteral("Добавить"));
    m_delete = link("Label15", QStringLiteral("Удалить"));
    m_change = link("Label17", QStringLiteral("Изменить"));
    m_import = link("Label16", QStringLiteral("Импортировать из:"));
    links->addStretch();
    m_count = label("Label18", QString(), page);
    links->addWidget(m_count);
    layout->addLayout(links);

    // The import menu under its link, and the tree's context menu.
    m_importMenu = new QMenu(this);
    m_importMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // An entry's place in this table is the source number given to N1Click, which passes it on to
    // RegionSourceWord and the import. Reordering the table would import from another source than
    // the caption says.
    const struct {
        const char *name;
        const char16_t *text;
    } sources[] = {{"N11", u"&Яндекс"},    {"Google1", u"&Google (Рус)"}, {"GoogleEng1", u"Google (Engl)"},
                   {"Aport1", u"&Aport"},  {"Yahoo1", u"Yahoo (Рус)"},     {"YahooEngl1", u"Yahoo (Engl)"},
                   {"MSN1", u"MSN (Bing)"}};
    for (int i = 0; i < 7; ++i) {
        QAction *a = m_importMenu->addAction(QString::fromUtf16(sources[i].text));
        a->setObjectName(QLatin1String(sources[i].name));
        a->setProperty("Tag", i);
        connect(a, &QAction::triggered, this, [this, i] { N1Click(i); });
    }
    m_regionMenu = new QMenu(this);
    m_regionMenu->setObjectName(QStringLiteral("PopupMenu2"));
    // The actions are kept in m_regionCommands because UpdateRegionPage looks them up there by
    // these names to enable or disable them.
    const auto item = [this](const char *name, const QString &text, auto handler) {
        QAction *a = m_regionMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return m_regionCommands.Hold(a);
    };
    item("N2", QStringLiteral("&Добавить регион"), [this] { AddModifyRegionData(-1); });
    item("N4", QStringLiteral("&Изменить регион"), [this] { Label17Click(); });
    item("N5", QStringLiteral("&Удалить выделенные регионы"), [this] { Label15Click(); });
    m_regionMenu->addSeparator();
    item("N7", QStringLiteral("&Выделить все"), [this] { N7Click(0); });
    item("N8", QStringLiteral("&Снять выделения"), [this] { N7Click(1); });
    item("N10", QStringLiteral("&Найти выбранный регион"), [this] { N10Click(); });
    m_regionMenu->addSeparator();
    // Left empty here; PopupMenu2Popup fills it when the context menu is first opened.
    m_importCopy = m_regionMenu->addMenu(QStringLiteral("&Импортировать регионы"));
    m_importCopy->setObjectName(QStringLiteral("N9"));

    connect(m_add, &qx::ClickLabel::clicked, this, [this] { AddModifyRegionData(-1); });
    connect(m_change, &qx::ClickLabel::clicked, this, &TAddNewParamInPositionMonitorForm::Label17Click);
    connect(m_delete, &qx::ClickLabel::clicked, this, &TAddNewParamInPositionMonitorForm::Label15Click);
    // The point (0, height) is the link's lower left corner, so the menu drops down directly under
    // it.
    connect(m_import, &qx::ClickLabel::clicked, this,
            [this] { m_importMenu->popup(m_import->mapToGlobal(QPoint(0, m_import->height()))); });
    connect(m_regions, &QTreeView::doubleClicked, this, [this] { Label17Click(); });
    // The states are refreshed before the menu is shown. The position arrives in the viewport's
    // coordinates, so the viewport has to map it to the screen.
    connect(m_regions, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu2Popup();
        m_regionMenu->popup(m_regions->viewport()->mapToGlobal(at));
    });
    // Has to come after setModel, which gives the view the selection model connected here.
    connect(m_regions->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TAddNewParamInPositionMonitorForm::UpdateRegionPage);
    // A tick set by the user makes that row the single checked one, and a tick taken away leaves
    // none. While m_filling is set the handler does nothing: regionChecked changes fonts and check
    // marks itself, which sends this same signal and would call it again from within.
    connect(m_regionModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *changed) {
        if (!m_filling && changed->column() == 0 && changed->checkState() == Qt::Checked)
            regionChecked(changed->row());
        else if (!m_filling && changed->column() == 0)
            regionChecked(-1);
    });
    return page;
}

// The font number indexes several parallel tables: the panel names, m_fontPanels, m_fonts and
// kFontCaption. A new font needs an entry in each of them and a higher bound in the loops that run
// to 10.
QPushButton *TAddNewParamInPositionMonitorForm::fontPanel(int font, QWidget *parent)
{
    auto *panel = new QPushButton(parent);
    panel->setObjectName(QLatin1String(qx::kColumnFontPanels[size_t(font)]));
    panel->setFlat(true);
    panel->setMinimumHeight(26);
    m_fontPanels[size_t(font)] = panel;
    connect(panel, &QPushButton::clicked, this, [this, font] {
        // The picker writes straight into m_fonts, where Values will read it; only this one sample
        // needs a redraw.
        if (pickFont(this, m_fonts[size_t(font)]))
            showFont(font);
    });
    return panel;
}

QPushButton *TAddNewParamInPositionMonitorForm::colorPanel(const char *name, QWidget *parent)
{
    auto *panel = new QPushButton(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    connect(panel, &QPushButton::clicked, this, [this, panel] {
        // The colour is chosen at click time by comparing panels. While this function runs,
        // m_background_panel has not yet been given the new button, so the choice could not be
        // made here in advance. A panel that is not the background one edits the split line's
        // colour.
        TColor &color = panel == m_background_panel ? m_background : m_splitLine;
        if (pickColor(this, color))
            showColor(panel, color);
    });
    return panel;
}

QWidget *TAddNewParamInPositionMonitorForm::buildLookPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout(page);

    auto *head = new QGroupBox(QStringLiteral("Колонка показателя"), page);
    head->setObjectName(QStringLiteral("GroupBox2"));
    auto *headForm = new QFormLayout(head);
    headForm->addRow(label("Label6", QStringLiteral("Шрифт названия"), head), fontPanel(0, head));
    m_background_panel = colorPanel("Panel4", head);
    headForm->addRow(label("Label7", QStringLiteral("Цвет фона"), head), m_background_panel);
    m_border = new QComboBox(head);
    m_border->setObjectName(QStringLiteral("ComboBox2"));
    m_border->addItems({QStringLiteral("Не отображать"), QStringLiteral("Отображать слева"),
                        QStringLiteral("Отображать справа")});
    headForm->addRow(label("Label8", QStringLiteral("Линии окантовки колонки"), head), m_border);
    m_split_panel = colorPanel("Panel9", head);
    headForm->addRow(label("Label9", QStringLiteral("Цвет разделителя наименований"), head), m_split_panel);
    layout->addWidget(head);

    auto *values = new QGroupBox(QStringLiteral("Показатель значений"), page);
    values->setObjectName(QStringLiteral("GroupBox3"));
    auto *valueForm = new QGridLayout(values);
    int row = 0;
    // Adds one label and control as the next grid row. With a group given, both are also listed in
    // it, so that UpdateButtonState can enable or disable them together.
    const auto add = [&](const char *labelName, const QString &text, QWidget *control, QList<QWidget *> *group) {
        QLabel *l = label(labelName, text, values);
        valueForm->addWidget(l, row, 0);
        valueForm->addWidget(control, row, 1);
        ++row;
        if (group)
            *group << l << control;
    };
    // The caption edits are made before the rows because the rows use them in between the font
    // panels. Their default texts are what a new column starts with, unless the form language
    // replaces them.
    const qx::ColumnDialogValues defaults;
    for (size_t i = 0; i < m_subTexts.size(); ++i) {
        m_subTexts[i] = edit(qx::kColumnSubTextEdits[i], page);
        m_subTexts[i]->setText(defaults.subTexts[i]);
    }
    add("Label10", QStringLiteral("Шрифт значения"), fontPanel(1, values), nullptr);
    add("Label11", QStringLiteral("Подпись значения"), m_subTexts[0], nullptr);
    // The font numbers follow the stored order and not the rows: the positive difference is font 3
    // and the negative one font 2, and likewise 6 and 5 for the page.
    add("Label12", QStringLiteral("Шрифт положительного отклонения"), fontPanel(3, values), &m_differenceLooks);
    add("Label13", QStringLiteral("Шрифт отрицательного отклонения"), fontPanel(2, values), &m_differenceLooks);
    add("Label19", QStringLiteral("Шрифт страницы"), fontPanel(4, values), &m_pageLooks);
    add("Label20", QStringLiteral("Подпись страницы"), m_subTexts[1], &m_pageLooks);
    add("Label21", QStringLiteral("Шрифт положительного отклонения страницы"), fontPanel(6, values), &m_pageLooks);
    add("Label22", QStringLiteral("Шрифт отрицательного отклонения страницы"), fontPanel(5, values), &m_pageLooks);
    add("Label23", QStringLiteral("Шрифт даты"), fontPanel(7, values), &m_pageLooks);
    add("Label24", QStringLiteral("Подпись даты"), m_subTexts[2], &m_pageLooks);
    add("Label25", QStringLiteral("Шрифт региона"), fontPanel(8, values), &m_pageLooks);
    add("Label26", QStringLiteral("Подпись региона"), m_subTexts[3], &m_pageLooks);
    m_offset = edit("Edit6", values);
    add("Label27", QStringLiteral("Отступ отклонения вниз от верха показателя"), m_offset, &m_pageLooks);
    layout->addWidget(values);

    auto *split = new QGroupBox(QStringLiteral("Разделитель подписей"), page);
    split->setObjectName(QStringLiteral("GroupBox4"));
    auto *splitForm = new QFormLayout(split);
    QLabel *l1 = label("Label28", QStringLiteral("Шрифт разделителя"), split);
    QLabel *l2 = label("Label29", QStringLiteral("Текст разделителя"), split);
    splitForm->addRow(l1, fontPanel(9, split));
    // This edit was created on the page with the other captions but belongs in the separator's own
    // box.
    m_subTexts[4]->setParent(split);
    splitForm->addRow(l2, m_subTexts[4]);
    // These rows are not built by the add helper, so they join the group by hand and are switched
    // together with the other page looks.
    m_pageLooks << l1 << l2 << m_fontPanels[9] << m_subTexts[4];
    layout->addWidget(split);
    layout->addStretch();

    // The font samples show these captions, so each change must reach UpdateButtonState, which
    // redraws them. Connected only now, after the default texts were set, so that filling them
    // does not run it on a half-built page.
    for (QLineEdit *e : m_subTexts)
        connect(e, &QLineEdit::textChanged, this, &TAddNewParamInPositionMonitorForm::UpdateButtonState);
    connect(m_offset, &QLineEdit::textChanged, this, &TAddNewParamInPositionMonitorForm::UpdateButtonState);
    return page;
}

// Draws one sample with its font and text colour on the column's background. All pages must be
// built first, since it reads the name and caption edits as well as the panel.
void TAddNewParamInPositionMonitorForm::showFont(int font)
{
    QPushButton *panel = m_fontPanels[size_t(font)];
    const qx::PositionFont &f = m_fonts[size_t(font)];
    panel->setFont(qFontOf(f));
    panel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; }")
                             .arg(qx::TColorToQColor(int32_t(f.color)).name(),
                                  qx::TColorToQColor(int32_t(m_background)).name()));
    // Picks the sample's text: -2 is the column name, -1 no text, 0 to 3 a caption edit and 4 the
    // separator. Font 7, for example, maps to 2, the date's caption. The separator is not trimmed,
    // since its spaces belong to it, and an empty one shows as a backslash between two spaces.
    const int caption = kFontCaption[font];
    QString text;
    if (caption == -2)
        text = m_name->text().trimmed();
    else if (caption == 4)
        text = m_subTexts[4]->text().isEmpty() ? QStringLiteral(" \\ ") : m_subTexts[4]->text();
    else if (caption >= 0)
        text = m_subTexts[size_t(caption)]->text().trimmed();
    panel->setText(text.isEmpty() ? QStringLiteral("Test") : text);
}

void TAddNewParamInPositionMonitorForm::showColor(QPushButton *panel, TColor color)
{
    panel->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; }").arg(qx::TColorToQColor(int32_t(color)).name()));
    // The style sheet holds only the converted colour, so the original TColor number is kept on
    // the panel as a property.
    panel->setProperty("storedColor", uint(color));
    // Each of the ten samples is drawn on the background colour, so a new background means
    // redrawing them all. The split line's colour appears on its own panel only.
    if (panel == m_background_panel)
        for (int i = 0; i < 10; ++i)
            showFont(i);
}

// Types other than the three below have no operations: the list stays empty, its index is -1 and
// Values reports operation 0.
void TAddNewParamInPositionMonitorForm::fillOperations(int type)
{
    // Clearing and refilling would send currentIndexChanged and run UpdateButtonState on a
    // half-filled list, so the signals are held back. The caller has to call it afterwards.
    const QSignalBlocker block(m_operations);
    m_operations->clear();
    const TProgramStringTable *table = type == qx::pctEngine   ? &qx::str::sColumnEnginesAction
                                       : type == qx::pctNumber ? &qx::str::sColumnDataAction
                                       : type == qx::pctText   ? &qx::str::sColumnDataStringAction
                                                               : nullptr;
    if (table)
        for (int i = 0; i < table->Count(); ++i)
            m_operations->addItem((*table)[i]);
}

// Puts the values into the widgets. Region rows are appended and not replaced, so a second call
// would double them.
void TAddNewParamInPositionMonitorForm::loadValues(const qx::ColumnDialogValues &v)
{
    m_filling = true;
    m_name->setText(v.name);
    m_script = v.script;
    m_scriptSet = v.scriptSet;
    // The type must be 0 to 3; for another id button() returns null.
    m_types->button(v.type)->setChecked(true);
    // Remembered so that a later click on the type already chosen does not refill the operations
    // and lose the chosen one.
    m_lastType = v.type;
    fillOperations(v.type);
    // A stored operation beyond the list falls back to the last one: 9 in a list of 4 becomes 3.
    // An empty list gets -1, Qt's index for no choice.
    m_operations->setCurrentIndex(m_operations->count() ? std::min(v.operation, m_operations->count() - 1) : -1);
    m_valueView->setCurrentIndex(v.valueView);
    m_inMonitor->setChecked(v.inMonitor);
    m_charts->setChecked(v.drawInCharts);
    m_skipToday->setChecked(v.skipToday);
    m_hidden->setChecked(v.hidden);
    // Rows with a blank name are dropped. If several are marked as checked, the last one wins,
    // because each checked row clears the ones before it.
    for (const qx::ColumnRegionRow &r : v.regions)
        if (!r.name.trimmed().isEmpty())
            addRegionRow(r.name, r.code, r.checked);
    m_fonts = v.fonts;
    m_background = v.background;
    m_splitLine = v.splitLine;
    m_border->setCurrentIndex(std::clamp(v.border, 0, 2));
    for (size_t i = 0; i < m_subTexts.size(); ++i)
        m_subTexts[i]->setText(v.subTexts[i]);
    m_offset->setText(v.offset);
    // Comes after the fonts and captions, because showing the background redraws the ten samples
    // from them.
    showColor(m_background_panel, m_background);
    showColor(m_split_panel, m_splitLine);
    m_filling = false;
}

// Reads the widgets as they stand, without trimming or checking; Button2Click trims the name
// itself.
qx::ColumnDialogValues TAddNewParamInPositionMonitorForm::Values() const
{
    qx::ColumnDialogValues v;
    v.name = m_name->text();
    // Without a checked button checkedId is -1, and an empty operation list gives -1 too; both are
    // stored as 0.
    v.type = std::max(0, m_types->checkedId());
    v.operation = std::max(0, m_operations->currentIndex());
    v.valueView = m_valueView->currentIndex();
    v.script = m_script;
    v.scriptSet = m_scriptSet;
    v.inMonitor = m_inMonitor->isChecked();
    v.drawInCharts = m_charts->isChecked();
    v.skipToday = m_skipToday->isChecked();
    v.hidden = m_hidden->isChecked();
    for (int r = 0; r < m_regionModel->rowCount(); ++r)
        v.regions.push_back({m_regionModel->item(r, 0)->text(), m_regionModel->item(r, 1)->text(),
                             m_regionModel->item(r, 0)->checkState() == Qt::Checked});
    v.fonts = m_fonts;
    v.background = m_background;
    v.splitLine = m_splitLine;
    v.border = m_border->currentIndex();
    for (size_t i = 0; i < m_subTexts.size(); ++i)
        v.subTexts[i] = m_subTexts[i]->text();
    v.offset = m_offset->text();
    return v;
}

void TAddNewParamInPositionMonitorForm::RadioGroup1Click()
{
    const int type = m_types->checkedId();
    // Clicking the type that is already set keeps the chosen operation; only a real change refills
    // the list.
    if (type != m_lastType) {
        m_lastType = type;
        fillOperations(type);
        // A newly chosen type starts on its second operation when it has one. With a single
        // operation the list stays on the first, and with none it stays empty.
        if (m_operations->count() > 1)
            m_operations->setCurrentIndex(1);
    }
    UpdateButtonState();
}

// Brings the controls in line with the present input. ColumnDialogControls makes the decisions and
// this method only applies them, so a new rule belongs there. It runs on each change of the name,
// type, operation, captions or offset.
void TAddNewParamInPositionMonitorForm::UpdateButtonState()
{
    const int type = std::max(0, m_types->checkedId());
    const qx::ColumnControls c = qx::ColumnDialogControls(type, std::max(0, m_operations->currentIndex()),
                                                          m_name->text(), m_scriptSet, m_offset->text());
    m_ok->setEnabled(c.ok);
    m_operations->setEnabled(c.operations);
    m_scriptButton->setEnabled(c.scriptButton);
    m_inMonitor->setEnabled(c.inMonitor);
    m_charts->setEnabled(c.drawInCharts);
    m_skipToday->setEnabled(c.skipToday);
    m_valueView->setVisible(c.valueView);
    m_valueViewLabel->setVisible(c.valueView);
    // 1 is the place of the regions page in the tab order set by the constructor. Hiding the tab
    // keeps its rows, so switching the type back shows them again.
    m_pages->setTabVisible(1, c.regionsPage);
    for (QWidget *w : m_differenceLooks)
        w->setEnabled(c.differenceFonts);
    for (QWidget *w : m_pageLooks)
        w->setEnabled(c.pageLooks);
    m_scriptState->setText(m_scriptSet ? qx::str::pcd_script_set.Text() : qx::str::pcd_script_unset.Text());
    m_scriptState->setStyleSheet(m_scriptSet ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
    m_scriptButton->setText(m_scriptSet ? qx::str::pcd_change_script.Text() : qx::str::pcd_set_script.Text());
    // The samples show the name and the captions, either of which may have just changed.
    for (int i = 0; i < 10; ++i)
        showFont(i);
}

void TAddNewParamInPositionMonitorForm::Button3Click()
{
    const int type = m_types->checkedId();
    QString templateFile;
    // Search engine columns start from one template and number and text columns share another. The
    // keywords type has none, so its file name stays empty.
    if (type == qx::pctEngine)
        templateFile = qx::DataPath(QString::fromLatin1(qx::kTemplatePositionEngineScript));
    else if (type == qx::pctNumber || type == qx::pctText)
        templateFile = qx::DataPath(QString::fromLatin1(qx::kTemplateSiteParamScript));
    // A template that is not on disk is dropped, and a new script then starts with no template.
    if (!m_scriptSet && !QFileInfo::exists(templateFile))
        templateFile.clear();
    const QString source = m_scriptSet ? m_script : QString();
    QString result;
    const bool compiled = pickers().script ? pickers().script(this, source, templateFile, result)
                                           : qx::EditScriptInRedactor(this, source, templateFile, result);
    // If the editor returns false, the earlier script and its state stay as they were.
    if (compiled) {
        m_script = result;
        m_scriptSet = true;
    }
    UpdateButtonState();
}

// --- regions -----------------------------------------------------------------------------------------

void TAddNewParamInPositionMonitorForm::addRegionRow(const QString &name, const QString &code, bool checked)
{
    // The earlier value is restored at the end instead of plain false, because loadValues calls
    // this with the flag already set and still needs it afterwards.
    const bool filling = m_filling;
    m_filling = true;
    auto *nameItem = new QStandardItem(name);
    nameItem->setCheckable(true);
    nameItem->setCheckState(Qt::Unchecked);
    m_regionModel->appendRow({nameItem, new QStandardItem(code)});
    m_filling = filling;
    // The row is added unchecked and then checked through regionChecked, which takes the mark from
    // the row that had it.
    if (checked)
        regionChecked(m_regionModel->rowCount() - 1);
}

// One row at most is checked (the column's current region); it shows bold and blue.
void TAddNewParamInPositionMonitorForm::regionChecked(int row)
{
    // Passing -1 matches no row and so clears the mark everywhere. With row 1 checked and a call
    // for row 2, row 1 turns plain and unchecked, and row 2 bold, blue and checked.
    const bool filling = m_filling;
    m_filling = true;
    for (int r = 0; r < m_regionModel->rowCount(); ++r) {
        const bool on = r == row;
        for (int c = 0; c < 2; ++c) {
            QStandardItem *item = m_regionModel->item(r, c);
            QFont font = item->font();
            // The bold font doubles as a note that the row is already styled, so rows whose state
            // does not change are left alone and send no needless signals.
            if (font.bold() != on) {
                font.setBold(on);
                item->setFont(font);
                item->setForeground(on ? QBrush(Qt::blue) : QBrush());
            }
        }
        QStandardItem *first = m_regionModel->item(r, 0);
        if ((first->checkState() == Qt::Checked) != on)
            first->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = filling;
}

// Appends one region unchecked and makes it the current row. A blank name is skipped but still
// answers true, so an import goes on with the next one. Equal names are not looked for, so
// importing twice adds the rows twice.
bool TAddNewParamInPositionMonitorForm::OnGetRegionYandex(const QString &name, const QString &code)
{
    if (name.trimmed().isEmpty())
        return true;
    addRegionRow(name, code, false);
    const QModelIndex last = m_regionModel->index(m_regionModel->rowCount() - 1, 0);
    m_regions->setCurrentIndex(last);
    return true;
}

void TAddNewParamInPositionMonitorForm::AddModifyRegionData(int row)
{
    // A row outside the list, such as the -1 sent by the add commands, means a new region.
    const bool editing = row >= 0 && row < m_regionModel->rowCount();
    TAddModifyRegionItemForm form(this, editing ? m_regionModel->item(row, 0)->text() : QString(),
                                  editing ? m_regionModel->item(row, 1)->text() : QString());
    qx::RunPositionMonitorDialog(&form);
    // The dialog is judged by its Tag and not by the run's result: only its OK handler sets 1.
    if (form.Tag == 1) {
        if (editing) {
            m_regionModel->item(row, 0)->setText(form.Edit1()->text().trimmed());
            m_regionModel->item(row, 1)->setText(form.Edit2()->text());
        } else {
            OnGetRegionYandex(form.Edit1()->text(), form.Edit2()->text());
            m_regions->scrollTo(m_regions->currentIndex());
        }
    }
    UpdateRegionPage();
}

void TAddNewParamInPositionMonitorForm::Label17Click()
{
    // Works on the focused row, not on the selection. A double click and the menu come here too,
    // so there may be no focus at all, and then a message is shown.
    const QModelIndex focused = m_regions->currentIndex();
    if (!focused.isValid()) {
        qx::AskPositionMonitor(this, qx::str::pcd_no_region, TDefaultMessageBox::mOK);
        return;
    }
    AddModifyRegionData(focused.row());
}

void TAddNewParamInPositionMonitorForm::Label15Click()
{
    QList<int> rows;
    for (const QModelIndex &i : m_regions->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return;
    if (qx::AskPositionMonitor(this, formatted(qx::str::pcd_ask_delete_regions, int(rows.size())),
                               TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return;
    // Rows are removed from the bottom up. Deleting 1 before 3 would move the old row 3 to place
    // 2, and the wrong region would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        m_regionModel->removeRow(r);
    UpdateRegionPage();
}

void TAddNewParamInPositionMonitorForm::N7Click(int tag)
{
    if (tag == 0) {
        m_regions->selectAll();
    } else {
        m_regions->clearSelection();
        // clearSelection leaves the current row as it was. It is reset too, so that Label17Click
        // no longer finds a focused region; NoUpdate moves the focus without selecting anything.
        m_regions->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    UpdateRegionPage();
}

// Goes to the first checked row, which is the only one, as regionChecked keeps at most one.
// Without a checked row nothing changes.
void TAddNewParamInPositionMonitorForm::N10Click()
{
    for (int r = 0; r < m_regionModel->rowCount(); ++r)
        if (m_regionModel->item(r, 0)->checkState() == Qt::Checked) {
            const QModelIndex at = m_regionModel->index(r, 0);
            m_regions->setCurrentIndex(at);
            // The entire row is selected because UpdateRegionPage counts selectedRows, which lists
            // only rows selected in all their columns.
            m_regions->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_regions->scrollTo(at);
            return;
        }
}

// Sets the links, the menu commands and the row count from the selection. Deleting needs at least
// one selected row and changing exactly one. The code that adds or removes rows calls it at the
// end, as the count does not follow the model by itself.
void TAddNewParamInPositionMonitorForm::UpdateRegionPage()
{
    const int selected = int(m_regions->selectionModel()->selectedRows().size());
    const int rows = m_regionModel->rowCount();
    m_delete->setEnabled(selected > 0);
    m_change->setEnabled(selected == 1);
    const auto set = [this](const char *name, bool on) {
        if (QAction *a = m_regionCommands.Action(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("N5", selected > 0);
    set("N4", selected == 1);
    set("N7", rows > 0);
    set("N10", rows > 0);
    set("N8", selected > 0);
    m_count->setText(formatted(qx::str::pcd_region_count, rows));
}

void TAddNewParamInPositionMonitorForm::PopupMenu2Popup()
{
    UpdateRegionPage();
    // The submenu is filled once, on the first opening. By then the constructor has loaded the
    // form language, so the copied captions are the translated ones.
    if (!m_importCopy->actions().isEmpty())
        return;
    int index = 0;
    for (QAction *source : m_importMenu->actions()) {
        QAction *copy = m_importCopy->addAction(source->text());
        copy->setObjectName(QStringLiteral("u_engine_") + QString::number(index++));
        copy->setProperty("Tag", source->property("Tag"));
        // A copy only triggers its original, so both menus run the same import with the same
        // source number.
        connect(copy, &QAction::triggered, source, &QAction::trigger);
    }
}

void TAddNewParamInPositionMonitorForm::N1Click(int source)
{
    // The seven entries of the import menu are numbered 0 to 6; any other number is ignored.
    if (source < 0 || source > 6)
        return;
    if (qx::AskPositionMonitor(this, formatted(qx::str::fce_ask_import, qx::RegionSourceWord(source)),
                               TDefaultMessageBox::mYesNo) != TDefaultMessageBox::mrYes)
        return;
    const std::vector<std::pair<QString, QString>> found = qx::ImportRegionsUnderWaitWindow(this, source);
    // Each added region moves the current row, so painting is held back until all are in. It must
    // be switched on again below, or the list would stay frozen.
    m_regions->setUpdatesEnabled(false);
    for (const auto &[name, code] : found)
        OnGetRegionYandex(name, code);
    m_regions->setUpdatesEnabled(true);
    UpdateRegionPage();
}

// --- OK ----------------------------------------------------------------------------------------------

bool TAddNewParamInPositionMonitorForm::CheckForModifyElementType()
{
    // Returns false when the user declines the change, and OK then stops with the dialog open. It
    // needs an existing column and must run before the new values are assigned, since it compares
    // the column's old type and operation with the chosen ones.
    const qx::ColumnDialogValues v = Values();
    if (!qx::ColumnChangeAsks(m_column->ColumnType, qx::ColumnOperation(*m_column), v.type, v.operation))
        return true;
    if (qx::AskPositionMonitor(this, qx::str::pcd_ask_type_change, TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return false;
    if (m_sites) {
        // Deleting the history comes before the save. Sites where it failed are listed in a
        // message, but the answer is still true and the save goes on.
        const QStringList failures = m_sites->DeleteHistory(m_column->ColumnId());
        if (!failures.isEmpty())
            qx::AskPositionMonitor(this, formatted(qx::str::pcd_history_failed, failures.join(QStringLiteral("\r\n"))),
                                   TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
    }
    return true;
}

void TAddNewParamInPositionMonitorForm::Button2Click()
{
    // The state is worked out afresh, so OK is judged by the present input and not by the last
    // signal.
    UpdateButtonState();
    if (!m_ok->isEnabled() || !m_columns)
        return;
    qx::BusyCursor busy;
    const qx::ColumnDialogValues v = Values();
    const QString name = v.name.trimmed();
    // The column's own index is left out of the name search, so saving under an unchanged name is
    // not taken for a duplicate. A new column has none and passes -1.
    const int32_t own = m_column ? m_column->Index : -1;
    if (m_columns->GetColumn(name, own)) {
        // The first page is opened so that the name to be changed is in view and has the focus
        // when the message closes.
        m_pages->setCurrentIndex(0);
        m_name->setFocus();
        qx::AskPositionMonitor(this, formatted(qx::str::pcd_name_exists, name), TDefaultMessageBox::mOK);
        return;
    }
    TPositionColumnListElement *column = m_column;
    if (column && !CheckForModifyElementType())
        return;
    if (!column) {
        column = m_columns->AddColumn(name, true);
        if (!column)
            return;
        // A new column goes after the others.
        int32_t last = -1;
        // With positions 0, 1 and 4 in use the new column gets 5. If there are no others, last
        // stays -1 and it gets 0. The new column is skipped because AddColumn has already put it
        // in the list.
        for (int32_t i = 0; i < m_columns->GetCount(); ++i)
            if (m_columns->GetColumn(i) != column)
                last = std::max(last, m_columns->GetColumn(i)->Position);
        column->Position = last + 1;
        // Kept so that a second OK after a failed save goes on with this column instead of adding
        // another, and so that the name check leaves it out.
        m_column = column;
    }
    QString error;
    bool saved = qx::AssignColumnValues(*column, v, &error);
    // Both flags are set without comparing old and new values.
    column->Modified = column->RegionsModified = true;
    // A script is marked as modified whenever there is one; a column with an empty script keeps
    // the flag it has.
    if (column->ScriptModified || !column->Script.isEmpty())
        column->ScriptModified = true;
    QString saveError;
    // The column is saved even if assigning some value failed. If saving fails as well, its error
    // replaces the earlier one in the message.
    if (!column->SaveElement(&saveError)) {
        saved = false;
        error = saveError;
    }
    // After either failure the dialog stays open with the input intact, so the user can correct it
    // and press OK again.
    if (!saved) {
        qx::AskPositionMonitor(this, qx::Format(qx::str::pcd_save_failed.Text(), {qx::FormatArg::fromStr(name), qx::FormatArg::fromStr(error)}), TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
        return;
    }
    accept();
}
