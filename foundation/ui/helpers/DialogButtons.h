#pragma once
// A dialog's buttons in the order of the desktop the program runs on (OK before or after Cancel, Help
// at its end), whatever order the dialog made them in: a QDialogButtonBox that takes the dialog's own
// buttons (their names, captions and connections stay).
#include <QDialogButtonBox>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QWidget;

namespace qx {

// The box with `accept` (may be null) and `reject` (may be null) and the further buttons in their roles.
QDialogButtonBox *DialogButtons(QWidget *parent, QAbstractButton *accept, QAbstractButton *reject,
                                std::initializer_list<std::pair<QAbstractButton *, QDialogButtonBox::ButtonRole>> more = {});

} // namespace qx
