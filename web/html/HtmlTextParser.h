#pragma once
// THTMLTextParser: a cursor over a page's text with the few scanning steps the tag parsers need.
// Positions are 1-based QString positions.
#include "foundation/core/TObject.h"

#include <QString>
#include <atomic>
#include <cstdint>

// A set of ASCII characters (characters above 127 are never members).
class TCharSet {
public:
    constexpr TCharSet() = default;
    static TCharSet Of(const char *chars);
    TCharSet &AddRange(char first, char last);
    bool Has(QChar c) const
    {
        const char16_t u = c.unicode();
        return u < 128 && ((u < 64 ? m_lo >> u : m_hi >> (u - 64)) & 1u);
    }
    bool IsEmpty() const { return m_lo == 0 && m_hi == 0; }
    // "-", "A"-"Z", "_", "a"-"z": the characters of tag and attribute names.
    static const TCharSet &NameChars();

private:
    uint64_t m_lo = 0, m_hi = 0;
};

class THTMLTextParser : public TObject {
    QX_OBJECT(THTMLTextParser, TObject)
public:
    THTMLTextParser() = default;
    ~THTMLTextParser() override { Stop(); }
    THTMLTextParser(const THTMLTextParser &) = delete;
    THTMLTextParser &operator=(const THTMLTextParser &) = delete;

    QString Text;
    int32_t EndPos = 0;   // the last position that may be read
    int32_t Position = 0; // 1 after SetData
    std::atomic<bool> Running{false};
    bool SpecialErased = false;
    bool EraseNoindexBlocks = false;

    // `length` -1 (or any negative value) for the whole text; never beyond the text.
    void SetData(const QString &text, int32_t length = -1);
    void Stop() { Running = false; }
    bool Eof() const
    {
        return !(Running.load(std::memory_order_relaxed) && Position > 0 && Position <= EndPos);
    }
    QChar Token() const { return Eof() ? QChar() : Text.at(Position - 1); }
    // One position on, then past any CR and LF; answers not Eof.
    bool Next();
    // Past spaces, CR and LF (not tabs); answers not Eof.
    bool FreeSpace();
    // The position of the first `s` at or after `from` (below 1 counts as 1), 0 when none.
    int32_t FindString(const QString &s, int32_t from) const;
    int32_t FindChar(QChar c, int32_t from) const;
    bool FindStringInPosition(const QString &s);
    bool FindCharInPosition(QChar c);
    bool CheckToken(const TCharSet &set) const { return !Eof() && set.Has(Token()); }
    // Reads until Eof, a character of `stop`, or (when `allowed` is not empty) one outside `allowed`.
    QString StringToken(const TCharSet &stop, const TCharSet &allowed, bool upper);
    // Reads the same token without building it: true when, upper-cased, it equals `upper`. `allowed`
    // must hold ASCII characters only.
    bool TokenIs(const TCharSet &stop, const TCharSet &allowed, const QString &upper)
    {
        return IsUpperOf(ReadTokenView(stop, allowed), upper);
    }
    // Reads the same token as a view of Text (`allowed` not empty).
    QStringView ReadTokenView(const TCharSet &stop, const TCharSet &allowed);
    // True when `token`, its ASCII letters upper-cased, equals `upper`.
    static bool IsUpperOf(QStringView token, const QString &upper);
    // A quoted value (to the same quote, which is passed over) or an unquoted one (to a blank or ">").
    QString ReadParamValue() { return ReadParamValueView().toString(); }
    void SkipParamValue() { (void)ReadParamValueView(); }
    // The value as a view of Text (valid while Text is unchanged).
    QStringView ReadParamValueView();
    // Once per SetData: removes comments, scripts, styles and, when asked, noindex blocks from Text.
    void EraseSpecialElements();
};
