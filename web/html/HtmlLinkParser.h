#pragma once
// THTMLLinkParser: the "a" tags of a page as link items with their absolute URL, raw href, anchor text,
// link type and rel flags, honouring the page's robots META tag, robots.txt lines and a caller's filter.
#include "HtmlTagParser.h"
#include "MetaTagReader.h"

#include <deque>
#include <functional>
#include <vector>

class THTMLLinkParser;
class THTMLLinkParserItems;

class THTMLLinkParserItem : public TObject {
    QX_OBJECT(THTMLLinkParserItem, TObject)
public:
    explicit THTMLLinkParserItem(THTMLLinkParserItems *owner) : Items(owner) {}

    THTMLLinkParserItems *Items;
    uint8_t RelFlags = 0; // bit 0 rel nofollow, bit 1 rel noindex
    uint8_t LinkType = 0; // 0 not classified, 1 inside, 2 outside, 3 subdomain
    bool Handled = false;
    QString URL;
    QString Href;
    QString Text;
    int32_t Index = -1;
    int32_t TagLength = 0;
    int32_t ElementLength = 0;
};

class THTMLLinkParserItems : public TObject {
    QX_OBJECT(THTMLLinkParserItems, TObject)
public:
    explicit THTMLLinkParserItems(THTMLLinkParser *parser) : Parser(parser) {}

    THTMLLinkParser *Parser;
    THTMLLinkParserItem *Add();
    void Clear() { m_items.clear(); }
    int32_t GetCount() const { return int32_t(m_items.size()); }
    THTMLLinkParserItem *GetItem(int32_t index) const;
    THTMLLinkParserItem *First();
    THTMLLinkParserItem *Next();

private:
    // An item never moves once added. The deque's blocks are small: a page's items come without the large
    // allocations that make the allocator merge all the small blocks freed before.
    std::deque<THTMLLinkParserItem> m_items; // freed first to last
    int32_t m_cursor = 0;
};

class THTMLLinkParser : public THTMLTagParser {
    QX_OBJECT(THTMLLinkParser, THTMLTagParser)
public:
    using TLinkFilter = std::function<bool(const QString &url, int linkType)>;

    THTMLLinkParser();
    ~THTMLLinkParser() override { THTMLLinkParser::Stop(); }

    // Link extraction under way (the tag search keeps its own flag).
    std::atomic<bool> Running{false};
    bool ReadRel = true;
    bool CheckMetaRobots = true;
    bool RobotsRead = false;
    bool StripAnchorTags = true;
    bool RemoveAnchorBreaks = true;
    bool ObeyRobots = true;
    bool DropHashLinks = false;
    bool WwwEquivalent = true;
    bool IgnoreWwwInType = true;
    bool CheckRobotsTxt = true;
    TLinkFilter OnLinkFilter;
    THTMLLinkParserItems Items{this};
    TMetaRobots RobotsData = 0;
    QString Host; // empty: links are not corrected
    QString Protocol = QStringLiteral("http");
    QString PageURL;
    QString IgnoredPrefixes;
    int32_t RobotsLength = -1;
    QStringList RobotsTxtLines; // lower case

    void Stop() override;
    // Sets the page and its URL; the tag name is always "a". Called through the tag parser, the second
    // argument is the page URL as well.
    void SetData(const QString &text, const QString &pageUrl, int32_t length) override;
    bool GetTag() override;
    bool GetSympleTag() override;
    void GetAllTags() { ExtractAllTags(false); }
    void ExtractAllTags(bool simple);
    void CreateNewLink(bool simple);

    // Anchor markup as plain text: tags become one space, the common entities are decoded, runs of
    // spaces are reduced and the ends trimmed.
    static QString StripTags(const QString &text) { return StripTags(QStringView(text)); }
    static QString StripTags(QStringView text);

private:
    // The robots.txt rules that apply, read from RobotsTxtLines at the page's first link.
    QStringList m_robotsRules;
    bool m_robotsRulesRead = false;
};
