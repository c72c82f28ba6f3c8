/*
 * Turns field values into the fixed-width bytes of a record and back. EncodeField trims the text,
 * converts it by the field's type letter and pads the result; DecodeField strips the padding and
 * reverses the conversion. FieldDecoder stands in front of DecodeField and keeps recent results
 * for each field, so a value that comes back soon can skip the decode. Those kept texts are its
 * only changing state, and Forget drops them.
 */
#include "DbfFields.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/TextCodec.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx::dbf {

namespace {

// Cuts only the end; leading blanks stay part of the value.
QString trimRightControls(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= ' ')
        --e;
    return s.left(e);
}

// The result is a view into the same bytes and must not outlive them. All blanks give an empty
// view.
QByteArrayView trimBlanks(QByteArrayView b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && b[s] == ' ')
        ++s;
    while (e > s && b[e - 1] == ' ')
        --e;
    return b.sliced(s, e - s);
}

bool twoDigits(QStringView part, int &out)
{
    // isDigit also accepts digits of other scripts, so the comparison with '9' keeps the
    // arithmetic below to ASCII. The size test comes first because a short text yields a shorter
    // part.
    if (part.size() != 2 || !part[0].isDigit() || !part[1].isDigit()
        || part[0].unicode() > '9' || part[1].unicode() > '9')
        return false;
    out = (part[0].unicode() - '0') * 10 + (part[1].unicode() - '0');
    return true;
}

// "dd.mm.yy" to "yyyymmdd"; years above 50 are 19yy, the others 20yy.
bool encodeDate(const QString &text, QByteArray &out)
{
    int day = 0, month = 0, year = 0;
    if (!twoDigits(QStringView(text).mid(0, 2), day) || !twoDigits(QStringView(text).mid(3, 2), month)
        || !twoDigits(QStringView(text).mid(6, 2), year))
        return false;
    // The century has to be settled before the validity check, which needs it for leap days:
    // "29.02.00" passes because 2000 is a leap year.
    year += year > 50 ? 1900 : 2000;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    out = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    return true;
}

bool encodeNumber(const FieldInfo &field, const QString &text, QByteArray &out)
{
    long double value = 0;
    if (!qx::TryStrToFloat(text, value))
        return false;
    // The field length serves as the number of significant digits, so the text can still be wider
    // than the field. With length 5 and 2 decimals, 1234.5 becomes "1234.50", seven bytes, which
    // EncodeField refuses.
    return FormatFixed(value, field.length, field.decimals, out);
}

QByteArray encodeLogical(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("YES"))
        return "T";
    if (upper == QLatin1String("FALSE") || upper == QLatin1String("NO"))
        return "F";
    // Any other text is stored as a blank, which DecodeField gives back as empty text.
    return " ";
}

} // namespace

bool FormatFixed(long double value, int precision, int decimals, QByteArray &out)
{
    if (!std::isfinite(value))
        return false;
    // These limits also bound the text: 18 integer digits, a sign, a point and 60 decimals fit in
    // buf.
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 60);
    char buf[160];
    // Round to the significant digits first, as the fixed format of the run time does.
    std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, value);
    // The exponent is read after rounding, which may add a digit: 999.96 with precision 3 prints
    // as 1.00e+03, and exponent 3 means four integer digits, so it is refused.
    const char *e = std::strchr(buf, 'e');
    if (!e || std::atoi(e + 1) >= precision)
        return false;
    // Reading the rounded text back turns the digits beyond the precision into zeros: 12.3456 with
    // precision 3 and 4 decimals gives "12.3000".
    const long double rounded = std::strtold(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, rounded);
    out = QByteArray(buf);
    if (out.startsWith('-') && out.count('0') + out.count('.') == out.size() - 1)
        out.remove(0, 1); // no "-0.00"
    return true;
}

EncodeResult EncodeField(const FieldInfo &field, const QString &given, QByteArray &out)
{
    const QString text = trimRightControls(given);
    const bool logical = field.type == 'L';
    // This limit counts characters, the later ones count bytes. Logical words may be longer than
    // their field because a single letter is stored. `out` is written only when the result is Ok.
    if (text.size() > field.length && !(logical && text.size() <= 5))
        return EncodeResult::TooLong;

    QByteArray value;
    if (!text.isEmpty()) {
        switch (field.type) {
        case 'L':
            value = encodeLogical(text);
            break;
        case 'D':
            if (!encodeDate(text, value))
                return EncodeResult::BadData;
            break;
        case 'F':
        case 'N':
            if (!encodeNumber(field, text, value))
                return EncodeResult::BadData;
            if (value.size() > field.length) // never spills into the next field
                return EncodeResult::BadData;
            break;
        default: {
            // Letters may take several bytes: six Cyrillic letters pass the check above for a
            // field of 10, need 12 bytes and are cut to five letters.
            const QByteArray utf8 = text.toUtf8();
            value = utf8.left(qx::Utf8PrefixLength(utf8, field.length));
        }
        }
    }
    // Past this check the pad length cannot be negative. Empty text arrives here with no bytes and
    // is stored as all blanks.
    if (value.size() > field.length)
        return EncodeResult::TooLong;
    const QByteArray pad(field.length - value.size(), ' ');
    const bool padLeft = field.type == 'F' || field.type == 'N' || field.type == 'M';
    out = padLeft ? pad + value : value + pad;
    return EncodeResult::Ok;
}

QString DecodeField(const FieldInfo &field, QByteArrayView stored, bool oem)
{
    const QByteArrayView v = trimBlanks(stored);
    switch (field.type) {
    case 'L':
        if (v.isEmpty())
            return {};
        switch (v[0]) {
        case 'T': case 'Y': case 't': case 'y':
            return QStringLiteral("True");
        case 'F': case 'N': case 'f': case 'n':
            return QStringLiteral("False");
        default:
            // An unknown mark such as '?' gives one space, which tells it from the empty text of a
            // blank field.
            return QStringLiteral(" ");
        }
    case 'D': {
        if (v.isEmpty())
            return {};
        if (v.size() >= 8) { // "yyyymmdd" to "dd.mm.yy" in one allocation
            QString out(8, Qt::Uninitialized);
            QChar *d = out.data();
            // Source position of each output character, -1 for a point: "20240305" becomes
            // "05.03.24".
            const char order[8] = {6, 7, -1, 4, 5, -1, 2, 3};
            for (int i = 0; i < 8; ++i)
                d[i] = order[i] < 0 ? QChar(u'.') : QChar(uchar(v[order[i]]));
            return out;
        }
        // A shorter value keeps its points and loses the missing parts: "202403" gives ".03.24".
        const QString s = QString::fromLatin1(v);
        return s.mid(6, 2) + u'.' + s.mid(4, 2) + u'.' + s.mid(2, 2);
    }
    case 'F':
    case 'N':
        return QString::fromLatin1(v);
    case 'C':
        return qx::DecodeText(v, oem ? qx::LegacyCodePage::Cp866 : qx::LegacyCodePage::Cp1251);
    default:
        return qx::DecodeText(v);
    }
}

// m_kept takes its size from the member m_fields, not from the parameter, which is already moved
// from; this relies on m_fields being declared first.
FieldDecoder::FieldDecoder(std::vector<FieldInfo> fields, bool oem)
    : m_fields(std::move(fields)), m_kept(m_fields.size()), m_oem(oem)
{
}

namespace {

bool sameBytes(const QByteArray &kept, QByteArrayView stored)
{
    return kept.size() == stored.size() && std::memcmp(kept.constData(), stored.data(), size_t(stored.size())) == 0;
}

// After this many decodes that missed the last text, a field whose older texts served fewer than one in
// four stops looking at them.
constexpr uint32_t kJudgeAfter = 64;

} // namespace

// The returned reference points into a kept slot, which a later Decode of the same field may
// overwrite and Forget clears; copy the text to hold it longer.
const QString &FieldDecoder::Decode(size_t index, QByteArrayView record)
{
    const FieldInfo &f = m_fields[index];
    const QByteArrayView stored = record.sliced(f.offset, f.length);
    Field &k = m_kept[index];
    if (k.count > 0) {
        if (sameBytes(k.recent[k.newest].stored, stored))
            return k.recent[k.newest].text;
        if (!k.lastOnly) {
            // Counted before the older texts are searched, so olderHits is always a share of
            // missedLast.
            ++k.missedLast;
            for (size_t i = 0; i < k.count; ++i)
                if (i != k.newest && sameBytes(k.recent[i].stored, stored)) {
                    ++k.olderHits;
                    k.newest = i;
                    return k.recent[i].text;
                }
            // At 64 misses, 15 older hits (60 < 64) end the search and 16 keep it. Only Forget
            // turns it on again.
            if (k.missedLast >= kJudgeAfter && k.olderHits * 4 < k.missedLast)
                k.lastOnly = true;
        }
    }
    // Slots fill in order, then are replaced in turn from slot 0, however recently they were used.
    const size_t slot = k.count < kRecent ? k.count++ : k.next++ % kRecent;
    Kept &kept = k.recent[slot];
    kept.text = DecodeField(f, stored, m_oem);
    // The bytes are copied because `stored` only points into the caller's record.
    kept.stored.resize(stored.size());
    std::memcpy(kept.stored.data(), stored.data(), size_t(stored.size()));
    k.newest = slot;
    return kept.text;
}

void FieldDecoder::Forget()
{
    for (Field &k : m_kept)
        k = Field();
}

} // namespace qx::dbf
