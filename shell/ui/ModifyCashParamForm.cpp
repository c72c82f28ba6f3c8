/*
 * Lets the user edit one option's use flag, keep-days and name, and keeps the OK button in step
 * with the fields. Every text change, and the moment of showing, goes through updateOk(), which
 * asks CanConfirm() about the current texts. The dialog stores nothing itself: the opener fills
 * the public fields and reads them back, with Tag() telling whether OK was pressed.
 */
#include "ModifyCashParamForm.h"

#include "OptFormStrings.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TModifyCashParamForm::TModifyCashParamForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModifyCashParamForm"));
    setWindowTitle(qx::str::opt_cashdialog);
    auto *group = new QGroupBox(qx::str::opt_cashgroup, this);
    auto *form = new QFormLayout(group);
    CheckBox1 = new QCheckBox(qx::str::opt_cashuse, group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    UpDown1 = new QSpinBox(group);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 100);
    // The number is changed only through the arrows.
    UpDown1->findChild<QLineEdit *>()->setReadOnly(true);
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(CheckBox1);
    form->addRow(qx::str::opt_cashdays, UpDown1);
    form->addRow(qx::str::opt_cashname, Edit2);

    Button1 = new QPushButton(qx::str::opt_cancel, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(qx::str::opt_ok, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addLayout(buttons);

    connect(UpDown1, &QSpinBox::textChanged, this, [this] { updateOk(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] {
        // Set before accept() so that whoever reacts to the closing already reads 1. Cancel leaves
        // the tag as it was.
        m_tag = 1;
        accept();
    });
}

// The name counts only while its field is enabled: days "5" with a disabled name passes whatever
// the name holds, "5" with an enabled name of spaces fails, and "0" or unparsable text fails
// before the name is looked at.
bool TModifyCashParamForm::CanConfirm(const QString &days, bool nameEnabled, const QString &name)
{
    int32_t value = 0;
    if (!qx::ParseDecimalInt32(days, value) || value <= 0)
        return false;
    return !nameEnabled || !name.trimmed().isEmpty();
}

void TModifyCashParamForm::showEvent(QShowEvent *event)
{
    // Enabling or disabling Edit2 sends no textChanged, so the button is worked out again here
    // from the state the opener left.
    updateOk();
    QDialog::showEvent(event);
}

void TModifyCashParamForm::updateOk()
{
    Button2->setEnabled(CanConfirm(UpDown1->text(), Edit2->isEnabled(), Edit2->text()));
}
