/*
 * Walks a page tag by tag and turns each anchor that passes the checks into an item. SetData
 * resets the per-page state; every successful GetTag or GetSympleTag then hands the tag to
 * CreateNewLink, which adds the item only after the last check, so a dropped link leaves nothing
 * in Items. The robots META answer and the robots.txt rules are read once, when first needed, and
 * kept until the next SetData, so the options and robots lines must be set before the first tag
 * step. Running is shared by the loop, the robots readers and Stop.
 */
#include "HtmlLinkParser.h"

#include "foundation/core/CharSearch.h"
#include "web/links/LinkHelpers.h"
#include "web/links/RobotsTxt.h"

#include <algorithm>
#include <utility>

namespace {

// Whether ASCII `text` holds `upper` (upper-case ASCII) in any case: Qt's case-insensitive search folds
// every character through the Unicode tables, several times dearer for a rel value read at every link.
bool ContainsAsciiUpper(QStringView text, QLatin1String upper)
{
    // Signed lengths make a text shorter than the word fail the loop test at once, with no
    // wrap-around.
    const qsizetype n = upper.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype k = 0;
        for (; k < n; ++k) {
            char16_t c = text[i + k].unicode();
            if (c >= 'a' && c <= 'z')
                c = char16_t(c - 32);
            if (c != char16_t(upper[k].unicode()))
                break;
        }
        if (k == n)
            return true;
    }
    return false;
}

} // namespace

// The list owns the item; the pointer holds until Clear or the list's end.
THTMLLinkParserItem *THTMLLinkParserItems::Add()
{
    THTMLLinkParserItem &item = m_items.emplace_back(this);
    item.Index = GetCount() - 1;
    return &item;
}

// Null outside the range is what ends a First/Next walk.
THTMLLinkParserItem *THTMLLinkParserItems::GetItem(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return const_cast<THTMLLinkParserItem *>(&m_items[size_t(index)]);
}

THTMLLinkParserItem *THTMLLinkParserItems::First()
{
    m_cursor = 0;
    return GetItem(0);
}

// With 3 items, First gives 0, Next gives 1 and 2, then null. Start with First, as the cursor is
// not reset by Clear.
THTMLLinkParserItem *THTMLLinkParserItems::Next()
{
    return GetItem(++m_cursor);
}

THTMLLinkParser::THTMLLinkParser() : IgnoredPrefixes(DefaultIgnoredPrefixes()) {}

// Both flags must fall: this one ends the ExtractAllTags loop, the base call the tag search
// itself.
void THTMLLinkParser::Stop()
{
    Running = false;
    THTMLTagParser::Stop();
}

void THTMLLinkParser::SetData(const QString &text, const QString &pageUrl, int32_t length)
{
    Items.Clear();
    RobotsData = 0;
    RobotsLength = length;
    RobotsRead = false;
    m_robotsRulesRead = false;
    PageURL = pageUrl;
    THTMLTagParser::SetData(text, QStringLiteral("a"), length);
}

// True means a tag was found, not that an item was added, as CreateNewLink may drop the link.
// RobotsLength is settled before that call because the META search there reads it.
bool THTMLLinkParser::GetTag()
{
    const bool found = THTMLTagParser::GetTag();
    if (RobotsLength < 0)
        RobotsLength = Scanner.EndPos;
    if (found)
        CreateNewLink(false);
    return found;
}

bool THTMLLinkParser::GetSympleTag()
{
    const bool found = THTMLTagParser::GetSympleTag();
    if (RobotsLength < 0)
        RobotsLength = Scanner.EndPos;
    if (found)
        CreateNewLink(true);
    return found;
}

void THTMLLinkParser::ExtractAllTags(bool simple)
{
    Running = true;
    while (Running.load() && (simple ? GetSympleTag() : GetTag())) {
    }
    Running = false;
}

void THTMLLinkParser::CreateNewLink(bool simple)
{
    // Running for the step; a Stop that comes meanwhile stays in force.
    const bool wasRunning = Running.exchange(true);
    // Runs on every early return. It only ever writes false, and only when the flag was false on
    // entry, so it cannot undo a Stop made during an ExtractAllTags run.
    struct TRestore {
        std::atomic<bool> &flag;
        bool was;
        ~TRestore()
        {
            if (!was)
                flag = false;
        }
    } restore{Running, wasRunning};

    // Attribute names upper-cased already, as the attribute search wants them.
    static const QString kNames[] = {QStringLiteral("HREF"), QStringLiteral("REL")};
    QStringView values[2];
    ParamValueViews(kNames, values, ReadRel ? 2 : 1);
    const QStringView hrefView = values[0];
    QString href;
    // Breaks inside the address are removed too, not only at its ends: "/a", a line break and
    // "b.html" give "/ab.html".
    if (std::any_of(hrefView.begin(), hrefView.end(),
                    [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); })) {
        href = hrefView.toString();
        href.remove(QLatin1Char('\r'));
        href.remove(QLatin1Char('\n'));
        href = href.trimmed();
    } else {
        href = hrefView.trimmed().toString();
    }
    if (href.isEmpty())
        return;

    // Without a host or protocol the link skips correction, filter and robots.txt; its URL is then
    // the raw href and its type 0.
    const bool correct = !Host.isEmpty() && !Protocol.isEmpty();
    if (CheckMetaRobots && !RobotsRead && correct) {
        GetRobotsDataFromText(Scanner.Text, RobotsData, Running, RobotsLength);
        RobotsRead = true;
    }
    if (ObeyRobots && RobotsHas(RobotsData, ikNOINDEX))
        return;

    QString url;
    int type = 0;
    if (correct) {
        url = CorrectLinkToHostAndPort(Host, Protocol, PageURL, DecodeHrefAmpersands(href), DropHashLinks,
                                       WwwEquivalent, IgnoredPrefixes);
        if (url.isEmpty())
            return;
        type = GetLinkTypeOfState(Host, url, IgnoreWwwInType);
        if (OnLinkFilter && !OnLinkFilter(url, type))
            return;
        // Outside links are exempt, since the rules belong to Host's own site.
        if (type != ltOutside && CheckRobotsTxt && ObeyRobots) {
            if (!m_robotsRulesRead) {
                m_robotsRules = RobotsRulesFor(RobotsTxtLines, false);
                m_robotsRulesRead = true;
            }
            if (!m_robotsRules.isEmpty() && CheckLockedByRules(m_robotsRules, url, Running))
                return;
        }
    }

    THTMLLinkParserItem *item = Items.Add();
    item->TagLength = TagLength;
    item->ElementLength = ElementLength;
    // Must come before the next line: when the link is not corrected, href is copied here and
    // moved from there.
    item->URL = correct ? std::move(url) : href;
    item->Href = std::move(href);
    item->LinkType = uint8_t(type);
    if (!simple) {
        QString text = StripAnchorTags ? StripTags(InnerTextView()) : GetParamValue(QString());
        if (RemoveAnchorBreaks) {
            text.remove(QLatin1Char('\r'));
            text.remove(QLatin1Char('\n'));
        }
        item->Text = std::move(text);
    }
    if (ReadRel && !values[1].isEmpty()) {
        // An ASCII value is read in place; other characters may upper-case to ASCII letters ("ı" to "I").
        const QStringView relView = values[1];
        const bool ascii = std::all_of(relView.begin(), relView.end(), [](QChar c) { return c.unicode() < 128; });
        QString upper;
        // The view points into upper, which therefore has to live as long as rel.
        const QStringView rel = ascii ? relView : QStringView(upper = relView.toString().toUpper());
        auto has = [&](QLatin1String word) { return ascii ? ContainsAsciiUpper(rel, word) : rel.contains(word); };
        if (has(QLatin1String("NOFOLLOW")))
            item->RelFlags |= 1;
        if (has(QLatin1String("NOINDEX")))
            item->RelFlags |= 2;
        // Tested last so that it overrides the others: "nofollow all" sets bit 0 and then clears
        // it.
        if (has(QLatin1String("ALL")))
            item->RelFlags = 0;
    }
}

// For example, "a <b>x</b>  y" gives "a x y": the blank before each tag or blank is dropped, and
// put skips a space after a space.
QString THTMLLinkParser::StripTags(QStringView text)
{
    if (text.isEmpty())
        return {};
    // Tags become one space and a blank before another blank or a tag is dropped. Without "&" in the
    // text runs of spaces are folded on the way; otherwise after the entities are replaced, since
    // "&nbsp;" becomes a space too.
    const bool entities = ContainsChar(text, u'&');
    // Each character read writes at most one, so the input's length is enough; truncate cuts the
    // unused rest.
    QString out(text.size(), Qt::Uninitialized);
    QChar *const begin = out.data();
    QChar *w = begin;
    auto put = [&](QChar c) {
        if (!entities && c == QLatin1Char(' ') && w != begin && w[-1] == QLatin1Char(' '))
            return;
        *w++ = c;
    };
    bool inTag = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Breaks vanish without leaving a blank, so two words parted only by a line break are
        // joined.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        // Without a closing ">" the rest of the text counts as tag and is dropped: "1 < 2" gives
        // "1".
        if (c == QLatin1Char('<')) {
            put(QLatin1Char(' '));
            inTag = true;
            continue;
        }
        if (c == QLatin1Char('>')) {
            inTag = false;
            continue;
        }
        if (inTag)
            continue;
        if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && i + 1 < n) {
            const QChar d = text[i + 1];
            if (d == QLatin1Char('\t') || d == QLatin1Char('\n') || d == QLatin1Char('\r') || d == QLatin1Char(' ') ||
                d == QLatin1Char('<'))
                continue;
        }
        put(c);
    }
    out.truncate(w - begin);
    if (!entities)
        return std::move(out).trimmed();
    // The "&" seen earlier may have stood inside a tag, such as in an href, and be gone by now.
    if (ContainsChar(out, u'&')) {
        out.replace(QLatin1String("&quot;"), QLatin1String("\""));
        out.replace(QLatin1String("&apos;"), QLatin1String("'"));
        out.replace(QLatin1String("&gt;"), QLatin1String(">"));
        out.replace(QLatin1String("&lt;"), QLatin1String("<"));
        // Comes after "&lt;" and "&gt;", so that "&amp;lt;" ends as the text "&lt;" and is not
        // decoded twice.
        out.replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    }
    // Runs of spaces become one.
    QString collapsed;
    // Folding had to wait for the decoding: "a&nbsp; b" has two spaces in a row only now, and
    // becomes "a b".
    collapsed.reserve(out.size());
    for (const QChar c : std::as_const(out)) {
        if (c == QLatin1Char(' ') && collapsed.endsWith(QLatin1Char(' ')))
            continue;
        collapsed += c;
    }
    return std::move(collapsed).trimmed();
}
