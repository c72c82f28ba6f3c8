#pragma once
// The stored form of texts in the program's SQLite databases (link databases, synonym bases): what
// was stored with these must be read back with them. They only shape the stored text: values always
// reach SQLite as bound parameters, never spliced into SQL.
//
// Replacements are case-sensitive, take every occurrence left to right and run in the order given.
// The encoding has no escape of its own: a text that already holds "#68" or "&quot;" comes back with
// an apostrophe or a double quote in their place.
#include <QString>

namespace qx {

// "'" -> "#68", then '"' -> "&quot;", then CR LF -> "#13#10".
QString StringToSQL(const QString &text);
// "#68" -> "'", then "&quot;" -> '"', then (with restoreLineBreaks) "#13#10" -> CR LF.
QString StringFromSQL(const QString &text, bool restoreLineBreaks);
// "'" -> "#68" (the value-list text of the synonym bases).
QString EncodeToSQL(const QString &text);
// "#68" -> "'".
QString EncodeFromSQL(const QString &text);

} // namespace qx
