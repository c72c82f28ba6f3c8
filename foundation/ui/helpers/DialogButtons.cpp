/*
 * Gathers a dialog's existing buttons in one button box by role, skipping null ones and keeping
 * the default settings of each push button.
 */
#include "DialogButtons.h"

#include <QAbstractButton>
#include <QPushButton>

namespace qx {

QDialogButtonBox *DialogButtons(QWidget *parent, QAbstractButton *accept, QAbstractButton *reject,
                                std::initializer_list<std::pair<QAbstractButton *, QDialogButtonBox::ButtonRole>> more)
{
    auto *box = new QDialogButtonBox(parent);
    box->setObjectName(QStringLiteral("DialogButtons"));
    const auto add = [box](QAbstractButton *button, QDialogButtonBox::ButtonRole role) {
        if (!button)
            return;
        // The dialog chose its default button itself: the box keeps that choice.
        auto *push = qobject_cast<QPushButton *>(button);
        // Both flags are read before addButton and written back after it, so a change the box
        // makes to them while taking the button does not last. Other kinds of button have no such
        // flags.
        const bool isDefault = push && push->isDefault(), autoDefault = push && push->autoDefault();
        box->addButton(button, role);
        if (push) {
            push->setDefault(isDefault);
            push->setAutoDefault(autoDefault);
        }
    };
    add(accept, QDialogButtonBox::AcceptRole);
    add(reject, QDialogButtonBox::RejectRole);
    for (const auto &[button, role] : more)
        add(button, role);
    return box;
}

} // namespace qx
