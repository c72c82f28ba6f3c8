#pragma once
// TLinkExtractorEx: cuts every "a" element of a text into TLinkEXElement items with anchor text, href
// and positions. Offered to user scripts (the element class as TLinkExElement).
#include "foundation/core/ObjList.h"
#include "foundation/regex/RegExtClass.h"
#include "RegexCache.h"

#include <atomic>
#include <cstdint>

class TLinkExtractorEx;

class TLinkEXElement : public TObject {
    QX_OBJECT(TLinkEXElement, TObject)
public:
    // Raises std::runtime_error without an owner.
    TLinkEXElement(TLinkExtractorEx *sender, const QString &sData);

    QString Name;   // the anchor text
    QString Source; // the element text
    QString hRef;
    TLinkExtractorEx *Owner = nullptr;
    int32_t PosStart = 0; // 1-based position of the element's "<" in the prepared text
    int32_t PosEnd = 0;   // just after the element's end there
    int32_t sIndex = 0;   // 1 for the first element

    // An attribute found anywhere in the element (quoted, else unquoted); an empty name gives the text.
    QString GetParamValue(const QString &paramName);
    void InitStringLink();
};

class TLinkExtractorEx : public TObject {
    QX_OBJECT(TLinkExtractorEx, TObject)
public:
    explicit TLinkExtractorEx(const QString &value = QString()) { SetText(value); }
    ~TLinkExtractorEx() override { Cleanup(); }
    TLinkExtractorEx(const TLinkExtractorEx &) = delete;
    TLinkExtractorEx &operator=(const TLinkExtractorEx &) = delete;

    QString Source;
    std::atomic<bool> InProcess{false};
    TRegExtClass RegExt;  // lent to scripts
    TRegexCache Patterns; // the elements' patterns, compiled once
    bool IgnoreComment = true;
    bool IgnoreScript = true;
    bool IgnoreStyle = true;

    void SetText(const QString &value);
    void Clear() { Cleanup(); }
    void Cleanup();
    bool ProcessExtract();
    QString ParseIgnored(const QString &text) const;
    void Stop() { InProcess = false; }

    int32_t GetCount() const { return int32_t(m_elements.Count()); }
    int32_t Count() const { return GetCount(); }
    TLinkEXElement *GetItem(int32_t index) const;
    // Replaces the reference at `index`, freeing nothing.
    void SetItem(int32_t index, TLinkEXElement *element);

private:
    TObjList m_elements; // of TLinkEXElement*, owned
};
