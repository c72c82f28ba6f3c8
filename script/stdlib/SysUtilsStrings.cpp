// String and currency routines of SysUtils. Currency values are kept to four decimals; numbers are
// written and read locale-free with "." as the decimal separator, like the built-in routines.
#include "StdlibCommon.h"
#include "SysUtilsParts.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/DelphiFormat.h"
#include <cmath>

namespace pscript::stdlib {

namespace {

// QString::compare promises the sign of its answer, not its size, so results are reduced to -1, 0
// or 1 before scripts see them.
int sign(int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }

// The largest Int64 divided by 10000, so an accepted amount still fits an Int64 when counted in
// ten-thousandths.
constexpr long double kMaxCurrency = 922337203685477.5807L;

// `v` is a copy, so callers may pass the same variable for both parameters. `out` is written on
// success alone.
bool toCurrency(long double v, long double &out)
{
    if (!std::isfinite(v) || std::fabs(v) > kMaxCurrency) return false;
    // Under the default rounding mode a tie goes to the even neighbour: 0.03125 scales to 312.5,
    // becomes 312 and is kept as 0.0312.
    out = std::nearbyint(v * 10000.0L) / 10000.0L;
    return true;
}

// The shortest text of a currency value: exact to its four decimals.
QString currencyText(long double v)
{
    const int64_t scaled = std::llround(v * 10000.0L);
    // Negating in unsigned arithmetic also works for the lowest Int64, which has no positive
    // counterpart.
    const uint64_t mag = scaled < 0 ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    QString s = QString::number(mag / 10000);
    // Padding restores the zeros lost by the remainder: 3.05 scales to 30500, leaves 500, becomes
    // "0500" and is trimmed to "05". Without it the text would read 3.5.
    QString frac = QString::number(mag % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!frac.isEmpty()) s += QLatin1Char('.') + frac;
    // The sign comes from the scaled number, so a tiny negative value that rounds to zero is
    // written "0", not "-0".
    return scaled < 0 ? QLatin1Char('-') + s : s;
}

// Delphi's AnsiExtractQuotedStr from the start of `s`: the text between the quotes with doubled quotes
// made single. `closed` tells whether the closing quote was there.
QString extractQuoted(const QString &s, QChar quote, bool &closed)
{
    QString out;
    closed = false;
    // Starts after the opening quote, which the caller must have checked.
    int i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            // The pair is tested before a closing quote is accepted, so 'it''s' yields it's. Text
            // after the closing quote is ignored: 'ab'cd yields ab.
            if (i + 1 < s.size() && s[i + 1] == quote) { out += quote; i += 2; continue; }
            closed = true;
            break;
        }
        out += s[i++];
    }
    return out;
}


} // namespace

void RegisterSysUtilsStrings(ScriptEngine &e)
{
    auto N = [&](const char *decl, NativeFn fn) { e.registerFunction(QString::fromLatin1(decl), std::move(fn)); };

    N("function AnsiPos(const Substr, S: string): Integer;", [](NativeCall &c) {
        const QString &sub = c.toStr(0);
        // indexOf counts from 0 and answers -1 for no match, so adding 1 gives both the script's
        // 1-based position and its 0. An empty substring would match at the start, so it is
        // answered separately.
        c.setInt(sub.isEmpty() ? 0 : c.toStr(1).indexOf(sub) + 1);
    });
    N("function AnsiQuotedStr(const S: string; Quote: Char): string;", [](NativeCall &c) {
        const QChar q(char16_t(c.toInt(1)));
        QString s = c.toStr(0);
        // Inner quotes are doubled before the outer ones are added; the other way round the
        // enclosing quotes would be doubled too.
        s.replace(q, QString(q) + q);
        c.setStr(q + s + q);
    });
    N("function AnsiDequotedStr(const S: string; AQuote: Char): string;", [](NativeCall &c) {
        // a text that is not quoted, or whose closing quote is missing, comes back unchanged
        const QString &s = c.toStr(0);
        const QChar q(char16_t(c.toInt(1)));
        bool closed = false;
        if (s.isEmpty() || s[0] != q) { c.setStr(s); return; }
        const QString inner = extractQuoted(s, q, closed);
        c.setStr(closed ? inner : s);
    });
    N("function AnsiStrComp(S1, S2: PChar): Integer;", [](NativeCall &c) { c.setInt(sign(QString::compare(c.toStr(0), c.toStr(1)))); });
    N("function AnsiSameStr(const S1, S2: string): Boolean;", [](NativeCall &c) { c.setBool(c.toStr(0) == c.toStr(1)); });
    N("function IsValidIdent(const Ident: string; AllowDots: Boolean = False): Boolean;", [](NativeCall &c) {
        c.setBool(IsValidIdentifier(c.toStr(0), c.toBool(1)));
    });
    N("function LastDelimiter(const Delimiters, S: string): Integer;", [](NativeCall &c) {
        const QString &d = c.toStr(0), &s = c.toStr(1);
        // `i` is a 1-based position walked down from the end, so running out of text leaves 0 for
        // "none". Delimiters ".:" in "c:a.b" give 4.
        int i = int(s.size());
        while (i > 0 && !d.contains(s[i - 1])) --i;
        c.setInt(i);
    });
    N("function IsDelimiter(const Delimiters, S: string; Index: Integer): Boolean;", [](NativeCall &c) {
        const QString &s = c.toStr(1);
        const int64_t i = c.toInt(2);
        // The index is checked as a 64-bit number before it is narrowed to int, so a huge value
        // cannot wrap round to a valid position.
        c.setBool(i >= 1 && i <= s.size() && c.toStr(0).contains(s[int(i - 1)]));
    });
    N("function StrPas(const Str: PChar): string;", [](NativeCall &c) { c.setStr(c.toStr(0)); });
    N("function AdjustLineBreaks(const S: string): string;", [](NativeCall &c) {
        // every CR, LF or CRLF becomes CRLF, the line break of the files old scripts wrote
        const QString &s = c.toStr(0);
        QString out;
        out.reserve(s.size());
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == u'\r' || s[i] == u'\n') {
                // Skipping the LF of a CRLF keeps the pair as one break. The reverse order, LF
                // then CR, counts as two.
                if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
                out += QLatin1String("\r\n");
            } else {
                out += s[i];
            }
        }
        // Each lone CR or LF grows to two characters, so the result can be twice as long as the
        // input and its length is checked before it is handed back.
        c.checkLength(out.size());
        c.setStr(out);
    });
    N("procedure FmtStr(var Result: string; const Format: string; const Args: array of const);", [](NativeCall &c) {
        // The 2 is the index of the Args parameter, where the values to format are found.
        c.arg(0).setStr(c.format(c.toStr(1), 2));
    });

    // ---- currency ----
    N("function CurrToStr(Value: Currency): string;", [](NativeCall &c) { c.setStr(currencyText(c.toFloat(0))); });
    N("function FloatToCurr(const Value: Extended): Currency;", [](NativeCall &c) {
        long double v;
        if (!toCurrency(c.toFloat(0), v))
            c.raise(QStringLiteral("'%1' is not a valid currency value").arg(qx::FloatToStr(c.toFloat(0))), QStringLiteral("EConvertError"));
        c.setFloat(v);
    });
    N("function CurrToStrF(Value: Currency; Format: TFloatFormat; Digits: Integer): string;", [](NativeCall &c) {
        // currency keeps up to 19 significant digits
        const int format = int(c.toInt(1));
        // Format 0 takes the shortest exact text and ignores Digits. For the others Digits is
        // clamped to 0..18 while still 64-bit, before the cast to int.
        if (format == 0) c.setStr(currencyText(c.toFloat(0)));
        else c.setStr(qx::FloatToStrF(c.toFloat(0), format, 19, int(std::clamp<int64_t>(c.toInt(2), 0, 18))));
    });
    N("function FormatCurr(const Format: string; Value: Currency): string;", [](NativeCall &c) { c.setStr(qx::FormatFloat(c.toStr(0), c.toFloat(1))); });
    N("function StrToCurr(const S: string): Currency;", [](NativeCall &c) {
        long double v;
        // `v` has no value until TryStrToFloat succeeds; the short circuit keeps toCurrency from
        // reading it earlier. A number too large for a currency raises the same error as
        // unreadable text.
        if (!qx::TryStrToFloat(c.toStr(0), v) || !toCurrency(v, v))
            c.raise(QStringLiteral("'%1' is not a valid floating point value").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        c.setFloat(v);
    });
    N("function StrToCurrDef(const S: string; const Default: Currency): Currency;", [](NativeCall &c) {
        long double v;
        // The default covers both unreadable and out-of-range text, and is answered as given,
        // without passing through toCurrency.
        if (!qx::TryStrToFloat(c.toStr(0), v) || !toCurrency(v, v)) v = c.toFloat(1);
        c.setFloat(v);
    });

    // ---- file names compared as text ----
    // File names on this system are case-sensitive; "\" and "/" count as the same separator.
    auto sameSeparators = [](QString s) { return s.replace(QLatin1Char('\\'), QLatin1Char('/')); };
    N("function AnsiCompareFileName(const S1, S2: string): Integer;", [=](NativeCall &c) {
        // The comparison keeps case, so "A\b" equals "A/b" but differs from "a/b".
        c.setInt(sign(QString::compare(sameSeparators(c.toStr(0)), sameSeparators(c.toStr(1)))));
    });
    N("function SameFileName(const S1, S2: string): Boolean;", [=](NativeCall &c) { c.setBool(sameSeparators(c.toStr(0)) == sameSeparators(c.toStr(1))); });
    N("function AnsiLowerCaseFileName(const S: string): string;", [](NativeCall &c) { c.setStr(c.toStr(0).toLower()); });
    N("function AnsiUpperCaseFileName(const S: string): string;", [](NativeCall &c) { c.setStr(c.toStr(0).toUpper()); });
}

} // namespace pscript::stdlib
