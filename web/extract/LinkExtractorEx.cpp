/*
 * Cuts a page into its "a" elements and keeps each as an object with its inner text, href and
 * position. ProcessExtract removes the ignored blocks, normalises the closing tags, collects the
 * openings and then pairs each with its end. Every element reads its values through the owner's
 * pattern cache, so it must not outlive the extractor. The extractor owns the elements: new text
 * or a new run deletes them, and pointers from GetItem become invalid. Positions count in the
 * prepared text, not in Source.
 */
#include "LinkExtractorEx.h"

#include "web/html/SpecialElements.h"

#include <stdexcept>

TLinkEXElement::TLinkEXElement(TLinkExtractorEx *sender, const QString &sData) : Source(sData), Owner(sender)
{
    if (!sender)
        throw std::runtime_error("Error get parent source of TLinkExtractorEx class");
    // The element joins the list only after its construction, hence the + 1.
    sIndex = sender->GetCount() + 1;
    InitStringLink();
}

void TLinkEXElement::InitStringLink()
{
    Name = GetParamValue(QString());
    hRef = GetParamValue(QStringLiteral("href"));
}

// An empty name asks for what stands between the tags: `<a href="x"><b>Hi</b></a>` gives
// `<b>Hi</b>`. Otherwise a quoted value is tried first, then a bare one that ends at a blank or
// ">", so `href=/news>` gives "/news". An exception yields an empty string.
QString TLinkEXElement::GetParamValue(const QString &paramName)
{
    const QString name = paramName.trimmed();
    QString group;
    TRegexCache &re = Owner->Patterns;
    try {
        if (name.isEmpty()) {
            re.FirstGroup(QStringLiteral("[^>][\\s]*>(.*)<[\\s]*/[\\s]*a[\\s]*>"), Source, group);
            return group;
        }
        if (re.FirstGroup(name + QStringLiteral("[\\s]*=[\\s]*['|\"]([^\"|^']*)['|\"]"), Source, group))
            return group;
        re.FirstGroup(name + QStringLiteral("[\\s]*=[\\s]*([^\"|^'|^\\s|^>]*)[\\s|>]"), Source, group);
        return group;
    } catch (...) {
    }
    return {};
}

void TLinkExtractorEx::SetText(const QString &value)
{
    Cleanup();
    Source = value;
}

void TLinkExtractorEx::Cleanup()
{
    for (uint32_t i = 0; i < m_elements.Count(); ++i)
        delete static_cast<TLinkEXElement *>(m_elements.GetItem(i));
    m_elements.Clear();
}

TLinkEXElement *TLinkExtractorEx::GetItem(int32_t index) const
{
    // Without this test -1 would become 4294967295 in the cast.
    if (index < 0)
        return nullptr;
    return static_cast<TLinkEXElement *>(m_elements.GetItem(uint32_t(index)));
}

// An element stored here becomes the extractor's, because Cleanup deletes it; it must come from
// new.
void TLinkExtractorEx::SetItem(int32_t index, TLinkEXElement *element)
{
    if (index >= 0)
        m_elements.SetItem(uint32_t(index), element);
}

QString TLinkExtractorEx::ParseIgnored(const QString &text) const
{
    // Comments go first, so a "<script" inside one cannot start a script block when both options
    // are on.
    QString t = text;
    if (IgnoreComment)
        t = EraseLiteralBlocks(t, QStringLiteral("<!--"), QStringLiteral("-->"));
    if (IgnoreScript)
        t = EraseLiteralBlocks(t, QStringLiteral("<script"), QStringLiteral("script>"));
    if (IgnoreStyle)
        t = EraseLiteralBlocks(t, QStringLiteral("<style"), QStringLiteral("style>"));
    return t;
}

bool TLinkExtractorEx::ProcessExtract()
{
    Stop();
    Cleanup();
    // Clearing this flag ends both loops below; the elements made so far are kept and the result
    // is still true.
    InProcess = true;
    struct TEnd {
        std::atomic<bool> &flag;
        ~TEnd() { flag = false; }
    } end{InProcess};
    try {
        const QString text = NormaliseClosingTags(ParseIgnored(Source), QStringLiteral("a"));
        const QString closeA = QStringLiteral("</a>");
        // The openings of "a" elements: "<", any spaces, a lower-case "a".
        // Those that are links, not merely names beginning with "a" (abbr, area), are told apart.
        std::vector<qsizetype> openings;
        std::vector<qsizetype> links;
        for (qsizetype lt = text.indexOf(QLatin1Char('<')); lt >= 0 && InProcess.load(std::memory_order_relaxed);
             lt = text.indexOf(QLatin1Char('<'), lt + 1)) {
            qsizetype i = lt + 1;
            while (i < text.size() && text.at(i) == QLatin1Char(' '))
                ++i;
            if (i < text.size() && text.at(i) == QLatin1Char('a')) {
                openings.push_back(lt);
                // `<a href` goes into both lists, `<abbr` only into the openings. Both lists are
                // in ascending order, which the single forward pass below relies on.
                const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar(' ');
                if (!next.isLetterOrNumber() && next != QLatin1Char('-') && next != QLatin1Char('_'))
                    links.push_back(lt);
            }
        }
        size_t nextLink = 0;
        // The start value -2 means not searched yet and makes the first opening search.
        qsizetype close = -2; // the next "</a>" at or after the current opening; -1 none left
        for (size_t k = 0; k < openings.size() && InProcess.load(std::memory_order_relaxed); ++k) {
            const qsizetype lt = openings[k];
            // One closing tag may serve several openings, so the search is repeated only once an
            // opening has passed it.
            if (close != -1 && close <= lt)
                close = text.indexOf(closeA, lt + 1);
            // With no closing tag left, later openings cannot have one either.
            if (close < 0)
                break;
            // An element ends at its "</a>", or where the next link begins when that comes first.
            while (nextLink < links.size() && links[nextLink] <= lt)
                ++nextLink;
            // A link ends where the next link begins; a name such as abbr where the next of them begins.
            const bool isLink = nextLink > 0 && links[nextLink - 1] == lt;
            const qsizetype next = isLink ? (nextLink < links.size() ? links[nextLink] : -1)
                                          : (k + 1 < openings.size() ? openings[k + 1] : -1);
            // In `<a href="1">One<a href="2">Two</a>` the second link starts at 15 and the closing
            // tag at 30, so the first element is cut at 15 and the second runs to 30.
            const bool cut = next >= 0 && next < close;
            const qsizetype e = cut ? next : close;
            const QString body = text.mid(lt, e - lt).trimmed();
            if (body.isEmpty())
                continue;
            // The body stops short of the closing tag in both cases; it is added back because the
            // pattern for the inner text needs it.
            auto *element = new TLinkEXElement(this, body + closeA);
            // Positions are 1-based and PosEnd is the one just past the element: in the example
            // above, 1 and 16 for the first link, 16 and 35 for the second.
            element->PosStart = int32_t(lt + 1);
            element->PosEnd = int32_t(cut ? e + 1 : e + 1 + closeA.size());
            m_elements.Add(element);
        }
        return true;
    } catch (...) {
        return false;
    }
}
