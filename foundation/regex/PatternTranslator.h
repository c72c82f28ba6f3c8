#pragma once
// Rewrites a pattern in the Windows engine's syntax into what PCRE2 reads with the same meaning:
//  - "$" outside a class is the end of the text only (PCRE2 would also match before a final line
//    feed), unless multi-line mode is on;
//  - with Russian ranges on, a class range that spans а..я also takes ё, one that spans А..Я takes Ё,
//    and "а-Я" means "а-я" plus "А-Я";
//  - "\d" and "\s" keep the engine's ASCII sets (PCRE2 with Unicode properties, which "\w" and "\b"
//    need to take Cyrillic letters as the engine does, would widen them to every digit and space);
//  - an escaped letter the engine does not know ("\y", "\Q", "\G") is that letter;
//  - the engine's own inline modifiers (?r) and (?g) become PCRE2's (greediness is (?U) inverted).
#include <QString>

namespace qx::regex {

struct TranslateOptions {
    bool multiLine = false;
    bool russianRanges = true;
};

QString TranslatePattern(const QString &pattern, const TranslateOptions &options);

} // namespace qx::regex
