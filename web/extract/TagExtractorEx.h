#pragma once
// TTagExtractorEx: steps through the elements of one tag name (matched as a name prefix: "a" also
// finds abbr and area), finds an element by attribute values, and reads attribute values and inner
// text with regular expressions. Offered to user scripts.
#include "foundation/regex/RegExtClass.h"
#include "RegexCache.h"

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class TTagExtractorEx : public TObject {
    QX_OBJECT(TTagExtractorEx, TObject)
public:
    TTagExtractorEx() = default;
    TTagExtractorEx(const TTagExtractorEx &) = delete;
    TTagExtractorEx &operator=(const TTagExtractorEx &) = delete;

    TRegExtClass RegExt;  // lent to scripts
    TRegexCache Patterns; // the extractor's own patterns, compiled once
    QString Source;       // the prepared text
    QString TagSource;    // the current element, "<" to its closing tag (a closing tag is always appended)
    QString TagNameText;  // the name as set, trimmed
    QString TagNameUpper;
    QString OpenTag;      // the current opening tag, "<" to ">"
    int32_t Position = 0; // 0-based index where the next search starts
    int32_t Limit = 0;
    std::atomic<bool> Running{true};
    // Only elements of exactly this name (not abbr or article for "a"); off for scripts, which see
    // every name that begins with it.
    bool ExactName = false;

    void SetText(const QString &value, const QString &tagName) { SetText2(value, tagName, -1); }
    // `length` -1 for the whole prepared text. Arms the extractor again after a Stop.
    void SetText2(const QString &text, const QString &tagName, int32_t length);
    bool GetTag();
    // The next element whose attributes match: all pairs equal (asAllCompere) or any value a prefix.
    bool FindTag(const QStringList &paramNames, const QStringList &paramValues, bool asAllCompere);
    // An attribute of the current opening tag (quoted, else unquoted); an empty name gives the inner text.
    QString GetParamValue(const QString &paramName);
    // The index of the "<" of the closing tag that matches the opening before `from`, else 0.
    int32_t GetClosedTagElement(int32_t from);
    // Comments, scripts and styles (lower-case tags) removed.
    QString ParseIgnored(const QString &text) const;
    void Stop() { Running = false; }

private:
    bool NextElement();
    bool NameAt(qsizetype i) const; // the tag name (or a name beginning with it) at index i
    // TagSource is cut from the text only when someone needs it: elements that FindTag passes over
    // cost their opening tag only, however deeply they nest.
    void EnsureTagSource();
    void BuildClosings();
    int32_t ScanClosing(int32_t from) const;

    int32_t m_elementStart = -1;
    int32_t m_elementClose = 0; // 0: runs to the end of the text
    bool m_tagSourceReady = true;
    bool m_closingsBuilt = false;
    std::vector<std::pair<int32_t, int32_t>> m_closings; // opening "<" -> closing "<" (0: none), ascending
};
