/*
 * Shows one variable's value and description for editing, under a group titled with the variable's
 * name. The constructor copies the given texts into the two edits and connects OK and Cancel
 * straight to accept and reject. No field is checked, so an empty value or description can be
 * confirmed too. Nothing is written back from here: the caller takes the new texts from Edit1 and
 * Edit2 after the dialog was accepted.
 */
#include "ModifyVariable.h"

#include "OptFormStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TModifyVariable::TModifyVariable(const QString &name, const QString &value, const QString &description,
                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ModifyVariable"));
    setWindowTitle(qx::str::opt_vardialog);
    GroupBox1 = new QGroupBox(name, this);
    auto *form = new QFormLayout(GroupBox1);
    Edit1 = new QLineEdit(value, GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(description, GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(qx::str::opt_varvalue, Edit1);
    form->addRow(qx::str::opt_vardescription, Edit2);
    Button1 = new QPushButton(qx::str::opt_cancel, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(qx::str::opt_ok, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *root = new QVBoxLayout(this);
    root->addWidget(GroupBox1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}
