#pragma once
// Qt's own texts (the standard buttons of message boxes and dialogs, file dialogs, the edit context
// menus) in the interface's language. Qt ships them as catalogues in its translations folder
// (Debian: qt6-translations-l10n); the built-in texts are English, so English needs none.
// SetLacaleAppObject installs them for the language in force, so they change with it.
#include <QString>
#include <cstdint>

namespace qx {

// Installs Qt's catalogues of `language` (TLacaleAppObject's codes), replacing those installed before;
// English removes them. Needs the application object (nothing happens without one). False when a
// catalogue of the language is missing (Qt's texts then stay English).
bool InstallQtTranslations(int32_t language);
// Removes them (Qt's texts English again).
void RemoveQtTranslations();
// The folder Qt's catalogues are read from.
QString QtTranslationsFolder();

} // namespace qx
