#pragma once
// Upper and lower case, and case folding, with a short path for the letters this program's texts are
// mostly made of (ASCII and the Cyrillic block's first 96 code points, where every change of case is a
// fixed offset); any other character sends the whole text to Qt's tables. The results equal
// QString::toUpper / toLower and QChar::toCaseFolded.
#include <QString>

namespace qx {

QString ToUpper(const QString &text);
QString ToLower(const QString &text);
char16_t FoldCase(char16_t c);

} // namespace qx
