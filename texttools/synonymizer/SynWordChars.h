#pragma once
// The characters a synonymizer word is made of: apostrophe, "-", "_", digits, Latin letters and the
// Cyrillic letters А..я, Ё and ё. The engine's scan and the editors' highlighting split a text the same
// way through this one rule.
#include <QChar>
#include <QString>

namespace qx::synonymizer {

inline bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\'' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z') || (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

inline bool IsCyrillic(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

// The word with Ё and ё read as Е and е: the dictionaries and bases spell most words with Е.
inline QString FoldYo(QString word)
{
    return word.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
}

} // namespace qx::synonymizer
