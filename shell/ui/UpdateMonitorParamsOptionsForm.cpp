/*
 * Lets the user choose which site parameters an update covers and whether it is limited to the
 * current section and the selected sites. The constructor fills the list from the offered columns,
 * leaving out the kind that does not suit the owner, then restores the stored ticks and placement
 * from the ini file. Each change of selection passes through UpdateButtonState, which keeps OK
 * unavailable while nothing is selected. OK collects the chosen column pointers, and done() writes
 * the options back whichever way the dialog ends.
 */
#include "UpdateMonitorParamsOptionsForm.h"

#include "ClickLabel.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "shell/services/ServiceTypes.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::str {
// The position monitor's wording of "only the selected sites".
QX_PROGRAM_STRING(updateopt_selectedqueries, u"Только выделенные запросы");
} // namespace qx::str

namespace {
const QString kSection = QStringLiteral("SelectExParamsMonitorPr");
}

TUpdateMonitorParamsOptionsForm::TUpdateMonitorParamsOptionsForm(QWidget *owner, int ownerServiceType,
                                                                 const QList<TOfferedColumn> &columns,
                                                                 const QString &iniPath)
    : QDialog(owner), m_iniPath(iniPath.isEmpty() ? qx::DataPath(QStringLiteral("dataparam.ini")) : iniPath)
{
    setObjectName(QStringLiteral("UpdateMonitorParamsOptionsForm"));
    setWindowTitle(QStringLiteral("Параметры обновления"));
    resize(330, 380);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Параметры сайтов"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(group);
    ListBox1 = new QListWidget(group);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    groupLayout->addWidget(ListBox1);
    auto *links = new QHBoxLayout;
    Label1 = new qx::ClickLabel(QStringLiteral("Все"), group);
    Label2 = new qx::ClickLabel(QStringLiteral("Отменить все"), group);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    for (qx::ClickLabel *l : {Label1, Label2}) {
        l->SetHoverColors(true);
        links->addWidget(l);
    }
    links->addStretch();
    groupLayout->addLayout(links);
    layout->addWidget(group);
    CheckBox1 = new QCheckBox(QStringLiteral("Только текущий раздел сайтов"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Только выделенные сайты"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    auto *buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    layout->addLayout(buttons);
    // The English interface: the [UpdateMonitorParamsOptionsForm] section of the language file (the
    // owner-dependent wording below is a program string).
    LoadFormLanguage(this);

    // The kind of column each owner leaves out: the monitors' position columns are type 2, the
    // position monitor's site parameters type 0.
    int excluded = -1;
    switch (ownerServiceType) {
    case qx::kServiceParamsMonitor:
        excluded = 2;
        break;
    case qx::kServicePositionMonitor:
        excluded = 0;
        CheckBox2->setText(qx::str::updateopt_selectedqueries);
        break;
    case qx::kServiceMassCheck:
        excluded = 2;
        // The box is only disabled, not cleared: it still shows the stored value, and that value
        // is written back on closing.
        CheckBox1->setEnabled(false);
        break;
    default:
        break;
    }
    // An owner of another type keeps excluded at -1, so the list stays empty and OK cannot be
    // used.
    if (excluded >= 0) {
        for (const TOfferedColumn &c : columns) {
            // For a mass check, columns of types 0, 2 and 1 leave two rows, those of types 0 and
            // 1.
            if (c.type == excluded)
                continue;
            // Selection belongs to the list, so the item must already be in it when setSelected is
            // called; the constructor argument sees to that.
            auto *item = new QListWidgetItem(c.caption, ListBox1);
            item->setData(Qt::UserRole, QVariant::fromValue(c.column));
            item->setSelected(c.visible);
        }
    }
    // Stored ticks replace the defaults set above. The selection was made before
    // itemSelectionChanged is connected, so the button state has to be worked out by hand once.
    LoadSaveParams(true);
    UpdateButtonState();

    // Key events go to the list itself and mouse events to its viewport, so both are watched.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TUpdateMonitorParamsOptionsForm::UpdateButtonState);
    connect(Label1, &qx::ClickLabel::clicked, this, &TUpdateMonitorParamsOptionsForm::Label1Click);
    connect(Label2, &qx::ClickLabel::clicked, this, &TUpdateMonitorParamsOptionsForm::Label2Click);
    connect(Button2, &QPushButton::clicked, this, &TUpdateMonitorParamsOptionsForm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads or writes the two ticks and the window placement in one ini section. A missing key counts
// as ticked, and so does any value but 0: a stored 2 shows as ticked and is saved as 1.
void TUpdateMonitorParamsOptionsForm::LoadSaveParams(bool load)
{
    TMemIniFile ini(m_iniPath);
    if (load) {
        CheckBox1->setChecked(ini.ReadInteger(kSection, QStringLiteral("OnlySelSection"), 1) != 0);
        CheckBox2->setChecked(ini.ReadInteger(kSection, QStringLiteral("OnlySelURLS"), 1) != 0);
        qx::LoadFormPositionAction(this, kSection, 4, &ini);
        return;
    }
    ini.WriteInteger(kSection, QStringLiteral("OnlySelSection"), CheckBox1->isChecked() ? 1 : 0);
    ini.WriteInteger(kSection, QStringLiteral("OnlySelURLS"), CheckBox2->isChecked() ? 1 : 0);
    // With an ini object the placement goes into it; the file is written below.
    (void)qx::SaveFormPositionAction(this, kSection, &ini);
    // A failed write is only logged, so the dialog still closes and the choice just made still
    // holds.
    if (!ini.UpdateFile())
        qWarning() << "update options not written:" << m_iniPath;
}

bool TUpdateMonitorParamsOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // The filter runs before the list handles the event, so this refresh sees the selection as it
    // was; itemSelectionChanged follows if the event changes it.
    if ((watched == ListBox1 || watched == ListBox1->viewport())
        && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::KeyPress
            || t == QEvent::KeyRelease))
        UpdateButtonState();
    return QDialog::eventFilter(watched, event);
}

void TUpdateMonitorParamsOptionsForm::UpdateButtonState()
{
    // With five rows and none selected, "select all" is available while OK and "clear all" are
    // not.
    const bool any = !ListBox1->selectedItems().isEmpty();
    Button2->setEnabled(any);
    Label1->setEnabled(ListBox1->count() > 0);
    Label2->setEnabled(any);
}

void TUpdateMonitorParamsOptionsForm::Label1Click()
{
    ListBox1->selectAll();
    UpdateButtonState();
}

void TUpdateMonitorParamsOptionsForm::Label2Click()
{
    ListBox1->clearSelection();
    UpdateButtonState();
}

void TUpdateMonitorParamsOptionsForm::Button2Click()
{
    // The state is worked out afresh, so a direct call with nothing selected returns here and
    // leaves m_chosen and m_tag as they were.
    UpdateButtonState();
    if (!Button2->isEnabled())
        return;
    // The override cursor is a stack, so each set needs its restore; the code between must not
    // return early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_chosen.clear();
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        void *column = item->data(Qt::UserRole).value<void *>();
        // A row without a column pointer ends the collection: if the third of four rows had none,
        // only the first two could be chosen.
        if (!column)
            break;
        // Columns are gathered in list order, which is the order they were offered in, not the
        // order of the clicks.
        if (item->isSelected())
            m_chosen << column;
    }
    // Set before accept(), so the mark is in place when the dialog closes; Cancel does not touch
    // it.
    m_tag = 1;
    QApplication::restoreOverrideCursor();
    accept();
}

// QDialog's accept() and reject() both end here, so the ticks and the placement are saved after
// Cancel too; the column selection is not stored.
void TUpdateMonitorParamsOptionsForm::done(int result)
{
    LoadSaveParams(false);
    QDialog::done(result);
}
