#pragma once
// The characters a synonymizer word is made of: apostrophe, "-", "_", digits, Latin letters and the
// Cyrillic letters А..я. Ё and ё are not among them (they end a word). The engine's scan and the
// editors' highlighting split a text the same way through this one rule.
#include <QChar>

namespace qx::synonymizer {

inline bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\'' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z') || (u >= 0x0410 && u <= 0x044F);
}

} // namespace qx::synonymizer
