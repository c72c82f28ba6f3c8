/*
 * Collects the result links of a search page, with a separate rule for each engine and page format
 * it knows. A caller hands the page to SetText and then runs a rule, directly or through
 * ExtractByEngine. The rule empties the list, walks the matching tags and appends a link for each
 * result that has the parts it needs. m_running is the shared switch: a rule sets it, Stop clears
 * it, and the loops test it before they look for the next tag.
 */
#include "DefEngineExtractor.h"

#include "EngineLinks.h"
#include "foundation/text/HtmlText.h"

TdefEngineExtractor::TdefEngineExtractor()
{
    m_outer.ExactName = true;
    m_inner.ExactName = true;
}

// Links are built with a pointer to m_linkExtractor, so they are dropped here, while that member
// still exists.
TdefEngineExtractor::~TdefEngineExtractor()
{
    Stop();
    m_links.clear();
}

void TdefEngineExtractor::SetText(const QString &text)
{
    Stop();
    m_links.clear();
    m_text = text;
}

void TdefEngineExtractor::Stop()
{
    m_running = false;
    m_linkExtractor.Stop();
    m_outer.Stop();
    m_inner.Stop();
}

// Sets m_running again, which SetText leaves false through Stop; without this the loops would end
// at once.
bool TdefEngineExtractor::begin()
{
    m_links.clear();
    m_running = true;
    return true;
}

// The returned pointer survives growth of the list, which holds owning pointers, but not the next
// SetText or rule. Numbering starts at 1, as the size is read after the push.
TLinkEXElement *TdefEngineExtractor::add(const QString &elementText)
{
    m_links.push_back(std::make_unique<TLinkEXElement>(&m_linkExtractor, elementText));
    m_links.back()->sIndex = int32_t(m_links.size());
    return m_links.back().get();
}

QString TdefEngineExtractor::FirstAnchor(const QString &text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(QStringLiteral("<a"), from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        // The tag name must end after the letter a, so abbr or article is passed over. At the end
        // of the text next is a null character, which matches nothing, and the search ends.
        const QChar next = at + 2 < text.size() ? text[at + 2] : QChar();
        if (next == u'>' || next.isSpace() || next == u'/') {
            const qsizetype close = text.indexOf(QStringLiteral("</a>"), at, Qt::CaseInsensitive);
            // An unclosed anchor yields the rest of the text; the 4 takes in the closing tag.
            return close < 0 ? text.mid(at) : text.mid(at, close + 4 - at);
        }
        from = at + 2;
    }
}

// The callback receives ex in mid-search, so a nested search needs another extractor, as in the
// Yahoo rule.
void TdefEngineExtractor::forEach(TTagExtractorEx &ex, const QString &text, const QString &tag,
                                  const QStringList &names, const QStringList &values, bool all,
                                  const std::function<void(TTagExtractorEx &)> &each)
{
    ex.SetText(text, tag);
    while (m_running && ex.FindTag(names, values, all))
        each(ex);
}

void TdefEngineExtractor::anchorsIn(const QString &outerTag, const QStringList &outerNames,
                                    const QStringList &outerValues, const QString &innerTag,
                                    const QStringList &innerNames, const QStringList &innerValues)
{
    begin();
    m_outer.SetText(m_text, outerTag);
    // Only the first matching block is read; without one the list stays empty.
    if (!m_running || !m_outer.FindTag(outerNames, outerValues, true))
        return;
    const QString block = m_outer.TagSource;
    forEach(m_inner, block, innerTag, innerNames, innerValues, true, [this](TTagExtractorEx &ex) {
        const QString a = FirstAnchor(ex.TagSource);
        if (!a.isEmpty())
            add(a);
    });
}

void TdefEngineExtractor::GetLinksFromGooglePage()
{
    anchorsIn(QStringLiteral("div"), {QStringLiteral("class"), QStringLiteral("id")},
              {QStringLiteral("med"), QStringLiteral("res")}, QStringLiteral("h3"), {QStringLiteral("class")},
              {QStringLiteral("r")});
}

void TdefEngineExtractor::GetLinksFromBingPage()
{
    anchorsIn(QStringLiteral("ul"), {QStringLiteral("class"), QStringLiteral("id")},
              {QStringLiteral("sb_results"), QStringLiteral("wg0")}, QStringLiteral("div"), {QStringLiteral("class")},
              {QStringLiteral("sb_tlst")});
}

void TdefEngineExtractor::GetLinksFronYandexPage()
{
    begin();
    // One class cannot equal both values, so all is false and either of them is enough.
    forEach(m_outer, m_text, QStringLiteral("li"), {QStringLiteral("class"), QStringLiteral("class")},
            {QStringLiteral("cr"), QStringLiteral("b-serp-item")}, false, [this](TTagExtractorEx &ex) {
                const QString a = FirstAnchor(ex.TagSource);
                if (!a.isEmpty())
                    add(a);
            });
}

void TdefEngineExtractor::GetLinksFronYandexXMLPage()
{
    begin();
    m_outer.SetText(m_text, QStringLiteral("url"));
    while (m_running && m_outer.GetTag()) {
        TLinkEXElement *e = add(m_outer.TagSource);
        // This format has no anchor to take the address from, so it is set directly.
        e->hRef = m_outer.GetParamValue(QString()).trimmed();
    }
}

void TdefEngineExtractor::GetLinksFromMailPage()
{
    begin();
    forEach(m_outer, m_text, QStringLiteral("li"), {QStringLiteral("class")}, {QStringLiteral("num")}, true,
            [this](TTagExtractorEx &ex) {
                const QString a = FirstAnchor(ex.TagSource);
                if (!a.isEmpty())
                    add(a);
            });
}

void TdefEngineExtractor::GetLinksFromRamblerPage()
{
    begin();
    m_outer.SetText(m_text, QStringLiteral("a"));
    for (int k = 1; m_running; ++k) {
        // The first missing number ends the search: with titles 1, 2 and 4 on the page, two links
        // are added.
        if (!m_outer.FindTag({QStringLiteral("class")}, {QStringLiteral("title n_title_%1").arg(k)}, true))
            break;
        add(m_outer.TagSource);
    }
}

void TdefEngineExtractor::GetLinksFromYahooPage()
{
    begin();
    TTagExtractorEx part;
    part.ExactName = true;
    forEach(m_outer, m_text, QStringLiteral("div"), {QStringLiteral("class")}, {QStringLiteral("res")}, true,
            [&](TTagExtractorEx &ex) {
                const QString result = ex.TagSource;
                m_inner.SetText(result, QStringLiteral("div"));
                // Returning skips this result only; a link needs both the heading and the address.
                if (!m_running || !m_inner.FindTag({QStringLiteral("class")}, {QStringLiteral("abstr")}, true))
                    return;
                const QString anchor = m_inner.GetParamValue(QString());
                part.SetText(result, QStringLiteral("span"));
                if (!m_running || !part.FindTag({QStringLiteral("class")}, {QStringLiteral("url")}, true))
                    return;
                QString address = strip_tagsZ(part.GetParamValue(QString()), false);
                address.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
                add(QStringLiteral("<a target=\"_blank\" href=\"") + address + QStringLiteral("\">") + anchor +
                    QStringLiteral("</a>"));
            });
}

void TdefEngineExtractor::GetLinksFromAportPage()
{
    begin();
    m_outer.SetText(m_text, QStringLiteral("div"));
    if (!m_outer.FindTag({QStringLiteral("class")}, {QStringLiteral("entries")}, true))
        return;
    // The first block is the fallback. m_outer keeps its text, so the next FindTag goes on from
    // there, and a second block replaces the first.
    QString block = m_outer.TagSource;
    if (m_running && m_outer.FindTag({QStringLiteral("class")}, {QStringLiteral("entries")}, true))
        block = m_outer.TagSource;
    forEach(m_inner, block, QStringLiteral("span"), {QStringLiteral("class")}, {QStringLiteral("title")}, true,
            [this](TTagExtractorEx &ex) {
                const QString a = FirstAnchor(ex.TagSource);
                if (!a.isEmpty())
                    add(a);
            });
}

// True means that a rule exists for the code, even if it found no links. An unknown code leaves
// the list as it was, and xml matters only for Yandex.
bool TdefEngineExtractor::ExtractByEngine(int code, bool xml)
{
    switch (code) {
    case qx::peYandex: xml ? GetLinksFronYandexXMLPage() : GetLinksFronYandexPage(); return true;
    case qx::peGoogle: GetLinksFromGooglePage(); return true;
    case qx::peRambler: GetLinksFromRamblerPage(); return true;
    case qx::peYahoo: GetLinksFromYahooPage(); return true;
    case qx::peBing: GetLinksFromBingPage(); return true;
    case qx::peMail: GetLinksFromMailPage(); return true;
    case qx::peAport: GetLinksFromAportPage(); return true;
    default: return false;
    }
}
