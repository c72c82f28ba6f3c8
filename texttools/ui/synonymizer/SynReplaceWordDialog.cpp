/*
 * Prompts for one replacement word. OK follows the text: each change of the edit reruns the
 * acceptance test, and the OK click runs it again before the dialog closes. A key filter on the
 * edit turns refused characters away as they are typed; pasted text does not come that way and
 * meets the acceptance test instead.
 */
#include "SynReplaceWordDialog.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "texttools/synonymizer/SynAltMenu.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSynonimizerReplaceToSpecifyWordForm::TSynonimizerReplaceToSpecifyWordForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSynonimizerReplaceToSpecifyWordForm"));
    setWindowTitle(QStringLiteral("Замена на указанное слово"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Укажите слово для замены"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setMaxLength(50);
    m_edit->installEventFilter(this);
    label->setBuddy(m_edit);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Button2"));
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, m_ok, cancel));
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    connect(m_edit, &QLineEdit::textChanged, this, &TSynonimizerReplaceToSpecifyWordForm::Edit1Change);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The test runs once more at the click, so accept() is reached only with a word that passes
    // now, whatever state the button was left in.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Edit1Change();
        if (m_ok->isEnabled())
            accept();
    });
    Edit1Change();
    LoadFormLanguage(this);
}

QString TSynonimizerReplaceToSpecifyWordForm::Word() const
{
    return m_edit->text();
}

bool TSynonimizerReplaceToSpecifyWordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys that type nothing, such as the arrows, give an empty text and go on to the edit.
        // Returning true swallows a refused character before the edit sees it.
        if (text.size() == 1 && qx::synonymizer::IsRefusedReplacementChar(text[0])) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSynonimizerReplaceToSpecifyWordForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
    Edit1Change();
}

void TSynonimizerReplaceToSpecifyWordForm::Edit1Change()
{
    // Both the change signal and the show event end here, so this line alone decides the state of
    // OK.
    m_ok->setEnabled(qx::synonymizer::IsAcceptableReplacementWord(m_edit->text()));
}
