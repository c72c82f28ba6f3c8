#pragma once
// The pop-up menu of a plain-text list box ("&Отменить" ... "&Загрузить из файла", items N1 to N8 of its
// owner, each enabled by what the editor can do when the menu opens), and loading a text file into the
// box.
#include <QString>
#include <functional>

class QMenu;
class QPlainTextEdit;

namespace qx {

// Made as a child of the editor's window; the editor gets the items' shortcuts.
QMenu *AttachPlainTextMenu(QPlainTextEdit *editor, std::function<void()> loadFromFile);
// The file's text replaces the editor's (NUL bytes read as blanks); false with the reason when it cannot
// be read (the editor keeps its text).
bool LoadPlainTextFile(QPlainTextEdit *editor, const QString &path, QString *error = nullptr);
// "Загрузить из файла": the file `choose` names (none: nothing) into the editor; a file that cannot be
// read goes to `showError` and the editor keeps its text.
void LoadChosenPlainTextFile(QPlainTextEdit *editor, const std::function<QString()> &choose,
                             const std::function<void(const QString &)> &showError);

} // namespace qx
