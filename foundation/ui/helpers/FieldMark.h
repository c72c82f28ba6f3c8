#pragma once
// Marks a field whose value was refused: its background turns reddish (in the palette's own light or
// dark) and its tool tip says why, until the user changes the field's text or choice.
#include <QString>

class QWidget;

namespace qx {

void MarkRefusedField(QWidget *field, const QString &why);
// Whether the field carries the mark now.
bool FieldMarkedRefused(const QWidget *field);

} // namespace qx
