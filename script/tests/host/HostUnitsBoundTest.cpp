// The general and web host units bound to the program's classes: old scripts compile against them
// with every declaration as the reference table lists it, calls reach the real classes, and the units that
// build on each other come once per compile.
#include "HostTestUtil.h"
#include "script/bench/HostUnitDeclarations.h"
#include "script/host/HostUnitTable.h"
#include "script/host/ScriptOutput.h"
#include "script/host/SynaCodecs.h"
#include "foundation/formats/Md5.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/tests/fakes/FakeHttpService.h"
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>

using namespace qx;

namespace {

// A run-mode host whose Writeln lines are kept.
struct ScriptRun {
    // Declared before the host, whose constructor takes this folder's path.
    QTemporaryDir dir;
    TScriptExecClass host{nullptr, {}, dir.path()};
    QStringList lines;
    ScriptRun()
    {
        // The handler keeps a pointer to this object, so a ScriptRun has to stay where it was
        // created.
        host.SetOutputHandler([this](const QString &l) { lines << l; });
        host.Engine().setSymbolsWanted(true);   // run-mode hosts leave them out
    }
    // Compiles and runs a whole program; answers the compile or run error, empty when it ran.
    QString exec(const QString &src)
    {
        // Lines of an earlier run are dropped first, so after exec the list holds this program's
        // output alone. After a run error it still holds what was printed before the error.
        lines.clear();
        auto &e = host.Engine();
        if (!e.compile(src)) return e.firstErrorText();
        if (!e.execute()) return e.runError().text;
        return QString();
    }
};

// Writes bytes as a Pascal string of character codes: FF 41 becomes #255#65. Quotes, line breaks
// and bytes outside ASCII then need no escaping in the generated source.
QString literal(const QByteArray &bytes)
{
    // No bytes would give no codes, and so no expression at all, hence the explicit empty string.
    if (bytes.isEmpty()) return QStringLiteral("''");
    QString s;
    // The cast to uint8_t comes first because char may be signed, and FF would then print as -1.
    for (const char b : bytes) s += QStringLiteral("#%1").arg(int(uint8_t(b)));
    return s;
}

// Maps a name to the set of its descriptions, written as "kind|type|declaration|members". A set is
// used because several units may declare one name: different declarations stay side by side and
// equal ones collapse.
std::map<QString, std::set<QString>> symbolsOf(const QList<pscript::SymbolInfo> &symbols, const QStringList &units)
{
    std::map<QString, std::set<QString>> out;
    for (const pscript::SymbolInfo &s : symbols) {
        // Leaves out other units and whatever is declared inside a routine, as the table describes
        // unit-level names.
        if (!units.contains(s.unit.toUpper()) || !s.routine.isEmpty()) continue;
        QString d = QStringLiteral("%1|%2|%3").arg(int(s.kind)).arg(s.typeName, s.declaration);
        QStringList members = s.members;
        // Sorted so that the order in which the engine lists members does not affect the
        // comparison.
        members.sort();
        d += QLatin1Char('|') + members.join(QLatin1Char(';'));
        out[s.name].insert(d);
    }
    return out;
}

} // namespace

TEST(HostUnitsBound, TheOldUsersScriptCompilesWithEveryDeclarationAsTheTableListsIt)
{
    ScriptRun r;
    // the feature units' run-input constants as a run brings them
    r.host.Engine().setUnitRegisterHandler([](pscript::ScriptEngine &e, const QString &u) { return hostdecl::BindHostUnit(e, u); });
    ASSERT_TRUE(r.host.Engine().compile(hostdecl::AllUnitsScript())) << r.host.Engine().firstErrorText().toStdString();
    // The empty string at the end of the unit list lets in symbols that the engine reports without
    // a unit.
    const auto real = symbolsOf(r.host.Engine().symbols(), {QStringLiteral("SYSTEM"), QStringLiteral("SYSUTILS"),
        QStringLiteral("CLASSES"), QStringLiteral("APPLIB"), QStringLiteral("OBJELEMENTS"), QStringLiteral("HTTP"), QStringLiteral("REGEXT"),
        QString()});

    // the declarations as the units write them, from the reference table: unit, name, what the engine
    // makes of it (its own SYSTEM and SYSUTILS leave the stock ones out)
    std::map<QString, std::set<QString>> expected, tableSysUtils;
    QFile table(QStringLiteral(QX_SOURCE_DIR "/script/tests/hostdecl/data/symbols.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QStringList c = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Skips whatever does not have exactly three columns, such as the empty piece after the
        // last line break.
        if (c.size() != 3) continue;
        expected[c[1]].insert(c[2]);
        // Remembers which names the table places in SYSUTILS, because the loop below may excuse
        // those when they are missing.
        if (c[0] == QLatin1String("SYSUTILS")) tableSysUtils[c[1]].insert(c[2]);
    }
    // SYSUTILS's system-library names come from the engine's own library and the stock unit (tested
    // with them); IsValidIdent there has the later form whose AllowDots defaults to False.
    int compared = 0;
    // Goes from the table to the engine, so a missing or changed declaration fails, while a name
    // that only the engine knows is not reported.
    for (const auto &[name, decls] : expected) {
        const auto it = real.find(name);
        const bool library = tableSysUtils.count(name) > 0;
        // A SYSUTILS name may be absent, but if the engine lists it, its declaration is still
        // compared, apart from IsValidIdent.
        if (library && (it == real.end() || name == QLatin1String("IsValidIdent"))) continue;
        if (it == real.end()) {
            ADD_FAILURE() << "missing " << name.toStdString();
            continue;
        }
        // Compares whole sets, so an extra declaration under the name fails just as a lost one
        // does.
        EXPECT_EQ(it->second, decls) << name.toStdString();
        ++compared;
    }
    // Skipped lines and excused names do not fail by themselves. This floor catches a table or
    // filter that leaves hardly anything to compare.
    EXPECT_GT(compared, 150);
}

TEST(HostUnitsBound, UnitsThatBuildOnOthersComeOncePerCompile)
{
    // One engine compiles the whole list, so units registered for one program must neither clash
    // with nor be missing from the next.
    ScriptRun r;
    // The orders differ on purpose: Graphics alone has to bring TStringList, and naming Classes
    // before or after it must not declare the class twice.
    const char *const cases[] = {
        "uses Graphics; var L: TStringList; B: TBitmap; begin L := TStringList.Create; B := TBitmap.Create; L.Free; B.Free; end.",
        "uses Graphics, Classes; var L: TStringList; begin L := TStringList.Create; L.Free; end.",
        "uses Classes, Graphics, Http, RegExt; var L: TStringList; begin L := TStringList.Create; L.Free; end.",
        "uses Http, RegExt, Graphics, Classes, SysUtils, AppLib, ObjElements, ComObj; begin end.",
        "uses RegExt; var L: TStrings; begin L := TStringList.Create; L.Free; end.",
    };
    for (const char *src : cases) EXPECT_EQ(r.exec(QString::fromLatin1(src)), QString()) << src;
    // HTTP brings the stock Graphics classes and attributes them to "Graphics"
    ASSERT_TRUE(r.host.Engine().compile(QStringLiteral("uses Http; var I: TIcon; begin end.")));
    // Stays empty if TIcon is not among the symbols, so a missing class fails the comparison below
    // too.
    QString unit;
    for (const auto &s : r.host.Engine().symbols())
        if (s.name == QLatin1String("TIcon")) unit = s.unit;
    EXPECT_EQ(unit.toUpper(), QStringLiteral("GRAPHICS"));
}

TEST(HostUnitsBound, CodecsAndDigestsAsPythonComputesThem)
{
    QFile f(QStringLiteral(QX_SOURCE_DIR "/script/tests/host/data/codecs/expected.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Results may hold bytes that do not survive as printed text, so the script turns them into
    // hex itself before writing them.
    QString program = QStringLiteral("uses Http, SysUtils;\nfunction Hex(const S: string): string;\nvar i: Integer;\n"
                                     "begin Result := ''; for i := 1 to Length(S) do Result := Result + IntToHex(Ord(S[i]), 2); end;\nbegin\n");
    QStringList expected;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> c = line.split('\t');
        // The columns are function name, input, key and expected result, with input and key in hex
        // and "-" for an empty value.
        if (c.size() != 4) continue;
        const QString in = literal(c[1] == "-" ? QByteArray() : QByteArray::fromHex(c[1]));
        const QString key = literal(c[2] == "-" ? QByteArray() : QByteArray::fromHex(c[2]));
        const QString fn = QString::fromLatin1(c[0]);
        // The Crc functions return numbers, which are printed and compared in decimal. The others
        // return byte strings, which go through Hex.
        const bool number = fn.startsWith(QLatin1String("Crc"));
        // Only the HMAC functions take the key, as their second argument.
        const QString call = fn.startsWith(QLatin1String("HMAC")) ? QStringLiteral("%1(%2, %3)").arg(fn, in, key) : QStringLiteral("%1(%2)").arg(fn, in);
        program += number ? QStringLiteral("Writeln(IntToStr(%1));\n").arg(call) : QStringLiteral("Writeln(Hex(%1));\n").arg(call);
        // IntToHex writes capital digits, so the table's hex is raised to match. Decimal numbers
        // are taken as they stand.
        expected << (number ? QString::fromLatin1(c[3]) : c[3] == "-" ? QString() : QString::fromLatin1(c[3]).toUpper());
    }
    program += QStringLiteral("end.");
    ScriptRun r;
    ASSERT_EQ(r.exec(program), QString());
    // Stops here on a different count, since the loop indexes both lists by the same row number.
    ASSERT_EQ(r.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(r.lines[i], expected[i]) << i;
}

TEST(HostUnitsBound, TextUrlAndNumberRoutines)
{
    struct Case { const char *expr; const char *expected; };
    // Some results pack several checks into one text. "414" is RPos finding the last 'ab' at 4,
    // RPosEx limited to position 3 finding the one at 1, and PosFrom starting at 2 finding 4.
    // Crc32 comes back as a signed 32-bit number, so the checksum 3904355907 of 'a' reads
    // -390611389. BinToInt takes 101 from '1012' and leaves out the 2, giving 5. The modified
    // Base64 writes a comma where the plain one has a slash.
    const Case cases[] = {
        {"NumberToWebNumber(0)", "0"}, {"NumberToWebNumber(999)", "999"}, {"NumberToWebNumber(-1000)", "-1,000"},
        {"NumberToWebNumber(1234567)", "1,234,567"}, {"NumberToWebNumberX(1234567, ' ', 3)", "1 234 567"},
        {"NumberToWebNumberX(-1234, '.', 2)", "-12.34"},
        // MD4 of RFC 1320
        {"IntToHex(Ord(MD4('')[1]), 2) + IntToHex(Ord(MD4('')[16]), 2)", "31C0"},
        {"IntToHex(Ord(MD4('abc')[1]), 2) + IntToHex(Ord(MD4('abc')[16]), 2)", "A49D"},
        {"IntToHex(Crc16(''), 4)", "FFFF"},
        {"IntToStr(Crc32('The quick brown fox jumps over the lazy dog'))", "1095738169"},
        {"IntToStr(Crc32('abc'))", "891568578"},
        {"IntToStr(Crc32('hello world!'))", "62177901"},
        {"IntToStr(Crc32('a'))", "-390611389"},
        {"EncodeBase64(#255#254#253)", "//79"}, {"EncodeBase64mod(#255#254#253)", ",,79"},
        {"BoolToStr(DecodeBase64mod(',,79') = #255#254#253, True)", "True"},
        {"EncodeURLElement('a b/c?d=e&f')", "a%20b%2Fc%3Fd%3De%26f"}, {"EncodeURL('a b/c?d=e&f')", "a%20b/c?d=e&f"},
        {"DecodeURL('a%20b%2fc+d')", "a b/c+d"},
        {"GetParameter('text/html; charset=\"utf-8\"; q=1', 'charset')", "utf-8"},
        {"GetEmailAddr('\"Ivan Petrov\" <ivan@site.ru>')", "ivan@site.ru"},
        {"GetEmailDesc('\"Ivan Petrov\" <ivan@site.ru>')", "Ivan Petrov"},
        {"GetEmailDesc('ivan@site.ru (Ivan)')", "Ivan"},
        {"GetEcranedURL('a&b<\"c\">''d')", "a&amp;b&lt;&quot;c&quot;&gt;&apos;d"},
        {"MD5('abc')", "900150983CD24FB0D6963F7D28E17F72"},
        {"SeparateLeft('a=b=c', '=') + '|' + SeparateRight('a=b=c', '=') + '|' + SeparateRight('abc', '=')", "a|b=c|abc"},
        {"IntToBin(5, 8) + '|' + IntToStr(BinToInt('1012'))", "00000101|5"},
        {"IntToStr(RPos('ab', 'abcab')) + IntToStr(RPosEx('ab', 'abcab', 3)) + IntToStr(PosFrom('ab', 'abcab', 2))", "414"},
        {"IntToHex(SwapBytes($11223344), 8)", "44332211"},
        {"BoolToStr(IsBinaryString('a'#13#10'b'), True) + BoolToStr(IsBinaryString('a'#10'b'), True)", "FalseTrue"},
        {"GetWinFormatdate('2024-03-09') + '|' + GetWinFormatdate('20240309')", "09.03.2024|20240309"},
        {"BoolToStr(_IsInteger('-2147483648'), True) + BoolToStr(_IsInteger('2147483648'), True) + BoolToStr(_IsInteger(' 1'), True)", "TrueFalseFalse"},
        {"BytesToStr(512)", "512 Byte (s)"},
        {"BoolToStr(SetUTTime(Now), True)", "False"},
        {"SimpleDateTime(EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 0))", "240309 070809"},
        {"CDateTime(EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 0))", "Mar  9 07:08:09"},
        {"AnsiCDateTime(EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 0))", "Sat Mar 9 07:08:09 2024"},
        {"Copy(Rfc822DateTime(EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 0)), 1, 25)", "Sat, 9 Mar 2024 07:08:09 "},
        {"FormatDateTime('hh:nn:ss', GetTimeFromStr('07:08:09'))", "07:08:09"},
    };
    QString program = QStringLiteral("uses Http, SysUtils;\nvar S: string; N: Int64;\nbegin\n");
    // One Writeln for one case keeps output line i matched to cases[i].
    for (const Case &c : cases) program += QStringLiteral("Writeln(%1);\n").arg(QString::fromUtf8(c.expr));
    // These routines change a variable, so they need statements and do not fit the table. Fetch
    // returns 'a' and cuts it off S together with the separator, leaving 'b;c'. The last number is
    // 2^63, one more than an Int64 can hold.
    program += QStringLiteral("S := 'a;b;c'; Writeln(Fetch(S, ';') + '|' + S);\n"
                              "if _StrToInt64('$FF', N) then Writeln(IntToStr(N)); if not _StrToInt64('9223372036854775808', N) then Writeln('overflow');\nend.");
    ScriptRun r;
    ASSERT_EQ(r.exec(program), QString());
    // The 3 extra lines are Fetch, the hex number and the overflow. If the too large number were
    // accepted, its line would be missing here.
    ASSERT_EQ(r.lines.size(), int(std::size(cases)) + 3);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(r.lines[int(i)], QString::fromUtf8(cases[i].expected)) << cases[i].expr;
    EXPECT_EQ(r.lines.mid(int(std::size(cases))), (QStringList{QStringLiteral("a|b;c"), QStringLiteral("255"), QStringLiteral("overflow")}));

    // Called directly, without a script. The return value is the path with its query, while the
    // parts go into p: the password is decoded from p%40 to p@ and the IPv6 host loses its
    // brackets.
    syna::UrlParts p;
    EXPECT_EQ(syna::ParseURL(QStringLiteral("https://u:p%40@[::1]:8443/a/b?x=1"), p), QStringLiteral("/a/b?x=1"));
    EXPECT_EQ(QStringList({p.prot, p.user, p.pass, p.host, p.port, p.path, p.para}).join(QLatin1Char('|')),
              QStringLiteral("https|u|p@|::1|8443|/a/b|x=1"));
    // A bare host name gets the defaults: http, port 80 and the path "/".
    EXPECT_EQ(syna::ParseURL(QStringLiteral("site.ru"), p), QStringLiteral("/"));
    EXPECT_EQ(QStringList({p.prot, p.host, p.port, p.path}).join(QLatin1Char('|')), QStringLiteral("http|site.ru|80|/"));
}

TEST(HostUnitsBound, CallsReachTheProgramsClasses)
{
    ScriptRun r;
    // The program derives its own folders from this variable, so the paths the script asks for lie
    // in the test's folder.
    qputenv("QUORVEX_HOME", r.dir.path().toUtf8());
    const QString file = r.dir.filePath(QStringLiteral("typed.bin"));
    // The typed values are read back in the order they were written. 1099511627776 is 2^40 and
    // 4000000000 is above the signed 32-bit range, so a narrower field would change them. T is
    // freed after O, which works only because the object list does not own what is added to it.
    // FindString finds 'two2' by 'TWO2', so it ignores case.
    const QString src = QStringLiteral(R"(uses Classes, SysUtils, ObjElements, RegExt, Http, AppLib;
var S: TObjectsStream; L: TObjStringList; O: TObjectsList; R: TRegExtClass; M: TMatchList; T: TStringList;
  P: TValParameterClass; W: TContentWordItem; X: TTagExtractorEx; E: TLinkExtractorEx; found: string;
begin
  S := TObjectsStream.Create('%1', fmCreate);
  S.WriteHeaderDataInfo; S.WriteDataString('привет'); S.WriteDataInt(-5); S.WriteDataInt64(1099511627776);
  S.WriteDataBool(True); S.WriteDataExt(2.5); S.WriteDataCar(4000000000); S.Free;
  S := TObjectsStream.Create('%1', fmOpenRead);
  if S.ReadHeaderDataInfo then Writeln(S.GetCurrentDataString + ' ' + IntToStr(S.GetCurrentDataInt) + ' ' +
    IntToStr(S.GetCurrentDataInt64) + ' ' + BoolToStr(S.GetCurrentDataBool, True) + ' ' + FloatToStr(S.GetCurrentDataFloat) + ' ' +
    IntToStr(S.GetCurrentDataCar));
  // past the end: empty values
  Writeln('[' + S.GetCurrentDataString + ']' + IntToStr(S.GetCurrentDataInt));
  S.Free;
  L := TObjStringList.Create; L.Add('one'); L.Add('two'); L.Items[1] := 'two2'; L.Delete(0);
  Writeln(IntToStr(L.Count) + L.Items[0] + BoolToStr(L.FindString('TWO2'), True)); L.Free;
  O := TObjectsList.Create; T := TStringList.Create; O.Add(T); O.Add(nil);
  Writeln(IntToStr(O.Count) + BoolToStr(O.FindObject(T), True) + BoolToStr(O.Items[0] = T, True)); O.Delete(1); O.Free; T.Free;
  R := TRegExtClass.Create;
  if R.preg_match('[0-9]+', 'price: 1234 rub', found) then Writeln(found);
  if R.preg_match_all('(\w+)@(\w+)', 'mail ivan@site now', M, 0) then Writeln(M[0] + '|' + M[1] + '|' + M[2]);
  T := TStringList.Create; R.Split(',\s*', 'a, b,c', T); Writeln(T.CommaText); T.Free;
  Writeln(R.Replace('a1b22', 'X', '[0-9]+'));
  R.Free;
  P := TValParameterClass.Create('http://www.Example.com/page');
  Writeln(P.HostLink + '|' + P.HostNoWWW + '|' + P.HostWithWWW);
  found := P.URLMd5; P.URLLink := 'http://other.org/'; Writeln(P.HostLink + '|' + BoolToStr(found <> P.URLMd5, True));
  Writeln(P.ExtractString('a<b>42</b>c', '<b>', '</b>'));
  P.Free;
  W := TContentWordItem.Create; W.WordName := 'слово'; W.Inputs := 3; W.IsRediclire := True;
  Writeln(W.WordName + IntToStr(W.Inputs) + BoolToStr(W.IsRediclire, True)); W.Free;
  X := TTagExtractorEx.Create; X.SetText('<div class="a">one</div><div class="b">two</div>', 'div');
  if X.FindTag(['class'], ['b'], True) then Writeln(X.GetParamValue('')); X.Free;
  E := TLinkExtractorEx.Create('<a href="/x">X</a> <a href="/y">Y</a>');
  if E.ProcessExtract then Writeln(IntToStr(E.Count) + E.Items[1].hRef + E.Items[0].Name); E.Free;
  Writeln(strip_tags('<html><head><title>t</title></head><body><p>Hello</p><script>x()</script></body></html>', True));
  Writeln(Copy(GenerateIconFilename('http://Site.ru/a', True), Length(AppIconsPath) + 1, 100));
  Writeln(BoolToStr(GenerateIconFilename('http://site.ru/a', True) = GenerateIconFilename('http://site.ru/b', True), True) +
          BoolToStr(GenerateIconFilename('http://site.ru/a', False) = GenerateIconFilename('http://site.ru/b', False), True) +
          '[' + GenerateIconFilename('  ', True) + ']');
  Writeln(BoolToStr(Copy(AppIconsPath, Length(AppIconsPath), 1) = '/', True) + BoolToStr(AppIsDesignedMode, True));
end.)").arg(file);
    ASSERT_EQ(r.exec(src), QString());
    // With True the icon's name depends on the host alone: it is the MD5 of the lower-cased
    // "site.ru", and /a and /b share it. With False the two addresses give different names, and a
    // blank address gives none. The final False is AppIsDesignedMode, as this host has no editor
    // bridge.
    EXPECT_EQ(r.lines, (QStringList{
        QStringLiteral("привет -5 1099511627776 True 2.5 4000000000"), QStringLiteral("[]0"), QStringLiteral("1two2True"),
        QStringLiteral("2TrueTrue"), QStringLiteral("1234"), QStringLiteral("ivan@site|ivan|site"), QStringLiteral("a,b,c"),
        QStringLiteral("aXbX"), QStringLiteral("www.example.com|example.com|www.example.com"), QStringLiteral("other.org|True"),
        QStringLiteral("42"), QStringLiteral("слово3True"), QStringLiteral("two"), QStringLiteral("2/yX"), QStringLiteral("Hello"),
        MD5(QStringLiteral("site.ru")).toUpper() + QStringLiteral(".ico"), QStringLiteral("TrueFalse[]"), QStringLiteral("TrueFalse")}));
}

TEST(HostUnitsBound, CacheVariablesAndErrors)
{
    ScriptRun r;
    QDir().mkpath(r.dir.filePath(QStringLiteral("cash")));
    TCashClass cache(r.dir.filePath(QStringLiteral("cash")) + QLatin1Char('/'));
    // The instance is one pointer for the whole process and here refers to a local object, so it
    // has to be reset before cache goes out of scope.
    TCashClass::SetInstance(&cache);
    // The script asks for 'myvar', so the lookup ignores case. Blank and unknown names give an
    // empty text.
    cache.Variables().AddVar(QStringLiteral("MyVar"), QStringLiteral("val"), QString());
    // A section's key is the MD5 of its id. Adding the same id again returns an empty text instead
    // of the key, and deleting the section a second time returns False.
    const QString src = QStringLiteral(R"(uses SysUtils, AppLib, Http;
var K, V: string;
begin
  K := AddNewCashSection('Prices', 'prices-id', 0);
  Writeln(BoolToStr(K = MD5('prices-id'), True) + '[' + AddNewCashSection('Prices', 'prices-id', 3) + ']');
  WriteToCash(MD5('site.ru'), K, '42', False);
  if GetFromCash(MD5('site.ru'), K, V, False) then Writeln(V);
  if not GetFromCash(MD5('other.ru'), K, V, False) then Writeln('none');
  ChangeCashSection(K, 5, True);
  Writeln(BoolToStr(DeleteCashSection(K), True) + BoolToStr(DeleteCashSection(K), True));
  Writeln(GetVariableValue('myvar') + '[' + GetVariableValue('  ') + '][' + GetVariableValue('nothing') + ']');
  Writeln(IntToStr(PersentMatch(3, 'hello', 'hello')));
  AbortAction('no price found');
end.)");
    // AbortAction ends the run with its argument as the error text, so an error is the expected
    // outcome here, and the lines printed before it are still checked.
    EXPECT_EQ(r.exec(src), QStringLiteral("no price found"));
    TCashClass::SetInstance(nullptr);
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("True[]"), QStringLiteral("42"), QStringLiteral("none"), QStringLiteral("TrueFalse"),
                                    QStringLiteral("val[][]"), QStringLiteral("100")}));
}

TEST(HostUnitsBound, PicturesRescaleAndLoad)
{
    ScriptRun r;
    const QString png = r.dir.filePath(QStringLiteral("p.png")), out = r.dir.filePath(QStringLiteral("small.png"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // Has a picture's extension but not its content, to tell a file that cannot be decoded from
    // one that does not exist.
    WriteText(r.dir.filePath(QStringLiteral("not.png")), QStringLiteral("no picture"));
    // The size limits the width and the height follows: 200x100 at 50 gives 50x25, and at 33 the
    // height of 16.5 is rounded to 17. A limit of 300 does not enlarge the picture, and 0 loads it
    // at full size. When not.png fails to load, B keeps the 40x20 picture it had.
    const QString src = QStringLiteral(R"(uses Graphics, SysUtils;
var A, B: TBitmap;
begin
  A := TBitmap.Create; B := TBitmap.Create;
  if LoadAnyPictureFile('%1', A, 0) then Writeln(IntToStr(A.Width) + 'x' + IntToStr(A.Height));
  RescaleImageBitmap(A, B, 50); Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height)); B.SaveToFile('%2');
  RescaleImageBitmap(A, B, 300); Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));
  RescaleImageBitmap(A, B, 33); Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));
  if LoadAnyPictureFile('%1', B, 40) then Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));
  if not LoadAnyPictureFile('%3', B, 0) then Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));
  if not LoadAnyPictureFile('%4', B, 0) then Writeln('missing');
  A.Free; B.Free;
end.)").arg(png, out, r.dir.filePath(QStringLiteral("not.png")), r.dir.filePath(QStringLiteral("none.png")));
    ASSERT_EQ(r.exec(src), QString());
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("200x100"), QStringLiteral("50x25"), QStringLiteral("200x100"),
                                    QStringLiteral("33x17"), QStringLiteral("40x20"), QStringLiteral("40x20"), QStringLiteral("missing")}));
    // the saved file's own header tells the size
    QImageReader saved(out);
    EXPECT_EQ(saved.size(), QSize(50, 25));
}

TEST(HostUnitsBound, WritelnGoesToTheProcessSinkWithoutAHostHandler)
{
    QTemporaryDir dir;
    TScriptExecClass host(nullptr, {}, dir.path());
    std::mutex lock;
    QStringList seen;
    // The host above got no output handler, so its Writeln falls through to this sink.
    SetScriptOutputSink([&](const QString &l) {
        std::lock_guard<std::mutex> g(lock);
        seen << l;
    });
    // Returning true says that a line was read. The text set here is what Readln stores in S.
    SetScriptInputSource([](QString &text, const std::function<bool()> &) {
        text = QStringLiteral("typed");
        return true;
    });
    ASSERT_TRUE(host.Engine().compile(QStringLiteral("var S: string; begin Readln(S); Writeln('got ' + S); end.")));
    ASSERT_TRUE(host.Engine().execute());
    // The sink refers to lock and seen, so it is removed before those locals go, and later tests
    // do not inherit either hook.
    SetScriptOutputSink({});
    SetScriptInputSource({});
    EXPECT_EQ(seen, QStringList{QStringLiteral("got typed")});
}

TEST(HostUnitsBound, HttpFetchesALoopbackPageWithEventsAndKeepsANumberInTheCache)
{
    TFakeHttpService web;
    // The price is the first run of digits on the page, so the script's '[0-9]+' finds 1234.
    web.routeBody(QStringLiteral("/price"), "text/html; charset=utf-8", "<html><head><title>Shop</title></head><body>Price: 1234 rub</body></html>");
    ScriptRun r;
    QDir().mkpath(r.dir.filePath(QStringLiteral("cash")));
    TCashClass cache(r.dir.filePath(QStringLiteral("cash")) + QLatin1Char('/'));
    TCashClass::SetInstance(&cache);
    // H is a global variable so that Finished can check that the event's sender is the same object
    // the script created. A failed fetch goes to AbortAction, which turns the client's message
    // into the run error. The value is written under the returned key K but read under
    // MD5('shop'), which must name the same section.
    const QString src = QStringLiteral(R"(uses AppLib, SysUtils, Classes, FullCheckList, Http, RegExt;
var H: THttpClass; R: TRegExtClass; N, K, V: string;
procedure Began(Sender: TObject; const URL: string); begin Writeln('begin ' + URL); end;
procedure Finished(Sender: TObject; const URL, status: string); begin Writeln('finish ' + BoolToStr(Sender = H, True)); end;
begin
  H := THttpClass.Create; H.OnBeginQuery := @Began; H.OnFinishQuery := @Finished;
  if not H.HttpQuery('%1', 'GET', False) then AbortAction(H.Error);
  Writeln(IntToStr(H.HTTPCode) + ' ' + H.Title);
  R := TRegExtClass.Create;
  if R.preg_match('[0-9]+', H.Data, N) then begin
    K := AddNewCashSection('Shop prices', 'shop', 1);
    WriteToCash(MD5('%1'), K, N, False);
    if GetFromCash(MD5('%1'), MD5('shop'), V, False) then Writeln('price ' + V);
  end;
  R.Free; H.Free;
end.)").arg(web.url(QStringLiteral("/price")));
    const QString error = r.exec(src);
    // Reset before the ASSERT below, which leaves the test on failure and would otherwise keep the
    // pointer to a destroyed cache.
    TCashClass::SetInstance(nullptr);
    ASSERT_EQ(error, QString());
    // HttpQuery returns after the request is done, so both event lines come before the status
    // line.
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("begin ") + web.url(QStringLiteral("/price")), QStringLiteral("finish True"),
                                    QStringLiteral("200 Shop"), QStringLiteral("price 1234")}));
}

TEST(HostUnitsBound, PicturesFromTheWebStayInTheTemporaryFolder)
{
    TFakeHttpService web;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    {
        // The buffer writes into png and is closed at the end of this block, before the bytes are
        // handed to the route.
        QBuffer b(&png);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&b, "PNG"));
    }
    web.routeBody(QStringLiteral("/pic"), "image/png", png);
    ScriptRun r;
    qputenv("QUORVEX_HOME", r.dir.path().toUtf8());
    // The extension comes from the script. One with path parts, a plain one and an empty one must
    // all lead to a .png file in the temporary folder. F keeps the last path, which is then loaded
    // to show that the file holds the 16 pixel wide picture.
    const QString prog = QStringLiteral(R"(uses Graphics, SysUtils;
var F: string; B: TBitmap;
procedure Load(const ext: string);
begin
  if LoadAnyPictureFromURL('%1', ext, F) then Writeln(F) else Writeln('failed');
end;
begin
  Load('/../../evil'); Load('.png'); Load('');
  B := TBitmap.Create;
  if LoadAnyPictureFile(F, B, 0) then Writeln(IntToStr(B.Width));
  B.Free;
end.)").arg(web.url(QStringLiteral("/pic")));
    ASSERT_EQ(r.exec(prog), QString());
    // Three paths and one width. A failed download prints 'failed' in place of a path, which the
    // prefix check below rejects.
    ASSERT_EQ(r.lines.size(), 4);
    const QString temp = QDir(r.dir.path()).filePath(QStringLiteral("projects/freeTemp/"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.lines[i].startsWith(temp)) << r.lines[i].toStdString();
        EXPECT_TRUE(r.lines[i].endsWith(QLatin1String(".png"))) << r.lines[i].toStdString();
        EXPECT_FALSE(r.lines[i].contains(QLatin1String(".."))) << r.lines[i].toStdString();
        EXPECT_TRUE(QFileInfo::exists(r.lines[i]));
    }
    EXPECT_EQ(r.lines[3], QStringLiteral("16"));
}

TEST(HostUnitsBound, AStopOfTheRunEndsTheClientsRequestAtOnce)
{
    TFakeHttpService web;
    TFakeHttpService::Route silent;
    silent.method = "GET";
    silent.target = QStringLiteral("/slow");
    // The route takes the request but does not answer, so the client is left waiting.
    silent.stall = true;
    web.addRoute(silent);
    ScriptRun r;
    // Stopping from the observer means the request has already reached the server, so the stop
    // hits a client in the middle of its wait and not one that has yet to start.
    web.setObserver([&r](const TFakeHttpService::Request &) { r.host.Stop(); });
    // The large timeout keeps the request from ending by itself soon, so a quick end can be put
    // down to the stop.
    const QString src = QStringLiteral(R"(uses Http;
var H: THttpClass;
begin
  H := THttpClass.Create;
  H.SetTimeOut(600000);
  H.HttpQuery('%1', 'GET', False);
  Writeln('not reached');
end.)").arg(web.url(QStringLiteral("/slow")));
    ASSERT_TRUE(r.host.Engine().compile(src));
    EXPECT_FALSE(r.host.Engine().execute());
    // Tells a stopped run from one that failed with a script error, as execute answers false for
    // both.
    EXPECT_TRUE(r.host.Engine().runError().stopped);
    EXPECT_TRUE(r.lines.isEmpty());
}

TEST(HostUnitsBound, AClientGivenToAFetcherOutlivesTheScriptsFree)
{
    ScriptRun r;
    // H.Free ends the script's hold on the client, but P still uses it, so RangeEnd reads 77
    // through P. After nil is assigned, HttpData still gives a client, now with RangeEnd 0. The
    // last call goes through the freed variable H and must raise, even though the object behind it
    // lived on in P.
    const QString src = QStringLiteral(R"(uses Http;
var H: THttpClass; P: TValParameterClass;
begin
  H := THttpClass.Create; H.RangeEnd := 77;
  P := TValParameterClass.Create('http://site.ru/');
  P.HttpData := H;
  H.Free;
  Writeln(IntToStr(P.HttpData.RangeEnd));
  P.HttpData := nil;
  Writeln(IntToStr(P.HttpData.RangeEnd));
  P.Free;
  H.SetTimeOut(5);
end.)");
    EXPECT_EQ(r.exec(src), QStringLiteral("Access violation: the object was freed"));
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("77"), QStringLiteral("0")}));
}

TEST(HostUnitsBound, LinkElementsHandedOutStayTheListsOwn)
{
    ScriptRun r;
    // A is taken from the list before its place is given to B, and still reads /x after the
    // replacement. The list in turn still reads /z after B.Free. New text gives new elements, and
    // once E is freed, reading A raises an error that names the owner.
    const QString src = QStringLiteral(R"(uses Http;
var E: TLinkExtractorEx; A, B: TLinkExElement;
begin
  E := TLinkExtractorEx.Create('<a href="/x">X</a> <a href="/y">Y</a>');
  E.ProcessExtract;
  A := E.Items[0];
  B := TLinkExElement.Create(E, '<a href="/z">Z</a>');
  E.Items[0] := B;
  B.Free;
  Writeln(E.Items[0].hRef + ' ' + A.hRef);
  E.SetText('<a href="/w">W</a>');
  E.ProcessExtract;
  Writeln(E.Items[0].hRef);
  E.Free;
  Writeln(A.hRef);
end.)");
    // The message differs from that of an object the script freed itself: here the element's owner
    // went.
    EXPECT_EQ(r.exec(src), QStringLiteral("Access violation: the object's owner was freed"));
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("/z /x"), QStringLiteral("/w")}));
}

// Lists a host object hands out as TStrings are the object's own: kept after the object is freed,
// they raise "Access violation" instead of reaching the freed list (ASan watches the rest).
TEST(HostUnitsBound, ListsHandedOutRaiseOnceTheirOwnerIsFreed)
{
    // The class to declare, the expression that creates it, and the list property to fetch from
    // it.
    struct Case {
        const char *owner, *make, *list;
    };
    const Case cases[] = {
        {"TLinkExtractor", "TLinkExtractor.Create", "O.InSideLinks"},
        {"TLinkExtractor", "TLinkExtractor.Create", "O.OutSideLinks"},
        {"TLinkExtractor", "TLinkExtractor.Create", "O.SubDomainsLinks"},
        {"THttpClass", "THttpClass.Create", "O.RedirectedList"},
        {"THttpClass", "THttpClass.Create", "O.MimeTypes"},
        // the extractor a client owns: its lists go with the client, not with the extractor's wrapper
        {"THttpClass", "THttpClass.Create", "O.LinkExtractor.InSideLinks"},
    };
    for (const Case &k : cases) {
        // Names the list in failure messages, as the checks below look the same for all cases.
        SCOPED_TRACE(k.list);
        ScriptRun r;
        // The added 'zz' is read once through L and once through the property, which shows that
        // both reach one list and not a copy. After O.Free, Assign raises inside the try and the
        // script goes on. The read of L.Count is outside it and ends the run.
        const QString src = QStringLiteral(R"(uses Classes, Http;
var O: %1; L: TStrings; S: TStringList;
begin
  O := %2;
  L := %3;
  L.Add('zz');
  Writeln(L[L.Count - 1] + ' ' + %3[L.Count - 1]);
  S := TStringList.Create;
  O.Free;
  Writeln('freed');
  try
    S.Assign(L);
  except
    Writeln('assign refused');
  end;
  Writeln(IntToStr(L.Count));
end.)").arg(QLatin1String(k.owner), QLatin1String(k.make), QLatin1String(k.list));
        // The second exec in the message runs only when the check fails, and then replaces the
        // lines that are compared next.
        EXPECT_TRUE(r.exec(src).startsWith(QStringLiteral("Access violation"))) << r.exec(src).toStdString();
        EXPECT_EQ(r.lines, (QStringList{QStringLiteral("zz zz"), QStringLiteral("freed"), QStringLiteral("assign refused")}));
    }
}

// The host units' own file routines take relative names from the run's folder too (SetCurrentDir).
TEST(HostUnitsBound, HostFileRoutinesUseTheRunsFolder)
{
    ScriptRun r;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(r.dir.filePath(QStringLiteral("p.png"))));
    // Kept to show at the end that SetCurrentDir in a script moves the run's folder and leaves the
    // process's own one alone.
    const QString before = QDir::currentPath();
    // The names typed.bin, p.png and copy.png are relative, so streams, Md5File and picture
    // loading and saving each have to resolve them against the run's folder. Md5File is given the
    // relative and the full name, and both must reach the same file.
    const QString src = QStringLiteral(R"(uses Classes, SysUtils, Graphics, Http;
var S: TObjectsStream; B: TBitmap;
begin
  if not SetCurrentDir('%1') then Writeln('refused');
  S := TObjectsStream.Create('typed.bin', fmCreate); S.WriteHeaderDataInfo; S.WriteDataString('here'); S.Free;
  S := TObjectsStream.Create('typed.bin', fmOpenRead);
  if S.ReadHeaderDataInfo then Writeln(S.GetCurrentDataString);
  S.Free;
  Writeln(BoolToStr(Md5File('typed.bin') = Md5File('%1/typed.bin'), True));
  B := TBitmap.Create;
  if LoadAnyPictureFile('p.png', B, 0) then Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));
  B.SaveToFile('copy.png');
  B.Free;
end.)").arg(r.dir.path());
    ASSERT_EQ(r.exec(src), QString());
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("here"), QStringLiteral("True"), QStringLiteral("20x10")}));
    // Looked up by full path from outside the script, since a file written and read back in a
    // wrong folder would have satisfied the script's own output.
    EXPECT_TRUE(QFileInfo::exists(r.dir.filePath(QStringLiteral("typed.bin"))));
    EXPECT_EQ(QImageReader(r.dir.filePath(QStringLiteral("copy.png"))).size(), QSize(20, 10));
    EXPECT_EQ(QDir::currentPath(), before);
}
