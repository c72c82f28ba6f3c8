#pragma once
// Fields whose default value is a template the user reads (a field order, a line format): wide enough to
// show that value whole when the window opens, not scrolled to its end.
class QLineEdit;

namespace qx {

// The width the field needs to show `edit->text()` whole, frame and margins included.
int WidthForWholeText(const QLineEdit *edit);
// Makes that width the field's minimum.
void ShowTextWhole(QLineEdit *edit);

} // namespace qx
