/*
 * Walks the "a" elements of a page, turns each href into a corrected address and files it by its
 * relation to the page's host. SetData comes first, since it supplies the host, the protocol and
 * the robots flags that ExtractEx tests before reading any tag. The lists and their sets of seen
 * links are emptied together by Clear, not by ExtractEx, so a repeated run on the same data adds
 * nothing and returns false.
 */
#include "LinkExtractor.h"

#include "web/links/LinkHelpers.h"
#include "web/links/ParseUrl.h"

void TLinkExtractor::SetData(const QString &data, const QString &url)
{
    const TUrlParts parts = ParseURL(url);
    Protocol = parts.Protocol;
    Host = parts.Host;
    Data = data;
    // Zeroed even when the robots check is off, so the flags of an earlier page do not carry over.
    RobotsData = 0;
    if (CheckInMetaRobots)
        GetRobotsData();
    URL = url;
    Clear();
}

void TLinkExtractor::Clear()
{
    InSideLinks.clear();
    OutSideLinks.clear();
    SubDomainsLinks.clear();
    for (auto &s : m_seen)
        s.clear();
}

void TLinkExtractor::GetRobotsData()
{
    // This flag is local and stays true, so Stop does not interrupt the robots read.
    const std::atomic<bool> running{true};
    GetRobotsDataFromText(Data, RobotsData, running, -1);
}

QString TLinkExtractor::GetCorrectURL(const QString &link) const
{
    return CorrectLinkToHostAndPort(Host, Protocol, URL, DecodeHrefAmpersands(link.trimmed()), !UseReshotka, true,
                                    DefaultIgnoredPrefixes());
}

int TLinkExtractor::CheckInsideLink(const QString &url) const
{
    return GetLinkTypeOfState(Host, url, true);
}

bool TLinkExtractor::ExtractEx()
{
    if (CheckInMetaRobots && RobotsHas(RobotsData, ikNOINDEX))
        return false;
    // Overrides a Stop made earlier; from here on the guard below clears the flag on every way
    // out, exceptions included.
    Running = true;
    struct TEnd {
        std::atomic<bool> &flag;
        ~TEnd() { flag = false; }
    } end{Running};
    bool added = false;
    try {
        // Only "a" elements: an article or abbr element is never closed by "</a>" and would swallow
        // every link after it.
        TagExtractor.ExactName = true;
        TagExtractor.SetText(Data, QStringLiteral("a"));
        while (Running.load() && TagExtractor.GetTag()) {
            const QString url = GetCorrectURL(TagExtractor.GetParamValue(QStringLiteral("href")));
            if (url.isEmpty())
                continue;
            const int type = CheckInsideLink(url);
            QStringList *list = type == ltInside ? &InSideLinks : type == ltOutside ? &OutSideLinks
                                : type == ltSubdomain                           ? &SubDomainsLinks
                                                                                : nullptr;
            if (!list)
                continue;
            // Link types of no list were skipped above; the three that remain must be numbered 1
            // to 3 to fit m_seen.
            QSet<QString> &seen = m_seen[type - 1];
            // "/Page" and "/page" on one host count as the same link, and the spelling met first
            // is kept.
            const QString key = url.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            list->append(url);
            added = true;
        }
    } catch (...) {
        return false;
    }
    return added;
}
