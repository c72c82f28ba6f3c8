/*
 * Turns HTML into plain text in stages: an optional cut to the body, script and style blocks
 * replaced through the regex engine, one scan that drops tags and line breaks, then entities and a
 * trim. Entities are decoded after the scan, so an escaped "&lt;b&gt;" survives as visible text
 * instead of being taken for a tag. strip_tagsZ runs the same path with one shared engine under a
 * lock.
 */
#include "HtmlText.h"

#include "foundation/regex/RegExtClass.h"

#include <memory>
#include <mutex>

namespace {

// Blank and codes 9 to 13; QChar::isSpace() would also accept characters such as U+00A0.
bool isRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

} // namespace

QString qx::TrimControls(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString qx::HtmlBodyMatch(const QString &source)
{
    const qsizetype n = source.size();
    const auto skipBlanks = [&](qsizetype i) {
        while (i < n && isRegexSpace(source[i]))
            ++i;
        return i;
    };
    // The leftmost "<\s*body".
    qsizetype start = -1, wordEnd = -1;
    for (qsizetype at = source.indexOf(u'<'); at >= 0; at = source.indexOf(u'<', at + 1)) {
        const qsizetype w = skipBlanks(at + 1);
        // A view cut short by the end of the text is unequal to the word, so no length check is
        // needed here.
        if (QStringView(source).mid(w, 4) == u"body") {
            start = at;
            wordEnd = w + 4;
            break;
        }
    }
    if (start < 0)
        return {};
    // "(.*)>" needs a '>' after the opening word; the closing tag must start after that '>'.
    const qsizetype gt = source.indexOf(u'>', wordEnd);
    if (gt < 0)
        return {};
    // The last "<\s*/\s*body\s*>" starting after it.
    for (qsizetype at = source.lastIndexOf(u'<'); at > gt; at = source.lastIndexOf(u'<', at - 1)) {
        qsizetype i = skipBlanks(at + 1);
        if (i >= n || source[i] != u'/')
            continue;
        i = skipBlanks(i + 1);
        if (QStringView(source).mid(i, 4) != u"body")
            continue;
        i = skipBlanks(i + 4);
        if (i < n && source[i] == u'>')
            return source.mid(start, i + 1 - start).trimmed();
    }
    return {};
}

QString qx::HtmlOnlyText(TRegExtClass &regex, const QString &source, bool fromBody)
{
    QString text = fromBody ? HtmlBodyMatch(source) : source;
    if (text.isEmpty())
        return {};
    text = regex.Replace(text, QStringLiteral(" "), QStringLiteral("(<script)(.*?)(script>)"));
    text = regex.Replace(text, QStringLiteral(" "), QStringLiteral("(<style)(.*?)(style>)"));

    QString out;
    out.reserve(text.size());
    bool inTag = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n')
            continue;
        if (c == u'<') {
            out.append(u' ');
            inTag = true;
            continue;
        }
        if (c == u'>') {
            inTag = false;
            continue;
        }
        if (inTag)
            continue;
        // The blank is dropped when a later character brings its own: in "a  <b>c" both blanks go,
        // '<' adds one, and "a c" remains.
        if ((c == u'\t' || c == u' ') && i + 1 < n) {
            const QChar next = text[i + 1];
            if (next == u'\t' || next == u'\n' || next == u'\r' || next == u' ' || next == u'<')
                continue;
        }
        out.append(c);
    }
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    // Follows the four replacements above, so "&amp;lt;" ends as "&lt;" and is not decoded twice
    // to "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return TrimControls(out);
}

QString strip_tagsZ(const QString &source, bool fromBody)
{
    // Guards both the first creation of the engine and its use, so it is held for the whole
    // conversion.
    static std::mutex lock;
    static std::unique_ptr<TRegExtClass> regex;
    std::lock_guard<std::mutex> guard(lock);
    if (!regex)
        regex = std::make_unique<TRegExtClass>();
    return qx::HtmlOnlyText(*regex, source, fromBody);
}
