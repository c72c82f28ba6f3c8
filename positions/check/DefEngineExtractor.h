#pragma once
// TdefEngineExtractor: the result links of one result page of a built-in engine, in page order. Each
// rule finds the engine's result containers with tag extractors and makes a link element of the first
// "a" inside each. A page without the expected structure gives no links; nothing here raises. Stop may
// come from another thread and ends a running rule at its next step.
#include "foundation/regex/RegExtClass.h"
#include "web/extract/LinkExtractorEx.h"
#include "web/extract/TagExtractorEx.h"

#include <atomic>
#include <memory>
#include <vector>

class TdefEngineExtractor : public TObject {
    QX_OBJECT(TdefEngineExtractor, TObject)
public:
    TdefEngineExtractor();
    ~TdefEngineExtractor() override;

    void SetText(const QString &text);
    void Stop();

    void GetLinksFronYandexPage();
    void GetLinksFronYandexXMLPage();
    void GetLinksFromGooglePage();
    void GetLinksFromRamblerPage();
    void GetLinksFromYahooPage();
    void GetLinksFromBingPage();
    void GetLinksFromMailPage();
    void GetLinksFromAportPage();
    // The rule of an engine code (Yandex: the XML rule with `xml`); false for codes without one.
    [[nodiscard]] bool ExtractByEngine(int code, bool xml);

    int32_t Count() const { return int32_t(m_links.size()); }
    TLinkEXElement *Item(int32_t i) const { return m_links.at(size_t(i)).get(); }
    const QString &Text() const { return m_text; }

    // The first "a" element inside `text` ("<a" to its "</a>", or to the end); empty when none.
    static QString FirstAnchor(const QString &text);

private:
    bool begin();
    TLinkEXElement *add(const QString &elementText);
    // Each element of `tag` whose attributes match, inside `text`, handed to `each` until it says stop.
    void forEach(TTagExtractorEx &ex, const QString &text, const QString &tag, const QStringList &names,
                 const QStringList &values, bool all, const std::function<void(TTagExtractorEx &)> &each);
    void anchorsIn(const QString &outerTag, const QStringList &outerNames, const QStringList &outerValues,
                   const QString &innerTag, const QStringList &innerNames, const QStringList &innerValues);

    TLinkExtractorEx m_linkExtractor;
    TTagExtractorEx m_outer;
    TTagExtractorEx m_inner;
    QString m_text;
    std::atomic<bool> m_running{false};
    TRegExtClass m_regExt;
    std::vector<std::unique_ptr<TLinkEXElement>> m_links;
};
