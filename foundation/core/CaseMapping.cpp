/*
 * Changes case by arithmetic on single UTF-16 units. ToUpper and ToLower give mapped() a
 * per-character function and a Qt fallback; it scans for the first character that changes, copies
 * the unchanged head and maps the rest. FoldCase uses lowerOf directly.
 */
#include "CaseMapping.h"

#include <algorithm>

namespace qx {
namespace {

bool isShortPath(char16_t c)
{
    return c < 0x80 || (c >= 0x0400 && c <= 0x045F);
}

// Both only for characters on the short path.
char16_t upperOf(char16_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? char16_t(c - 0x20) : c;
    if (c >= 0x0430 && c <= 0x044F) // а..я
        return char16_t(c - 0x20);
    if (c >= 0x0450) // ѐ..џ
        return char16_t(c - 0x50);
    return c;
}

char16_t lowerOf(char16_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? char16_t(c + 0x20) : c;
    if (c >= 0x0410 && c <= 0x042F) // А..Я
        return char16_t(c + 0x20);
    // ASCII has returned above and callers pass only short-path characters, so this means
    // U+0400..U+040F: Ё (U+0401) becomes ё (U+0451).
    if (c <= 0x040F) // Ѐ..Џ
        return char16_t(c + 0x50);
    return c;
}

// The text itself (shared, nothing copied) when no character changes.
template <char16_t (*Map)(char16_t)>
QString mapped(const QString &text, QString (*slow)(const QString &))
{
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        if (!isShortPath(p[i]))
            return slow(text);
        if (Map(p[i]) != p[i])
            break;
    }
    if (i == n)
        return text;
    QString out(n, Qt::Uninitialized);
    auto *o = reinterpret_cast<char16_t *>(out.data());
    std::copy(p, p + i, o);
    for (; i < n; ++i) {
        // The half-filled copy is dropped, since a full mapping can change the length (ß becomes
        // SS) and `out` has exactly n units.
        if (!isShortPath(p[i]))
            return slow(text);
        o[i] = Map(p[i]);
    }
    return out;
}

} // namespace

QString ToUpper(const QString &text)
{
    return mapped<upperOf>(text, [](const QString &t) { return t.toUpper(); });
}

QString ToLower(const QString &text)
{
    return mapped<lowerOf>(text, [](const QString &t) { return t.toLower(); });
}

char16_t FoldCase(char16_t c)
{
    return isShortPath(c) ? lowerOf(c) : QChar(c).toCaseFolded().unicode();
}

} // namespace qx
