/*
 * Cuts, joins, reverses and repeats text, using value lists to carry the pieces. explode and
 * str_split fill a new list through one shared helper that numbers the keys, and implode turns
 * such a list back into text. Blank trimming works on views into the caller's text and copies
 * nothing. The functions keep no state of their own.
 */
#include "PhpStrings.h"

#include "foundation/core/Random.h"
#include "ScalckParser.h"

#include <stdexcept>

namespace {

// Blanks and control characters dropped at both ends.
QStringView trimmed(QStringView s)
{
    // The two ends stop where they meet, so a text of blanks gives an empty view. The view must
    // not outlive the text behind it.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

void appendPiece(TValList *list, QStringView text)
{
    list->AddVal(QString::number(list->GetCount()))->SetData(text.toString());
}

} // namespace

int32_t RandomRange(int32_t a, int32_t b)
{
    return a <= b ? qx::RandomRange(a, b) : qx::RandomRange(b, a);
}

TValList *explode(const QString &delimiter, const QString &text, int32_t limit)
{
    if (delimiter.isEmpty())
        return nullptr;
    auto *list = new TValList;
    QStringView rest = text;
    // The body runs before the test, so an empty text still gives one empty value. With a blank as
    // delimiter, trimming rest makes "a   b" give just "a" and "b".
    do {
        const qsizetype at = rest.indexOf(delimiter);
        QStringView piece;
        if (at < 0) {
            piece = trimmed(rest);
            rest = {};
        } else {
            piece = trimmed(rest.left(at));
            rest = trimmed(rest.mid(at + delimiter.size()));
        }
        // The text is put back together around its first delimiter, without the blanks beside it:
        // "a , b,c" split at "," gives "a,b,c".
        if (limit == 1) {
            if (at < 0)
                appendPiece(list, piece);
            else
                appendPiece(list, piece.toString() + delimiter + rest.toString());
            break;
        }
        appendPiece(list, piece);
        // The last place is kept for the unsplit remainder: limit 2 on "a,b,c" stores "a", sees
        // count 1 and adds "b,c".
        if (limit > 1 && list->GetCount() == limit - 1) {
            if (!rest.isEmpty())
                appendPiece(list, rest);
            break;
        }
    } while (!rest.isEmpty());
    return list;
}

QString implode(const QString &glue, TValList *list, bool freeList)
{
    QString out;
    if (!list)
        return out;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (i > 0)
            out += glue;
        out += list->GetVal(i)->AsString();
    }
    if (freeList)
        delete list;
    return out;
}

TValList *str_split(const QString &text, int32_t length)
{
    if (text.isEmpty() || length < 1)
        return nullptr;
    auto *list = new TValList;
    for (qsizetype i = 0; i < text.size(); i += length)
        appendPiece(list, QStringView(text).mid(i, length));
    return list;
}

QString strrev(const QString &text)
{
    if (trimmed(text).isEmpty())
        return {};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // Going backwards meets the low half first; both halves are written in their original
        // order, since swapped halves are not valid UTF-16.
        if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            out += text.at(i - 1);
            out += text.at(i);
            --i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString ucfirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    out[0] = out.at(0).toUpper();
    return out;
}

QString str_repeat(const QString &text, int32_t count)
{
    if (count <= 0 || text.isEmpty())
        return {};
    // Dividing the limit avoids a product that could overflow; count 3 allows texts of up to
    // 357913941 characters.
    if (text.size() > (qsizetype(1) << 30) / count)
        throw std::length_error("str_repeat: result too long");
    return text.repeated(count);
}

bool StrIsIntteger(const QString &text)
{
    return TScalckParser::IsInteger(text);
}

QString string_lib::Copy(const QString &text, int32_t start, bool oneBased, int32_t length)
{
    if (text.isEmpty())
        return {};
    const auto size = int64_t(text.size());
    int64_t first; // 1-based
    if (start < 0) {
        // In "abcde" a start of -3 gives -3 + 5 + 1 = 3, the "c"; -9 gives -3, which is raised to
        // 1.
        first = int64_t(start) + size + 1;
        if (first < 1)
            first = 1;
    } else if (oneBased) {
        first = start == 0 ? 1 : start;
    } else {
        first = int64_t(start) + 1;
    }
    if (first > size)
        return {};
    const QStringView tail = QStringView(text).mid(qsizetype(first - 1));
    if (length > 0)
        return tail.left(length).toString();
    if (length == 0)
        return tail.toString();
    // length is negative here: a tail "abcde" with -2 keeps 3 characters, "abc"; with -5 or less
    // nothing is left.
    const int64_t keep = int64_t(tail.size()) + length;
    return keep <= 0 ? QString() : tail.left(qsizetype(keep)).toString();
}
