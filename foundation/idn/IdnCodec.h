#pragma once
// The steps inside the IDN converter: UTF-8 to code points and back, nameprep, and one label to and
// from Punycode. Each step reports its outcome in `err` (codes below); none of them raises.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace qx::idn {

enum ErrorCode : int32_t {
    errNone = 0,
    errTablesNotReady = 1,      // tables are being built or building them failed
    errUtf8AsciiInSequence = 2, // UTF-8: byte below 0x80 inside a multi-byte sequence
    errUtf8BadLead = 3,         // UTF-8: byte that cannot open a sequence
    errUtf8BadContinuation = 5, // UTF-8: bad continuation byte
    errEncodeRaised = 6,        // something failed inside Encode
    errCodePointTooLarge = 7,   // code point of more than 21 bits while writing UTF-8
    errHasPrefix = 8,           // label already begins with the prefix
    errNothingToEncode = 9,     // label has no code point above "z"
    errProhibited = 10,         // prohibited code point (nameprep), or one Punycode cannot carry
    errNoPrefix = 11,           // label to decode does not begin with the prefix
    errEmptyAfterPrefix = 12,   // label to decode is empty after removing the prefix
    errOverflow = 13,           // label too long for Punycode's 32-bit arithmetic
    errBadPunycode = 14,        // not valid Punycode (bad digit, code point out of range, no encoded part)
    errUrlRaised = -1,          // something failed inside Decode, EncodeURL or DecodeURL
};

using CodePoints = std::vector<uint32_t>;

// The immutable tables (built once by GetInitializeTable, read by every thread).
class Tables {
public:
    // Checks the generated arrays (sorted, sizes); throws std::runtime_error when they are not.
    Tables();
    bool MapsToNothing(uint32_t cp) const;
    bool Prohibited(uint32_t cp) const; // "prohibit", "general_prohibited" or a prohibited range
    // The replacement of `cp`, or null; `length` receives its size.
    const char32_t *Replacement(uint32_t cp, int *length) const;
    int CombiningClass(uint32_t cp) const;
};

const Tables *GetInitializeTable();

// UTF-8 to code points (lead bytes of up to six-byte forms; overlong forms are taken as they come).
bool utf8_to_ucs4(QByteArrayView utf8, CodePoints &out, int32_t &err);
// Code points to UTF-8 (up to 21 bits); empty with errCodePointTooLarge beyond.
QByteArray ucs4_to_utf8(const CodePoints &cps, int32_t &err);

void hangul_decompose(uint32_t cp, CodePoints &out);
void hangul_compose(CodePoints &cps);
void apply_cannonical_ordering(const Tables &t, CodePoints &cps);
// Mapping, prohibition, Hangul steps and normalization form KC (Unicode 3.2); false (errProhibited)
// on a prohibited code point.
bool nameprep(const Tables &t, const CodePoints &in, CodePoints &out, int32_t &err);

int adapt(uint32_t delta, uint32_t count, bool first);
// One label to its ASCII form ("xn--..." or, when nameprep leaves only basic code points, those);
// empty when the label is to be copied unchanged (err tells why).
QByteArray encode(const Tables &t, const CodePoints &label, int32_t &err);
// One "xn--" label to its readable form as UTF-8; empty when the label is to be kept (err tells why).
QByteArray decode(const Tables &t, QByteArrayView label, int32_t &err);

} // namespace qx::idn
