/*
 * This is the codec for single host labels. Encoding runs nameprep (drop, refuse, map, compose,
 * normalize) and then writes Punycode behind "xn--"; decoding reverses only the Punycode step and
 * checks each code point it yields. Both return an empty array when there is no result, and the
 * reason is usually in err. The Tables object holds no data of its own: it verifies the static
 * tables' order once and then offers lookups in them. Nothing here keeps state between calls, so
 * threads can work side by side.
 */
#include "IdnCodec.h"

#include "IdnTables.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <stdexcept>

namespace qx::idn {
namespace {

// Punycode's parameters from RFC 3492; encoder and decoder have to share them, or the names would
// not match those of other programs.
constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
constexpr uint32_t kInitialBias = 72, kInitialN = 128;
// Values are kept in 64 bits but limited to 32, so the checks can notice an overflow before
// anything wraps.
constexpr uint64_t kMaxInt = 0xFFFFFFFFu;
// Real labels are at most 63 octets; anything far longer is refused before the quadratic Punycode
// loops can be made to run for long.
constexpr std::size_t kMaxLabelLength = 1024;

// Arithmetic layout of the Hangul syllables: 19 leading consonants, 21 vowels and 28 endings,
// 11172 in all. kTBase lies one below the first trailing consonant, so index 0 means no ending.
constexpr uint32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr uint32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount,
                   kSCount = kLCount * kNCount;

// Binary search, which works only on ascending tables; the Tables constructor checks that.
bool contains(const char32_t *first, std::size_t count, uint32_t cp)
{
    return std::binary_search(first, first + count, char32_t(cp));
}

bool isBasic(uint32_t cp)
{
    return (cp >= 0x30 && cp <= 0x3F) || (cp >= 0x41 && cp <= 0x5A) || (cp >= 0x61 && cp <= 0x7B) || cp == 0x2D;
}

// 0 to 25 give a to z and 26 to 35 give 0 to 9; d has to be below kBase.
char encodeDigit(uint32_t d)
{
    return d < 26 ? char('a' + d) : char('0' + (d - 26));
}

// RFC 3492 digit value, or kBase for a character that is not a digit.
uint32_t decodeDigit(char c)
{
    if (c >= '0' && c <= '9')
        return uint32_t(c - '0' + 26);
    if (c >= 'A' && c <= 'Z')
        return uint32_t(c - 'A');
    if (c >= 'a' && c <= 'z')
        return uint32_t(c - 'a');
    return kBase;
}

// k - bias held between 1 and 26. The limits are compared first, so the unsigned subtraction
// cannot wrap. With the initial bias 72, k = 36 and 72 give 1 and k = 108 gives 26.
uint32_t threshold(uint32_t k, uint32_t bias)
{
    return k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
}

bool hasPrefix(QByteArrayView label)
{
    return label.size() >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' && label[3] == '-';
}

} // namespace

Tables::Tables()
{
    // An unsorted table would make the binary searches miss entries without a sign, so
    // construction fails instead. The prohibited ranges are not checked because they are scanned
    // one by one.
    auto sorted = [](const char32_t *a, std::size_t n) { return std::is_sorted(a, a + n); };
    bool ok = sorted(kMapNothing, kMapNothingCount) && sorted(kGeneralProhibited, kGeneralProhibitedCount)
              && sorted(kProhibit, kProhibitCount)
              && std::is_sorted(kReplaceMaps, kReplaceMaps + kReplaceMapCount,
                                [](const ReplaceEntry &a, const ReplaceEntry &b) { return a.from < b.from; })
              && std::is_sorted(kCombiningClasses, kCombiningClasses + kCombiningClassCount,
                                [](const CombiningEntry &a, const CombiningEntry &b) { return a.cp < b.cp; });
    if (!ok)
        throw std::runtime_error("IDN tables are not sorted");
}

bool Tables::MapsToNothing(uint32_t cp) const
{
    return contains(kMapNothing, kMapNothingCount, cp);
}

bool Tables::Prohibited(uint32_t cp) const
{
    if (contains(kProhibit, kProhibitCount, cp) || contains(kGeneralProhibited, kGeneralProhibitedCount, cp))
        return true;
    for (std::size_t i = 0; i < kProhibitRangeCount; ++i)
        if (cp >= kProhibitRanges[i].first && cp <= kProhibitRanges[i].last)
            return true;
    return false;
}

// Returns a pointer into the static data, to be read for *length code points, or null when cp has
// no mapping; *length is then left untouched.
const char32_t *Tables::Replacement(uint32_t cp, int *length) const
{
    const ReplaceEntry *end = kReplaceMaps + kReplaceMapCount;
    const ReplaceEntry *it = std::lower_bound(kReplaceMaps, end, cp,
                                              [](const ReplaceEntry &e, uint32_t v) { return e.from < v; });
    if (it == end || it->from != cp)
        return nullptr;
    *length = it->length;
    return kReplaceData + it->offset;
}

// Code points without an entry have class 0, the class that reordering never moves.
int Tables::CombiningClass(uint32_t cp) const
{
    const CombiningEntry *end = kCombiningClasses + kCombiningClassCount;
    const CombiningEntry *it = std::lower_bound(kCombiningClasses, end, cp,
                                                [](const CombiningEntry &e, uint32_t v) { return e.cp < v; });
    return it != end && it->cp == cp ? it->cls : 0;
}

// The caller owns the object. The constructor's exception passes through.
const Tables *GetInitializeTable()
{
    return new Tables();
}

// Collects six bits from each continuation byte: C3 A9 gives (3 << 6) | 0x29 = U+00E9. On failure
// out is empty and err is set; on success err is left as it was. Leads of five and six byte forms
// are accepted, so later steps have to check the range themselves.
bool utf8_to_ucs4(QByteArrayView utf8, CodePoints &out, int32_t &err)
{
    out.clear();
    out.reserve(std::size_t(utf8.size()));
    uint32_t cp = 0;
    int remaining = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const uint8_t b = uint8_t(utf8[i]);
        if (remaining > 0) {
            if (b < 0x80) {
                err = errUtf8AsciiInSequence;
                out.clear();
                return false;
            }
            if ((b & 0xC0) != 0x80) {
                err = errUtf8BadContinuation;
                out.clear();
                return false;
            }
            cp = (cp << 6) | (b & 0x3F);
            if (--remaining == 0)
                out.push_back(cp);
            continue;
        }
        if (b < 0x80) {
            out.push_back(b);
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F, remaining = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F, remaining = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07, remaining = 3;
        } else if ((b & 0xFC) == 0xF8) {
            cp = b & 0x03, remaining = 4;
        } else if ((b & 0xFE) == 0xFC) {
            cp = b & 0x01, remaining = 5;
        } else {
            err = errUtf8BadLead;
            out.clear();
            return false;
        }
    }
    if (remaining > 0)
        out.push_back(cp); // cut short by the end: keep the bits read so far
    return true;
}

QByteArray ucs4_to_utf8(const CodePoints &cps, int32_t &err)
{
    err = errNone;
    QByteArray out;
    out.reserve(qsizetype(cps.size()));
    for (uint32_t cp : cps) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp <= 0xFFFF) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp <= 0x1FFFFF) {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            // Four bytes carry 21 bits at most; a larger value discards the whole text.
            err = errCodePointTooLarge;
            return {};
        }
    }
    return out;
}

// Appends the two or three parts of a syllable, or cp itself when it is none. U+D55C has s =
// 10588: 10588 / 588 = 18 gives U+1112, the remainder 4 gives vowel 0, U+1161, and 10588 % 28 = 4
// gives U+11AB.
void hangul_decompose(uint32_t cp, CodePoints &out)
{
    const uint32_t s = cp - kSBase;
    if (cp < kSBase || s >= kSCount) {
        out.push_back(cp);
        return;
    }
    out.push_back(kLBase + s / kNCount);
    out.push_back(kVBase + (s % kNCount) / kTCount);
    if (s % kTCount != 0)
        out.push_back(kTBase + s % kTCount);
}

// Joins each code point with the last one written where they fit. As the result replaces that last
// one, a consonant and vowel joined first can still take an ending: U+1112 U+1161 becomes U+D558,
// and U+11AB then makes it U+D55C.
void hangul_compose(CodePoints &cps)
{
    if (cps.empty())
        return;
    CodePoints out;
    out.reserve(cps.size());
    out.push_back(cps[0]);
    for (std::size_t i = 1; i < cps.size(); ++i) {
        const uint32_t next = cps[i];
        uint32_t &last = out.back();
        if (last >= kSBase && last < kSBase + kSCount && (last - kSBase) % kTCount == 0 && next >= 0x11A8
            && next <= 0x11C2) {
            last += next - kTBase;
        } else if (last >= kLBase && last <= 0x1112 && next >= kVBase && next <= 0x1175) {
            last = kSBase + ((last - kLBase) * kVCount + (next - kVBase)) * kTCount;
        } else {
            out.push_back(next);
        }
    }
    cps.swap(out);
}

// Sorts each run of combining marks by class, keeping equal classes in their order. Marks of
// classes 230, 220 after a letter become 220, 230. Class 0 ends the inner loop, so no mark passes
// a base letter. Passes repeat until one moves nothing.
void apply_cannonical_ordering(const Tables &t, CodePoints &cps)
{
    if (cps.size() < 2)
        return;
    bool moved = true;
    while (moved) {
        moved = false;
        int prev = t.CombiningClass(cps[0]);
        for (std::size_t i = 1; i < cps.size(); ++i) {
            const int cls = t.CombiningClass(cps[i]);
            if (cls != 0 && cls < prev) {
                for (std::size_t j = i; j > 0 && t.CombiningClass(cps[j - 1]) > cls; --j)
                    std::swap(cps[j - 1], cps[j]);
                moved = true;
            } else {
                prev = cls;
            }
        }
    }
}

// On failure out is empty and err is set. out has to be a different object from in, as it is
// cleared first.
bool nameprep(const Tables &t, const CodePoints &in, CodePoints &out, int32_t &err)
{
    out.clear();
    out.reserve(in.size());
    for (uint32_t cp : in) {
        // Dropped code points are skipped before the prohibited check, so being in both tables
        // does not refuse the label.
        if (t.MapsToNothing(cp))
            continue;
        if (t.Prohibited(cp)) {
            err = errProhibited;
            out.clear();
            return false;
        }
        int length = 0;
        // The range ends a little past the last syllable; hangul_decompose hands those extra
        // values back unchanged.
        if (cp >= kSBase && cp <= 0xD7AF) {
            hangul_decompose(cp, out);
        } else if (const char32_t *rep = t.Replacement(cp, &length)) {
            CodePoints piece(rep, rep + length);
            apply_cannonical_ordering(t, piece);
            out.insert(out.end(), piece.begin(), piece.end());
        } else {
            out.push_back(cp);
        }
    }
    hangul_compose(out);

    // Normalization form KC of Unicode 3.2, as nameprep (RFC 3491) asks for after the mapping: a
    // letter and its combining accent, or a compatibility character such as "①", must give the name
    // registries hold, not another one. What the normalization yields is checked for prohibited code
    // points again.
    if (std::any_of(out.begin(), out.end(), [](uint32_t cp) { return cp > 0x10FFFF; })) {
        // A QString holds UTF-16, which has no form for values past U+10FFFF, so they are refused
        // before the conversion.
        err = errProhibited;
        out.clear();
        return false;
    }
    // Normalization leaves pure ASCII as it is, so such labels skip the round trip through
    // QString.
    if (std::any_of(out.begin(), out.end(), [](uint32_t cp) { return cp >= 0x80; })) {
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(out.data()), qsizetype(out.size()));
        const QList<uint> normalized = text.normalized(QString::NormalizationForm_KC, QChar::Unicode_3_2).toUcs4();
        out.assign(normalized.begin(), normalized.end());
        for (uint32_t cp : out) {
            // ASCII that the normalization produced is left to encode, which tests it with
            // isBasic.
            if (cp >= 0x80 && t.Prohibited(cp)) {
                err = errProhibited;
                out.clear();
                return false;
            }
        }
    }
    return true;
}

// Computes the bias for the next number from the delta just coded, so that the thresholds follow
// its likely size. The first delta is damped by 700, later ones by 2. For delta 745, count 6 and
// first set: 745 / 700 = 1, 1 / 6 adds 0, and 36 * 1 / 39 gives bias 0. count must not be 0.
int adapt(uint32_t delta, uint32_t count, bool first)
{
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / count;
    uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return int(k + (kBase * delta) / (delta + kSkew));
}

QByteArray encode(const Tables &t, const CodePoints &label, int32_t &err)
{
    if (label.size() >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' && label[3] == '-') {
        err = errHasPrefix;
        return {};
    }
    // Without a code point above "z" the label goes unchanged into the host name, and nameprep is
    // not run on it.
    if (std::none_of(label.begin(), label.end(), [](uint32_t cp) { return cp > 0x7A; })) {
        err = errNothingToEncode;
        return {};
    }
    if (label.size() > kMaxLabelLength) {
        err = errOverflow;
        return {};
    }
    CodePoints prepared;
    if (!nameprep(t, label, prepared, err) || prepared.empty())
        return {};
    if (prepared.size() >= 4 && prepared[0] == 'x' && prepared[1] == 'n' && prepared[2] == '-' && prepared[3] == '-') {
        // "XN--..." prepares to the prefix: such a label is no name to encode either.
        err = errHasPrefix;
        return {};
    }

    QByteArray out;
    std::size_t basicCount = 0;
    for (uint32_t cp : prepared) {
        if (cp >= 0x80)
            continue;
        if (!isBasic(cp)) {
            err = errProhibited; // U+037A and U+33C7 map to a space and a full stop
            return {};
        }
        // The basic code points go out first, in their original order; the loop further down only
        // codes where the others are to be inserted.
        out += char(cp);
        ++basicCount;
    }
    // The mapping can leave plain ASCII, for instance from fullwidth letters; such a label needs
    // no prefix.
    if (basicCount == prepared.size())
        return out;

    out.prepend("xn--");
    // The hyphen divides the basic part from the digits and is left out when there is no basic
    // part.
    if (basicCount > 0)
        out += '-';
    uint64_t n = kInitialN, delta = 0;
    uint32_t bias = kInitialBias;
    std::size_t handled = basicCount;
    while (handled < prepared.size()) {
        // Finds the smallest code point not yet coded; each round of the outer loop handles every
        // occurrence of that one value.
        uint64_t m = UINT64_MAX;
        for (uint32_t cp : prepared)
            if (cp >= n && cp < m)
                m = cp;
        // The limit is divided instead of multiplying the left side, so the test itself cannot
        // overflow.
        if ((m - n) > (kMaxInt - delta) / (handled + 1)) {
            err = errOverflow;
            return {};
        }
        // Each skipped value of n counts once for every insertion position. For "bücher", five
        // basic letters are handled and m is 252, so delta is (252 - 128) * 6 = 744.
        delta += (m - n) * (handled + 1);
        n = m;
        for (uint32_t cp : prepared) {
            // Every smaller code point passed moves the position on by one: the "b" before "ü"
            // makes delta 745.
            if (cp < n && ++delta > kMaxInt) {
                err = errOverflow;
                return {};
            }
            if (cp != n)
                continue;
            // Writes delta as digits of varying base, lowest first; a digit below its threshold
            // ends the number. 745 gives 10, then 21, then 0, which is "kva", so "bücher" becomes
            // "xn--bcher-kva".
            uint64_t q = delta;
            for (uint32_t k = kBase;; k += kBase) {
                const uint32_t th = threshold(k, bias);
                if (q < th)
                    break;
                out += encodeDigit(uint32_t(th + (q - th) % (kBase - th)));
                q = (q - th) / (kBase - th);
            }
            out += encodeDigit(uint32_t(q));
            bias = uint32_t(adapt(uint32_t(delta), uint32_t(handled + 1), handled == basicCount));
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

QByteArray decode(const Tables &t, QByteArrayView label, int32_t &err)
{
    if (!hasPrefix(label)) {
        // Also a label that holds the prefix somewhere later: it is no Punycode label.
        err = errNoPrefix;
        return {};
    }
    {
        QByteArray rest = label.toByteArray();
        // Every occurrence of the prefix is removed for this test alone, so "xn--xn--" counts as
        // empty too; decoding works on the untouched label.
        rest.replace("xn--", "");
        if (rest.trimmed().isEmpty()) {
            err = errEmptyAfterPrefix;
            return {};
        }
    }
    const QByteArrayView input = label.sliced(4);
    if (std::size_t(input.size()) > kMaxLabelLength) {
        err = errOverflow;
        return {};
    }
    CodePoints out;
    // The last hyphen is the divider, since the basic part may hold hyphens of its own. Without
    // one the index is -1, the copy loop does not run and all input is digits.
    const qsizetype delimiter = input.lastIndexOf('-');
    for (qsizetype j = 0; j < delimiter; ++j) {
        const uint8_t c = uint8_t(input[j]);
        if (c >= 0x80) {
            err = errBadPunycode;
            return {};
        }
        out.push_back(c);
    }
    qsizetype in = delimiter >= 0 ? delimiter + 1 : 0;
    if (in >= input.size()) {
        // Only basic code points: "xn--paypal-" is no internationalised label.
        err = errBadPunycode;
        return {};
    }
    uint64_t n = kInitialN, i = 0;
    uint32_t bias = kInitialBias;
    bool first = true;
    while (in < input.size()) {
        const uint64_t oldi = i;
        uint64_t w = 1;
        for (uint32_t k = kBase;; k += kBase) {
            // The input ended inside a number: its last digit was not below the threshold.
            if (in >= input.size()) {
                err = errBadPunycode;
                return {};
            }
            const uint32_t digit = decodeDigit(input[in++]);
            // Tested by division first, so that i + digit * w stays within 32 bits. For "kva" the
            // sum is 10 + 21 * 35 + 0 = 745.
            if (digit >= kBase || digit > (kMaxInt - i) / w) {
                err = digit >= kBase ? errBadPunycode : errOverflow;
                return {};
            }
            i += digit * w;
            const uint32_t th = threshold(k, bias);
            if (digit < th)
                break;
            if (w > kMaxInt / (kBase - th)) {
                err = errOverflow;
                return {};
            }
            w *= kBase - th;
        }
        // The length after the insertion, which is also the number of possible positions.
        const uint64_t length = out.size() + 1;
        bias = uint32_t(adapt(uint32_t(i - oldi), uint32_t(length), first));
        first = false;
        if (i / length > kMaxInt - n) {
            err = errOverflow;
            return {};
        }
        // i carries both results: the quotient advances the code point and the remainder is the
        // position. 745 / 6 = 124 gives 128 + 124 = 252, "ü", and 745 % 6 = 1 puts it after the
        // "b".
        n += i / length;
        i %= length;
        // Surrogates and values past U+10FFFF are no characters, and prohibited ones could not
        // come from encode either; one such code point refuses the whole label.
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF) || t.Prohibited(uint32_t(n))) {
            err = n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF) ? errBadPunycode : errProhibited;
            return {};
        }
        out.insert(out.begin() + qsizetype(i), uint32_t(n));
        // The next number counts from behind the inserted code point, as in the encoder.
        ++i;
    }
    return ucs4_to_utf8(out, err);
}

} // namespace qx::idn
