#pragma once
// The note a dialog shows at a field of a stored secret (a password, a login, a key) whose stored text
// cannot be read back (the key of stored secrets cannot be read, or is another installation's). The
// field then shows empty; the note says why, and that an empty field keeps the stored text while a
// value typed in replaces it. Every dialog that shows a stored secret uses this one note.
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace qx {

// A hidden, word-wrapped note named `objectName`, for the dialog to place under the field.
QLabel *MakeSecretProblemNote(const QString &objectName, QWidget *parent = nullptr);
// Shows the note with the cause `why` and marks the field as holding an unreadable value; an empty
// `why` hides the note and clears the mark.
void ShowSecretProblem(QLabel *note, QLineEdit *field, const QString &why);
// A dialog of a fixed size fitted again after its note showed or hid: wide enough for the note to read
// well, and as tall as the note's lines at that width need.
void FitFixedDialogToNote(QWidget *dialog, QLabel *note);

} // namespace qx
