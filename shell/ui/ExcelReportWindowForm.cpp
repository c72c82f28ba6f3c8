/*
 * Collects the settings for an Excel report: which parameters to include, dates, sorting, colours
 * and the target file. The constructor builds the controls, installs replaceable hooks for the
 * file, question and colour dialogs, then loads the saved options; the caller adds the parameters
 * with AddParam. OK runs okClicked, which settles the file name before accepting. Closing by
 * either button passes through done, which saves options and placement; the results are read from
 * Options, CheckedObjects and FFileName.
 */
#include "ExcelReportWindowForm.h"

#include "foundation/ini/IniFile.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/reports/ReportStrings.h"
#include "shell/ui/ClickLabel.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox *checkBox(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QDateEdit *datePicker(const char *name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

// An empty `iniFile` selects the standard options file; the same path serves both LoadParams and
// SaveParams.
TExcelReportWindowForm::TExcelReportWindowForm(QWidget *parent, const QString &iniFile)
    : QDialog(parent), m_iniFile(iniFile.isEmpty() ? qx::ExcelReportOptionsFile() : iniFile)
{
    setObjectName(QStringLiteral("TExcelReportWindowForm"));
    setWindowTitle(QStringLiteral("Создание отчета в MS Excel"));

    auto *params = new QGroupBox(QStringLiteral("Параметры"), this);
    params->setObjectName(QStringLiteral("GroupBox1"));
    m_list = new QListWidget(params);
    m_list->setObjectName(QStringLiteral("pList"));
    (new QVBoxLayout(params))->addWidget(m_list);

    m_deviations = checkBox("CheckBox1", QStringLiteral("&Отображать отклонения значений в отчете"), this);
    m_notes = checkBox("CheckBox2", QStringLiteral("&Вставлять примечания для ячеек с изменением"), this);
    m_open = checkBox("CheckBox3", QStringLiteral("&Открыть файл отчета по окончании"), this);
    m_useDates = checkBox("CheckBox4", QStringLiteral("&Использовать интервал дат анализа"), this);
    m_fromBox = checkBox("df1Checked", QStringLiteral("С"), this);
    m_toBox = checkBox("df2Checked", QStringLiteral("по"), this);
    m_from = datePicker("df1", this);
    m_to = datePicker("df2", this);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_fromBox);
    dates->addWidget(m_from);
    dates->addWidget(m_toBox);
    dates->addWidget(m_to);

    auto *orderBox = new QGroupBox(QStringLiteral("Сортировка дат отчета"), this);
    orderBox->setObjectName(QStringLiteral("GroupBox2"));
    m_order = new QComboBox(orderBox);
    m_order->setObjectName(QStringLiteral("ComboBox1"));
    // The item order is part of the stored format: Options and setControls use the index as
    // sortType, 0 for newest first and 1 for oldest first.
    m_order->addItems({QStringLiteral("По убыванию"), QStringLiteral("По возрастанию")});
    (new QVBoxLayout(orderBox))->addWidget(m_order);

    auto *colours = new QGroupBox(QStringLiteral("Цвета значений"), this);
    colours->setObjectName(QStringLiteral("GroupBox3"));
    // These labels are both button and storage: the text colour each one shows is the chosen
    // colour, read back by ValueColor, UpColor and DownColor.
    m_valueColor = new qx::ClickLabel(QStringLiteral("Цвет значения"), colours);
    m_valueColor->setObjectName(QStringLiteral("Label3"));
    m_upColor = new qx::ClickLabel(QStringLiteral("Цвет положительного отклонения"), colours);
    m_upColor->setObjectName(QStringLiteral("Label4"));
    m_downColor = new qx::ClickLabel(QStringLiteral("Цвет отрицательного отклонения"), colours);
    m_downColor->setObjectName(QStringLiteral("Label5"));
    auto *colourLayout = new QVBoxLayout(colours);
    for (qx::ClickLabel *label : {m_valueColor, m_upColor, m_downColor}) {
        colourLayout->addWidget(label);
        connect(label, &qx::ClickLabel::clicked, this, [this, label] { chooseColor(label); });
    }

    m_remember = checkBox("CheckBox5", QStringLiteral("&Запомнить по умолчанию"), this);
    m_cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_remember);
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, m_ok, m_cancel));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(params, 1);
    layout->addWidget(m_deviations);
    layout->addWidget(m_notes);
    layout->addWidget(m_open);
    layout->addWidget(m_useDates);
    layout->addLayout(dates);
    layout->addWidget(orderBox);
    layout->addWidget(colours);
    layout->addLayout(buttons);

    connect(m_useDates, &QCheckBox::toggled, this, &TExcelReportWindowForm::UpdateEnabled);
    connect(m_list, &QListWidget::itemChanged, this, &TExcelReportWindowForm::UpdateEnabled);
    // A click on a line's text toggles its mark too; a click on the mark itself toggles it once.
    connect(m_list, &QListWidget::itemPressed, this, [this](QListWidgetItem *item) { m_pressedState = item->checkState(); });
    // Qt flips the mark before itemClicked when the mark itself is hit, so comparing with the
    // state at the press tells the two cases apart. Unchecked at the press and still unchecked
    // here means the text was clicked, and the line is toggled; already checked here means Qt has
    // done it, and a second toggle would undo it.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item->checkState() == m_pressedState)
            item->setCheckState(m_pressedState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(m_ok, &QPushButton::clicked, this, &TExcelReportWindowForm::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Qt's own overwrite question is switched off because okClicked asks it, after the extension
    // has been settled; otherwise the user could be asked twice, or about the wrong name.
    m_chooseFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, qx::str::rep_file_title, suggested,
                                            QStringLiteral("Microsoft Excel (*.xlsx)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_ask = [this](const QString &text) {
        TDefaultMessageBox box(this);
        box.SetText(text);
        box.setbutton(TDefaultMessageBox::mOKCancel);
        box.setsound(TDefaultMessageBox::mQuestion);
        return box.Execute() == TDefaultMessageBox::mrOk;
    };
    // A cancelled colour dialog returns an invalid colour, passed on as nullopt so that the label
    // keeps its colour.
    m_chooseColor = [this](int32_t current) -> std::optional<int32_t> {
        const QColor c = QColorDialog::getColor(qx::TColorToQColor(current), this);
        if (!c.isValid())
            return std::nullopt;
        return qx::QColorToTColor(c);
    };

    // The order matters: the language is applied to the finished controls, and the saved options
    // are loaded last so that they override the default sort order.
    LoadFormLanguage(this);
    m_order->setCurrentIndex(0);
    LoadParams();
    // Needed even after loading: `toggled` fires only on a change, so a saved "no dates" leaves
    // the box as it was created and sends no signal, and the date fields would stay enabled. It
    // also disables OK while the list is empty.
    UpdateEnabled();
}

TExcelReportWindowForm::~TExcelReportWindowForm() = default;

// Giving the list as parent inserts the item at once and makes the list its owner. `object` is the
// caller's own value, handed back unchanged by CheckedObjects when the line is marked.
void TExcelReportWindowForm::AddParam(const QString &caption, const QVariant &object, bool checked)
{
    auto *item = new QListWidgetItem(caption, m_list);
    item->setData(Qt::UserRole, object);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    UpdateEnabled();
}

// Returns the values in list order, not in the order they were marked. An empty result is what
// keeps OK disabled.
QVariantList TExcelReportWindowForm::CheckedObjects() const
{
    QVariantList objects;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            objects << m_list->item(i)->data(Qt::UserRole);
    }
    return objects;
}

int32_t TExcelReportWindowForm::ValueColor() const { return m_valueColor->TextColor(); }
int32_t TExcelReportWindowForm::UpColor() const { return m_upColor->TextColor(); }
int32_t TExcelReportWindowForm::DownColor() const { return m_downColor->TextColor(); }

// Reads the controls as they stand, so the dates are filled in even when their boxes are unchecked
// or disabled. Users of the result must look at useDates, fromChecked and toChecked before using a
// date.
qx::ExcelReportOptions TExcelReportWindowForm::Options() const
{
    qx::ExcelReportOptions o;
    o.rememberAsDefault = m_remember->isChecked();
    o.showDeviations = m_deviations->isChecked();
    o.insertNotes = m_notes->isChecked();
    o.useDates = m_useDates->isChecked();
    o.fromChecked = m_fromBox->isChecked();
    o.fromDate = m_from->date();
    o.toChecked = m_toBox->isChecked();
    o.toDate = m_to->date();
    o.openOnComplete = m_open->isChecked();
    o.valueColor = ValueColor();
    o.upColor = UpColor();
    o.downColor = DownColor();
    // A combo box without a selection has index -1, which becomes 0 here.
    o.sortType = m_order->currentIndex() == 1 ? 1 : 0;
    return o;
}

// The counterpart of Options: an option added to one must be added to the other, or it is lost
// between saving and loading.
void TExcelReportWindowForm::setControls(const qx::ExcelReportOptions &o)
{
    m_remember->setChecked(o.rememberAsDefault);
    m_deviations->setChecked(o.showDeviations);
    m_notes->setChecked(o.insertNotes);
    m_useDates->setChecked(o.useDates);
    m_fromBox->setChecked(o.fromChecked);
    m_from->setDate(o.fromDate);
    m_toBox->setChecked(o.toChecked);
    m_to->setDate(o.toDate);
    m_open->setChecked(o.openOnComplete);
    m_valueColor->SetTextColor(o.valueColor);
    m_upColor->SetTextColor(o.upColor);
    m_downColor->SetTextColor(o.downColor);
    m_order->setCurrentIndex(o.sortType);
}

// Brings the dependent controls in line with the marks. The date pickers follow only the common
// date box, not their own "from" and "to" boxes, and OK needs at least one marked parameter.
void TExcelReportWindowForm::UpdateEnabled()
{
    const bool dates = m_useDates->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_fromBox, m_toBox, m_from, m_to})
        w->setEnabled(dates);
    m_ok->setEnabled(!CheckedObjects().isEmpty());
}

void TExcelReportWindowForm::chooseColor(qx::ClickLabel *label)
{
    if (const std::optional<int32_t> c = m_chooseColor(label->TextColor()))
        label->SetTextColor(*c);
}

// Each early return leaves the dialog open with its settings intact, so cancelling the file dialog
// or declining to overwrite lets the user try again.
void TExcelReportWindowForm::okClicked()
{
    // The marks are checked afresh, so the method does not rely on the button state being current
    // when it is called.
    UpdateEnabled();
    if (!m_ok->isEnabled())
        return;
    // A preset FFileName of "report" is suggested as "report.xlsx"; without one the file dialog
    // opens with no suggestion.
    const QString suggested = FFileName.isEmpty() ? QString() : FFileName + QStringLiteral(".xlsx");
    const QString chosen = m_chooseFile(suggested);
    if (chosen.isEmpty())
        return;
    // The final name is worked out before the existence check, so the question concerns the very
    // file that FFileName will hold.
    const QString file = qx::ReportFileWithExtension(chosen);
    if (QFileInfo::exists(file)
        && !m_ask(QStringLiteral("Файл %1 существует! Файл будет перезаписан. Продолжить?").arg(file)))
        return;
    FFileName = file;
    // Must be set before accept, which leads through done to SaveParams, where this mark tells a
    // confirmed close from a cancelled one.
    m_tag = 1;
    accept();
}

// Placement and options come from the same ini object, so the file is loaded once for both.
void TExcelReportWindowForm::LoadParams()
{
    TMemIniFile ini(m_iniFile);
    qx::LoadFormPositionAction(this, QString::fromLatin1(qx::kExcelReportPlacementSection), 0, &ini);
    qx::ExcelReportOptions o;
    o.Load(ini);
    setControls(o);
}

// Opens the ini file afresh instead of keeping the object from LoadParams, so entries written to
// the file while the dialog was open are picked up first.
void TExcelReportWindowForm::SaveParams()
{
    TMemIniFile ini(m_iniFile);
    // The dialog's own options and placement: a failed write only loses them for the next opening.
    (void)qx::SaveFormPositionAction(this, QString::fromLatin1(qx::kExcelReportPlacementSection), &ini);
    // Also runs after a cancel; the second argument tells Save whether the user confirmed with OK.
    Options().Save(ini, m_tag == 1);
    (void)ini.UpdateFileOrNote();
}

// Accept, reject, Escape and the window's close button all end up here, so this one override
// covers every way of closing. Saving comes before the base call, which hides the window, so the
// placement is taken while it is still shown.
void TExcelReportWindowForm::done(int result)
{
    SaveParams();
    QDialog::done(result);
}
