/*
 * Cuts, encodes, hashes and formats script strings in free functions that keep no state between
 * calls. Work on bytes goes through bytes and comes back through text, so digests and decoded data
 * return as raw characters, one per byte. SeparateLeft and SeparateRight both hand back the whole
 * input when the delimiter is missing, and FetchBin, the mail address functions and ParseURL build
 * on that. Dates pass through QDateTime on the way to or from Delphi values. Failure shows in the
 * result, such as an empty string, 0 or -1.
 */
#include "SynaCodecs.h"
#include "foundation/core/DelphiDateTime.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTimeZone>
#include <cstring>
#include <zlib.h>

namespace qx::syna {

namespace {

// Characters above U+00FF have no Latin-1 byte and are lost here, so the input must already hold
// one byte a character.
QByteArray bytes(const QString &s) { return s.toLatin1(); }
QString text(const QByteArray &b) { return QString::fromLatin1(b); }

// Indexed by Qt's dayOfWeek and month less one, as both count from 1, so Monday and January must
// stay first. The names are fixed English because mail dates do not follow the user's locale.
const char *const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Strips the space character only; QString::trimmed would also take tabs and line ends, which
// Fetch leaves in its pieces.
QString trimSpaces(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

QString encodeTriplets(const QString &value, const char *alsoEncoded)
{
    QString out;
    for (const char ch : bytes(value)) {
        const auto u = uint8_t(ch);
        // "%" is in the set itself, so DecodeURL can undo the result: "50%" becomes "50%25". A
        // zero byte is caught by the first test and never reaches strchr, which would match it
        // against the terminator.
        if (u <= 0x20 || u >= 0x7F || std::strchr("<>\"%{}|\\^[]`", ch) || (alsoEncoded && std::strchr(alsoEncoded, ch)))
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QLatin1Char(ch);
    }
    return out;
}

QString unquote(QString v)
{
    // Needs two characters, so that a lone quote is not taken for both the opening and the closing
    // one.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
    return v.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

} // namespace

// ---- text ----

QString SeparateLeft(const QString &value, const QString &delimiter)
{
    const int x = value.indexOf(delimiter);
    return x < 0 ? value : value.left(x);
}

QString SeparateRight(const QString &value, const QString &delimiter)
{
    const int x = value.indexOf(delimiter);
    return x < 0 ? value : value.mid(x + delimiter.size());
}

// Takes the piece before the delimiter off the front of value: "a,b,c" gives "a" and leaves "b,c".
// Both halves are worked out before value is overwritten.
QString FetchBin(QString &value, const QString &delimiter)
{
    const QString result = SeparateLeft(value, delimiter);
    const QString rest = SeparateRight(value, delimiter);
    // An unchanged rest means the delimiter was not found; the whole string was the last piece, so
    // value is emptied and a loop over the pieces can end.
    value = rest == value ? QString() : rest;
    return result;
}

QString Fetch(QString &value, const QString &delimiter)
{
    const QString result = trimSpaces(FetchBin(value, delimiter));
    value = trimSpaces(value);
    return result;
}

// digits is a minimum width, not a limit: 5 with 8 digits gives "00000101", with 2 digits "101".
QString IntToBin(int32_t value, int digits)
{
    QString r;
    int64_t x = value;
    do {
        // The remainder of a negative odd number is -1, hence the test against 0. A negative value
        // gives the digits of its magnitude, so -5 reads "101" like 5.
        r.prepend((x % 2) != 0 ? QLatin1Char('1') : QLatin1Char('0'));
        x /= 2;
    } while (x != 0);
    while (r.size() < digits) r.prepend(QLatin1Char('0'));
    return r;
}

int32_t BinToInt(const QString &value)
{
    // Unsigned, so that more than 32 digits wrap instead of overflowing; 32 ones come back as -1.
    // Reading stops at the first other character: "101x1" gives 5.
    uint32_t r = 0;
    for (const QChar c : value) {
        if (c == QLatin1Char('0')) r = r * 2;
        else if (c == QLatin1Char('1')) r = r * 2 + 1;
        else break;
    }
    return int32_t(r);
}

QString ReplaceString(const QString &value, const QString &search, const QString &replace)
{
    // Qt would match an empty search text at every position and insert the replacement there.
    if (search.isEmpty()) return value;
    QString r = value;
    return r.replace(search, replace);
}

bool IsBinaryString(const QString &value)
{
    const int n = value.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = value[i].unicode();
        if (u > 31 || u == 9) continue;
        // CR and LF count as text only as a pair, each checking its neighbour; a lone one makes
        // the string binary, as do the other control characters except tab.
        const bool crlf = u == 13 && i + 1 < n && value[i + 1] == QLatin1Char('\n');
        const bool lfAfterCr = u == 10 && i > 0 && value[i - 1] == QLatin1Char('\r');
        if (!crlf && !lfAfterCr) return true;
    }
    return false;
}

// Positions count from 1 as in Delphi, so Qt's -1 for "not found" turns into 0 by the same + 1
// that shifts a match.
int RPos(const QString &sub, const QString &value)
{
    if (sub.isEmpty()) return 0;
    return value.lastIndexOf(sub) + 1;
}

int RPosEx(const QString &sub, const QString &value, int from)
{
    if (sub.isEmpty() || from < 1) return 0;
    // from is the last position where a match may begin, though it may run beyond it: "ab" in
    // "abab" from 2 gives 1, from 3 gives 3.
    const int start = std::min<int>(from, value.size()) - 1;
    return value.lastIndexOf(sub, start) + 1;
}

int PosFrom(const QString &sub, const QString &value, int from)
{
    if (sub.isEmpty() || from < 1 || from > value.size()) return 0;
    return value.indexOf(sub, from - 1) + 1;
}

int32_t SwapBytes(int32_t value)
{
    // Unsigned, so that the right shift brings in zeros and not copies of the sign bit; 0x11223344
    // becomes 0x44332211.
    const auto u = uint32_t(value);
    return int32_t((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

// ---- dates ----

QString TimeZone()
{
    const int bias = QDateTime::currentDateTime().offsetFromUtc() / 60;
    // The sign is taken off before splitting into hours and minutes, so -210 minutes reads "-0330"
    // with no second sign in the minutes.
    const int a = std::abs(bias);
    return QStringLiteral("%1%2%3").arg(bias < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString Rfc822DateTime(long double t)
{
    const QDateTime d = DateTimeToQDateTime(t);
    return QStringLiteral("%1, %2 %3 %4 %5").arg(QLatin1String(kDays[d.date().dayOfWeek() - 1])).arg(d.date().day())
        .arg(QLatin1String(kMonths[d.date().month() - 1])).arg(d.toString(QStringLiteral("yyyy HH:mm:ss")), TimeZone());
}

QString CDateTime(long double t)
{
    const QDateTime d = DateTimeToQDateTime(t);
    // The day is padded with a blank to two places, giving "Jan  5 08:09:10".
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kMonths[d.date().month() - 1])).arg(d.date().day(), 2)
        .arg(d.toString(QStringLiteral("HH:mm:ss")));
}

QString SimpleDateTime(long double t) { return DateTimeToQDateTime(t).toString(QStringLiteral("yyMMdd HHmmss")); }

QString AnsiCDateTime(long double t)
{
    const QDateTime d = DateTimeToQDateTime(t);
    return QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(kDays[d.date().dayOfWeek() - 1]))
        .arg(QLatin1String(kMonths[d.date().month() - 1])).arg(d.date().day()).arg(d.toString(QStringLiteral("HH:mm:ss yyyy")));
}

// Takes "h:m" or "h:m:s" and answers -1 on failure, since 0 is a valid result, midnight.
long double GetTimeFromStr(const QString &value)
{
    const QStringList p = value.trimmed().split(QLatin1Char(':'));
    if (p.size() < 2 || p.size() > 3) return -1;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < p.size(); ++i) {
        bool ok = false;
        // Only two characters of the seconds are read, which drops a fraction: "56.789" counts as
        // 56.
        v[i] = p[i].left(i == 2 ? 2 : p[i].size()).toInt(&ok);
        if (!ok) return -1;
    }
    const QTime t(v[0], v[1], v[2]);
    return t.isValid() ? TimeToDateTime(t) : -1;
}

// Tries the mail form, then ISO, then the C form, and answers local time, or 0 when none fits.
long double DecodeRfcDateTime(const QString &value)
{
    QString v = value.trimmed();
    QDateTime d = QDateTime::fromString(v, Qt::RFC2822Date);
    if (!d.isValid()) d = QDateTime::fromString(v, Qt::ISODate);
    if (!d.isValid()) {
        // the C library's form: "Mon Dec 14 21:13:03 2026"
        v.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        d = QLocale::c().toDateTime(v, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
        // Changes only the label, not the clock reading: this form names no zone and is taken as
        // UTC, and toLocalTime below then does the shift.
        if (d.isValid()) d.setTimeSpec(Qt::UTC);
    }
    if (!d.isValid()) return 0;
    return QDateTimeToDateTime(d.toLocalTime());
}

long double GetUTTime()
{
    const QDateTime u = QDateTime::currentDateTimeUtc();
    // The UTC date and clock time go into a local-time QDateTime, the kind DecodeRfcDateTime also
    // hands to the conversion.
    return QDateTimeToDateTime(QDateTime(u.date(), u.time()));
}

// ---- encodings ----

QString DecodeURL(const QString &value)
{
    const QByteArray in = bytes(value);
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, as in "5%" or "%zz". "+" is
        // not turned into a space.
        if (in[i] == '%' && i + 2 < in.size() + 0 && std::isxdigit(uchar(in[i + 1])) && std::isxdigit(uchar(in[i + 2]))) {
            out += char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return text(out);
}

// Also encodes the characters that structure a URL, for a single name or value: "a/b c" gives
// "a%2Fb%20c", while EncodeURL gives "a/b%20c".
QString EncodeURLElement(const QString &value) { return encodeTriplets(value, ";/?:@=&#+"); }
QString EncodeURL(const QString &value) { return encodeTriplets(value, nullptr); }
QString EncodeBase64(const QString &value) { return text(bytes(value).toBase64()); }
QString DecodeBase64(const QString &value) { return text(QByteArray::fromBase64(bytes(value))); }
QString EncodeBase64mod(const QString &value) { return EncodeBase64(value).replace(QLatin1Char('/'), QLatin1Char(',')); }
QString DecodeBase64mod(const QString &value)
{
    QString v = value;
    return DecodeBase64(v.replace(QLatin1Char(','), QLatin1Char('/')));
}

int32_t Crc32(const QString &value)
{
    const QByteArray b = bytes(value);
    // The unsigned checksum is reinterpreted as Delphi's signed Integer, so one with the top bit
    // set turns negative: "123456789" gives 0xCBF43926, which is -873187034.
    return int32_t(uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size()))));
}

uint16_t Crc16(const QString &value)
{
    // The register starts full, shifts right and is returned without a final inversion, so an
    // empty string gives 65535.
    uint16_t crc = 0xFFFF;
    for (const char ch : bytes(value)) {
        crc ^= uint8_t(ch);
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return crc;
}

// The digest comes back as raw bytes, 16 characters here and 20 for SHA1, not as hex text.
QString MD4(const QString &value) { return text(QCryptographicHash::hash(bytes(value), QCryptographicHash::Md4)); }
QString SHA1(const QString &value) { return text(QCryptographicHash::hash(bytes(value), QCryptographicHash::Sha1)); }
QString HMAC_MD5(const QString &t, const QString &key)
{
    return text(QMessageAuthenticationCode::hash(bytes(t), bytes(key), QCryptographicHash::Md5));
}
QString HMAC_SHA1(const QString &t, const QString &key)
{
    return text(QMessageAuthenticationCode::hash(bytes(t), bytes(key), QCryptographicHash::Sha1));
}

// ---- headers, mail, URLs ----

QString GetParameter(const QString &value, const QString &parameter)
{
    // "; "-separated items, quotes protecting separators
    QStringList items;
    QString cur;
    bool quoted = false;
    for (const QChar c : value) {
        // The quote stays in cur for unquote to remove. A doubled quote inside a quoted value
        // flips the flag twice and so leaves it as it was.
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            items << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    items << cur;
    for (QString v : items) {
        v = v.trimmed();
        // Only a prefix test: asking for "name" also stops at "name2=x", but what follows is then
        // "2" and not "=", so the search goes on.
        if (!v.startsWith(parameter, Qt::CaseInsensitive)) continue;
        v = v.mid(parameter.size()).trimmed();
        if (v.isEmpty()) break;
        if (v[0] == QLatin1Char('=')) return unquote(v.mid(1).trimmed()).trimmed();
    }
    return QString();
}

// Without angle brackets both cuts return their input, so a bare address comes back whole, only
// trimmed.
QString GetEmailAddr(const QString &value) { return SeparateLeft(SeparateRight(value, QStringLiteral("<")), QStringLiteral(">")).trimmed(); }

QString GetEmailDesc(const QString &value)
{
    const QString v = value.trimmed();
    // Tries a quoted name, then the text before "<", then the text in parentheses. Comparing with
    // v tells whether the delimiter was there, which is why v is trimmed once beforehand.
    QString s = SeparateRight(v, QStringLiteral("\""));
    if (s != v) {
        s = SeparateLeft(s, QStringLiteral("\""));
    } else {
        s = SeparateLeft(v, QStringLiteral("<"));
        if (s == v) {
            s = SeparateRight(v, QStringLiteral("("));
            s = s != v ? SeparateLeft(s, QStringLiteral(")")) : QString();
        }
    }
    return s.trimmed();
}

QString ParseURL(const QString &url, UrlParts &p)
{
    // All fields are reset first, so nothing from an earlier URL stays in p. The port follows the
    // scheme below and gives way last to one written after the host.
    p = UrlParts{QStringLiteral("http"), {}, {}, {}, QStringLiteral("80"), {}, {}};
    QString rest = url;
    if (url.contains(QStringLiteral("://"))) {
        p.prot = SeparateLeft(url, QStringLiteral("://"));
        rest = SeparateRight(url, QStringLiteral("://"));
    }
    if (p.prot.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) p.port = QStringLiteral("443");
    if (p.prot.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0) p.port = QStringLiteral("21");
    const int at = rest.indexOf(QLatin1Char('@')), slash = rest.indexOf(QLatin1Char('/'));
    // An "@" after the first slash belongs to the path and does not mark credentials.
    if (at >= 0 && (at < slash || slash < 0)) {
        const QString cred = SeparateLeft(rest, QStringLiteral("@"));
        rest = SeparateRight(rest, QStringLiteral("@"));
        if (cred.contains(QLatin1Char(':'))) {
            // The split comes before decoding, so an encoded colon, "%3A", can be part of the user
            // name.
            p.user = DecodeURL(SeparateLeft(cred, QStringLiteral(":")));
            p.pass = DecodeURL(SeparateRight(cred, QStringLiteral(":")));
        } else {
            p.user = DecodeURL(cred);
        }
    }
    // Searched again because cutting off the credentials has moved the positions.
    const int x = rest.indexOf(QLatin1Char('/'));
    QString hostPart = x >= 0 ? rest.left(x) : rest;
    const QString path = x >= 0 ? rest.mid(x) : QStringLiteral("/");
    // A bracketed IPv6 host has colons of its own, so the port is looked for only after "]":
    // "[::1]:8080" gives host "::1" and port "8080".
    if (hostPart.startsWith(QLatin1Char('['))) {
        p.host = SeparateLeft(hostPart, QStringLiteral("]")).mid(1);
        hostPart = SeparateRight(hostPart, QStringLiteral("]"));
        if (hostPart.startsWith(QLatin1Char(':'))) p.port = hostPart.mid(1);
    } else if (hostPart.contains(QLatin1Char(':'))) {
        p.host = SeparateLeft(hostPart, QStringLiteral(":"));
        p.port = SeparateRight(hostPart, QStringLiteral(":"));
    } else {
        p.host = hostPart;
    }
    const int q = path.indexOf(QLatin1Char('?'));
    p.path = q >= 0 ? path.left(q) : path;
    p.para = q >= 0 ? path.mid(q + 1) : QString();
    if (p.host.isEmpty()) p.host = QStringLiteral("localhost");
    return path;
}

// ---- the program's ----

QString NumberToWebNumberX(int64_t val, QChar divchar, int divat)
{
    if (val == 0) return QStringLiteral("0");
    QString t = QString::number(val);
    t.remove(QLatin1Char(',')).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    // A group size of zero or less would break the modulo below, so the plain number is returned.
    if (divat <= 0 || t.size() <= divat) return t;
    QString sign;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        // The sign is set aside so that it is not counted as a digit: -123456 in threes gives
        // "-123,456".
        t.remove(0, 1);
    }
    QString out;
    int n = 0;
    for (int i = t.size() - 1; i >= 0; --i) {
        out.prepend(t[i]);
        // The i > 0 test keeps a divider from landing before the first digit when the length is a
        // multiple of divat.
        if (++n % divat == 0 && i > 0) out.prepend(divchar);
    }
    return sign + (out.isEmpty() ? QStringLiteral("0") : out);
}

} // namespace qx::syna
