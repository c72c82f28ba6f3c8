// SysUtils string, number and date-time routines run through scripts.
#include "StockTestUtil.h"

namespace {

// One row of a test table; expr is pasted into Writeln, so a number or Boolean has to be converted
// to a string there.
struct ExprCase {
    const char *expr;       // a string expression
    const char *expected;
};

// Each case runs as "uses SysUtils; begin Writeln(<expr>); end."
void CheckExpressions(const std::vector<ExprCase> &cases)
{
    for (const auto &c : cases) {
        // The variables d, s and i are declared in every program, so a case may name them without
        // its own declaration.
        const QString src = QStringLiteral("uses SysUtils;\nvar d: TDateTime; s: string; i: Integer;\nbegin\n  Writeln(%1);\nend.")
                                .arg(QString::fromUtf8(c.expr));
        // Writeln ends the line, so the newline is added here and left out of the tables. A
        // mismatch prints the expression and the loop goes on to the next case.
        EXPECT_EQ(Output(src), std::string(c.expected) + "\n") << c.expr;
    }
}

// Dequoting returns its input unchanged when the quotes are missing or not closed. Positions count
// from 1, and an index of 0 or past the end gives False. A dotted name passes only when dots are
// allowed and every part is an identifier, so 'a.' and 'a..b' fail.
TEST(StockSysUtils, StringRoutines)
{
    // AdjustLineBreaks turns LF, CR and CRLF alike into two characters, so four letters and three
    // breaks make 10. File names compare with both slashes equal but letter case significant.
    CheckExpressions({
        {"IntToStr(AnsiPos('lo', 'hello'))", "4"},
        {"IntToStr(AnsiPos('', 'hello'))", "0"},
        {"AnsiQuotedStr('it''s', '''')", "'it''s'"},
        {"AnsiQuotedStr('say \"hi\"', '\"')", "\"say \"\"hi\"\"\""},
        {"AnsiDequotedStr('\"a\"\"b\"', '\"')", "a\"b"},
        {"AnsiDequotedStr('\"\"', '\"')", ""},
        {"AnsiDequotedStr('\"open', '\"')", "\"open"},
        {"AnsiDequotedStr('plain', '\"')", "plain"},
        {"IntToStr(AnsiStrComp('a', 'b')) + IntToStr(AnsiStrComp('b', 'b')) + IntToStr(AnsiStrComp('b', 'a'))", "-101"},
        {"BoolToStr(AnsiSameStr('Ab', 'Ab'), True) + BoolToStr(AnsiSameStr('Ab', 'ab'), True)", "TrueFalse"},
        {"BoolToStr(IsValidIdent('_a1'), True) + BoolToStr(IsValidIdent('1a'), True) + BoolToStr(IsValidIdent(''), True)", "TrueFalseFalse"},
        {"BoolToStr(IsValidIdent('a.b'), True) + BoolToStr(IsValidIdent('a.b', True), True) + BoolToStr(IsValidIdent('a.', True), True)"
         " + BoolToStr(IsValidIdent('a..b', True), True)", "FalseTrueFalseFalse"},
        {"IntToStr(LastDelimiter('/\\', 'a\\b/c.txt')) + ' ' + IntToStr(LastDelimiter('.', 'abc'))", "4 0"},
        {"BoolToStr(IsDelimiter(',;', 'a;b', 2), True) + BoolToStr(IsDelimiter(',;', 'a;b', 9), True)", "TrueFalse"},
        {"BoolToStr(IsPathDelimiter('a\\b', 2), True) + BoolToStr(IsPathDelimiter('a/b', 2), True) + BoolToStr(IsPathDelimiter('ab', 0), True)",
         "TrueTrueFalse"},
        {"StrPas('text')", "text"},
        {"IntToStr(Length(AdjustLineBreaks('a'#10'b'#13'c'#13#10'd')))", "10"},
        {"IntToStr(AnsiCompareFileName('dir\\A.txt', 'dir/A.txt')) + BoolToStr(SameFileName('a\\b', 'a/b'), True)"
         " + BoolToStr(SameFileName('A', 'a'), True)", "0TrueFalse"},
        {"AnsiLowerCaseFileName('ДОК.TXT') + AnsiUpperCaseFileName('ok')", "док.txtOK"},
    });
}

// Currency keeps four decimals and rounds the rest: 0.12346 becomes 0.1235 and 2.00004 becomes 2.
// The largest value, 922337203685477.5807, is the top of a signed 64-bit integer divided by 10000,
// and must print without losing digits.
TEST(StockSysUtils, FmtStrAndCurrency)
{
    CheckExpressions({
        {"CurrToStr(1.5) + ' ' + CurrToStr(-2) + ' ' + CurrToStr(0.12346)", "1.5 -2 0.1235"},
        {"CurrToStr(922337203685477.5807)", "922337203685477.5807"},
        {"CurrToStr(FloatToCurr(2.00007)) + ' ' + CurrToStr(FloatToCurr(2.00004))", "2.0001 2"},
        {"CurrToStrF(1234.5, ffFixed, 2) + ' ' + CurrToStrF(1234.5, ffNumber, 2)", "1234.50 1,234.50"},
        {"FormatCurr('#,##0.00', 1234.5)", "1,234.50"},
        {"CurrToStr(StrToCurr('12.34567')) + ' ' + CurrToStr(StrToCurrDef('x', 7.5))", "12.3457 7.5"},
    });
    // FmtStr returns its text through a variable, so it needs a program of its own rather than a
    // table row.
    EXPECT_EQ(Output(QStringLiteral("uses SysUtils;\nvar s: string;\nbegin\n  FmtStr(s, '%d-%s', [5, 'x']);\n  Writeln(s);\nend.")), "5-x\n");
    // The first input uses a comma where the decimal point is expected; the second is far beyond
    // the Currency range.
    for (const char *bad : {"StrToCurr('1,5')", "FloatToCurr(1e30)"}) {
        const StockRun r = RunStock(QStringLiteral("uses SysUtils;\nbegin\n  Writeln(%1);\nend.").arg(QString::fromLatin1(bad)));
        // Separates a script that does not compile from one that raises while running, which is
        // what the next checks expect.
        ASSERT_TRUE(r.compiled) << r.compileError.toStdString();
        EXPECT_FALSE(r.ran) << bad;
        EXPECT_EQ(r.error.exceptionClass.toStdString(), "EConvertError") << bad;
    }
}

// Date-times are days with the time as a fraction, day 0 being 30.12.1899. The value 1 - 0.4 /
// 86400000 lies 0.4 ms before day 1, so each routine must round it up to 31.12.1899 00:00 instead
// of mixing the old date with the new time. In the IncMonth line the sum rounds to 30.01.2024, and
// the missing 30 February becomes the 29th.
TEST(StockSysUtils, DateTimeRoutines)
{
    // A time without a date is a bare fraction, so '12:00' is 0.5. Unix conversion applies no time
    // zone: day 45356 is 19787 days after 1970, and 19787 * 86400 + 25689 = 1709622489. IncMonth
    // cuts the day to the length of the target month, so 31 March 2024 less 13 months is 28
    // February 2023.
    CheckExpressions({
        {"DateTimeToStr(StrToDateTime('05.03.2024 07:08:09'))", "05.03.2024 07:08:09"},
        {"DateTimeToStr(StrToDateTime('5.3.2024'))", "05.03.2024 00:00:00"},
        {"TimeToStr(StrToTime('7:08'))", "07:08:00"},
        {"FloatToStr(StrToDateTime('12:00'))", "0.5"},
        {"FormatDateTime('hh:nn:ss.zzz', StrToTime('23:59:58.5'))", "23:59:58.500"},
        {"IntToStr(DateTimeToUnix(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0)))", "1709622489"},
        {"DateTimeToStr(UnixToDateTime(1709622489))", "05.03.2024 07:08:09"},
        {"IntToStr(DateTimeToUnix(UnixToDateTime(-86401)))", "-86401"},
        {"DateToStr(IncMonth(EncodeDate(2024, 1, 31)))", "29.02.2024"},
        {"DateToStr(IncMonth(EncodeDate(2024, 3, 31), -13))", "28.02.2023"},
        {"FormatDateTime('dd.mm.yyyy hh:nn', IncMonth(EncodeDate(2023, 12, 15) + EncodeTime(10, 30, 0, 0), 2))", "15.02.2024 10:30"},
        {"BoolToStr(IsLeapYear(2000), True) + BoolToStr(IsLeapYear(1900), True) + BoolToStr(IsLeapYear(2024), True)", "TrueFalseTrue"},
        {"IntToStr(DaysInAMonth(2023, 2)) + IntToStr(DaysInAMonth(2024, 2))", "2829"},
        {"DateToStr(FloatToDateTime(45356))", "05.03.2024"},
    });
    // within half a millisecond of midnight every routine sees the same moment: the next day
    EXPECT_EQ(Output(QStringLiteral(
                  "uses SysUtils;\nvar x: TDateTime; y, m, d, h, n, s, z: Word; t: string;\nbegin\n  x := 1 - 0.4 / 86400000;\n"
                  "  DecodeDate(x, y, m, d);\n  DecodeTime(x, h, n, s, z);\n  DateTimeToString(t, 'dd.mm.yyyy hh:nn:ss.zzz', x);\n"
                  "  Writeln(Format('%.2d.%.2d.%d %.2d:%.2d:%.2d.%.3d', [d, m, y, h, n, s, z]));\n  Writeln(t);\n"
                  "  Writeln(FormatDateTime('dd.mm.yyyy hh:nn:ss.zzz', IncMonth(EncodeDate(2024, 1, 29) + x, 1)));\n  Writeln(DateTimeToStr(x));\nend.")),
              "31.12.1899 00:00:00.000\n31.12.1899 00:00:00.000\n29.02.2024 00:00:00.000\n31.12.1899 00:00:00\n");
    // Try-forms answer False and leave the variable alone; the raising forms raise EConvertError
    EXPECT_EQ(Output(QStringLiteral(
                  "uses SysUtils;\nvar d: TDateTime;\nbegin\n  d := 1;\n"
                  "  Writeln(BoolToStr(TryEncodeDate(2023, 2, 29, d), True) + FloatToStr(d));\n"
                  "  Writeln(BoolToStr(TryEncodeTime(24, 0, 0, 0, d), True) + FloatToStr(d));\n"
                  "  if TryEncodeDate(2024, 2, 29, d) then Writeln(DateToStr(d));\n"
                  "  if TryEncodeTime(12, 0, 0, 0, d) then Writeln(FloatToStr(d));\nend.")),
              "False1\nFalse1\n29.02.2024\n0.5\n");
    // Besides impossible hours and dates, the list covers a fourth digit of milliseconds, a
    // trailing colon, a time with no minutes, a number too large for a date and a month step past
    // the year 9999.
    for (const char *bad : {"StrToTime('25:00')", "StrToTime('noon')", "StrToTime('1:2:3.4567')", "StrToTime('1:2:')", "StrToDateTime('31.02.2024')", "StrToDateTime('01.02.2024 7')",
                            "FloatToDateTime(1e10)", "IncMonth(EncodeDate(9999, 12, 1))"}) {
        // FloatToStr lets one template print the result of every call, since date-times are
        // floating-point values.
        const StockRun r = RunStock(QStringLiteral("uses SysUtils;\nbegin\n  Writeln(FloatToStr(%1));\nend.").arg(QString::fromLatin1(bad)));
        ASSERT_TRUE(r.compiled) << r.compileError.toStdString();
        EXPECT_FALSE(r.ran) << bad;
        EXPECT_EQ(r.error.exceptionClass.toStdString(), "EConvertError") << bad;
    }
}

// Both procedures raise when called, so the handlers' output proves the class as well as the
// message. The text for code 2 is the POSIX wording for ENOENT.
TEST(StockSysUtils, AbortAndOutOfMemoryRaiseTheirClasses)
{
    EXPECT_EQ(Output(QStringLiteral(
                  "uses SysUtils;\nbegin\n"
                  "  try Abort; except on E: EAbort do Writeln(E.ClassName + ': ' + E.Message); end;\n"
                  "  try OutOfMemoryError; except on E: EOutOfMemory do Writeln(E.ClassName + ': ' + E.Message); end;\n"
                  "  Writeln(SysErrorMessage(2));\nend.")),
              "EAbort: Operation aborted\nEOutOfMemory: Out of memory\nNo such file or directory\n");
}

} // namespace
