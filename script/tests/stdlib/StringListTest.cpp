// TStrings / TStringList behaviour as scripts see it, and the host's view of a script list.
#include "StockTestUtil.h"
#include "script/stdlib/ScriptStrings.h"
#include <QFile>
#include <QTemporaryDir>
#include "foundation/core/TextCodec.h"

namespace {

// Wraps a statement fragment in a full program, putting it at %1 inside try..finally so both lists
// are freed even when the fragment raises. The fragment can use l, m, i and s without declaring
// them. Show puts each item in brackets, which makes an empty item visible as [] and keeps items
// with spaces or commas apart.
QString Script(const char *body)
{
    return QStringLiteral("uses Classes, SysUtils;\nvar l, m: TStringList; i: Integer; s: string;\n"
                          "procedure Show(x: TStrings);\nvar k: Integer; t: string;\nbegin\n"
                          "  t := '';\n  for k := 0 to x.Count - 1 do t := t + '[' + x[k] + ']';\n  Writeln(t);\nend;\n"
                          "begin\n  l := TStringList.Create;\n  m := TStringList.Create;\n  try\n%1\n  finally\n    l.Free;\n    m.Free;\n  end;\nend.")
        .arg(QString::fromUtf8(body));
}

// Adding to a sorted list returns the item's index. Under the initial duplicate rule, Add('B')
// finds 'b' without regard to case, answers 1 and leaves the count at 3. A failed Find still sets
// i to the insertion point: 'bb' falls between 'b' and 'C', so 2.
TEST(StockStringList, SortedListsAndTheirDuplicateRules)
{
    // Turning CaseSensitive on while the list is still sorted reorders it, moving 'C' ahead of
    // 'a'. Only after Sorted is switched off can '0' land at the end instead of in front. Both
    // final IndexOf calls give -1 because m has 'a' but no 'A', and l has 'C' but no 'c'.
    EXPECT_EQ(Output(Script(
                  "    l.Add('b'); l.Add('C'); l.Add('a');\n    l.Sorted := True;\n    Show(l);\n"
                  "    Writeln(IntToStr(l.Add('B')) + ' ' + IntToStr(l.Count));\n"
                  "    if l.Find('c', i) then Writeln('found at ' + IntToStr(i));\n"
                  "    if not l.Find('bb', i) then Writeln('would go at ' + IntToStr(i));\n"
                  "    l.Duplicates := dupAccept;\n    l.Add('a');\n    Show(l);\n"
                  "    l.Duplicates := dupError;\n"
                  "    try l.Add('A'); except on E: EStringListError do Writeln(E.Message); end;\n"
                  "    try l.Insert(0, 'z'); except on E: EStringListError do Writeln(E.Message); end;\n"
                  "    try l[0] := 'z'; except on E: EStringListError do Writeln(E.Message); end;\n"
                  "    l.CaseSensitive := True;\n    l.Sorted := False;\n    l.Add('0');\n    Show(l);\n"
                  "    m.CaseSensitive := True;\n    m.Add('b'); m.Add('B'); m.Add('a');\n    m.Sort;\n    Show(m);\n"
                  "    Writeln(IntToStr(m.IndexOf('A')) + IntToStr(l.IndexOf('c')));")),
              "[a][b][C]\n1 3\nfound at 2\nwould go at 2\n[a][a][b][C]\n"
              "String list does not allow duplicates\nOperation not allowed on sorted list\nOperation not allowed on sorted list\n"
              "[C][a][a][b][0]\n[B][a][b]\n-1-1\n");
}

// Name lookups ignore case, and an item without the separator has an empty name. Assigning to
// Values replaces an existing pair, appends an unknown name and deletes the pair when the value is
// empty.
TEST(StockStringList, NamesValuesAndIndexErrors)
{
    // With ':' as separator, 'a:b=c' splits into 'a' and 'b=c'. Exchange(0, 2) then swaps
    // port=8080 with user=me, and Move(0, 3) takes user=me from the front to the last index.
    EXPECT_EQ(Output(Script(
                  "    l.Add('host=example.com'); l.Add('port=80'); l.Add('plain');\n"
                  "    Writeln(l.Values['PORT'] + '|' + l.Names[0] + '|' + l.Names[2] + '|' + l.ValueFromIndex[1] + '|' + IntToStr(l.IndexOfName('Host')));\n"
                  "    l.Values['port'] := '8080';\n    l.Values['user'] := 'me';\n    l.Values['host'] := '';\n    Show(l);\n"
                  "    l.NameValueSeparator := ':';\n    l.Add('a:b=c');\n    Writeln(l.Values['a']);\n"
                  "    try Writeln(l[7]); except on E: EStringListError do Writeln(E.Message); end;\n"
                  "    try l.Delete(-1); except on E: Exception do Writeln(E.ClassName + ' ' + E.Message); end;\n"
                  "    l.Exchange(0, 2);\n    l.Move(0, 3);\n    Show(l);")),
              "80|host||80|0\n[port=8080][plain][user=me]\nb=c\n"
              "List index (7) out of bounds\nEStringListError List index (-1) out of bounds\n[plain][port=8080][a:b=c][user=me]\n");
}

// CRLF, LF and a lone CR each end a line on reading, and a break at the very end adds no empty
// item. Reading Text back writes CRLF after every item: 3 + 3 + 2 + 3 + 3 = 14 characters, with
// the first break at position 2.
TEST(StockStringList, TextCommaAndDelimitedText)
{
    // Without StrictDelimiter, blanks and #0 also separate items, so ' a b ' gives two; with it,
    // 'a b' stays whole and is written back unquoted. A trailing delimiter yields a last empty
    // item in both modes. An empty item among others is written as nothing, but a list holding
    // just one empty item becomes "", which tells it from an empty list.
    EXPECT_EQ(Output(Script(
                  "    l.Text := 'a'#13#10'b'#10#10'c'#13'd'#13#10;\n    Show(l);\n"
                  "    Writeln(IntToStr(Length(l.Text)) + ' ' + IntToStr(Pos(#13#10, l.Text)));\n"
                  "    l.Clear;\n    l.Add('plain'); l.Add('with space'); l.Add('say \"hi\"'); l.Add(''); l.Add('x,y');\n"
                  "    Writeln(l.CommaText);\n"
                  "    m.CommaText := l.CommaText;\n    Show(m);\n"
                  "    m.CommaText := ' a b , \"c,d\" ,';\n    Show(m);\n"
                  "    m.Delimiter := ';';\n    m.StrictDelimiter := True;\n    m.DelimitedText := 'a b;\"c;d\";';\n    Show(m);\n"
                  "    Writeln(m.DelimitedText);\n"
                  "    m.StrictDelimiter := False;\n    m.CommaText := 'x'#0'y';\n    Show(m);\n"
                  "    m.Clear;\n    m.Add('');\n    Writeln(m.CommaText);")),
              "[a][b][][c][d]\n14 2\nplain,\"with space\",\"say \"\"hi\"\"\",,\"x,y\"\n[plain][with space][say \"hi\"][][x,y]\n"
              "[a][b][c,d][]\n[a b][c;d][]\na b;\"c;d\";\n[x][y]\n\"\"\n");
}

// The handler counts 3 calls: one for Assign, one for AddStrings and one for the whole
// BeginUpdate..EndUpdate block, despite its two edits. The count of items is 2 + 2 + 1 - 1 = 4.
// Deleting the first 'one' leaves its copy from AddStrings at index 1, still carrying o, so
// objects travel with their strings.
TEST(StockStringList, ObjectsAssignAddStringsAndOnChange)
{
    EXPECT_EQ(Output(QStringLiteral(
                  "uses Classes, SysUtils;\nvar l, m: TStringList; o: TObject; n: Integer;\n"
                  "procedure Changed(Sender: TObject);\nbegin\n  Inc(n);\nend;\n"
                  "begin\n  l := TStringList.Create;\n  m := TStringList.Create;\n  o := TObject.Create;\n"
                  "  l.AddObject('one', o);\n  l.Add('two');\n"
                  "  Writeln(IntToStr(l.IndexOfObject(o)) + BoolToStr(l.Objects[1] = nil, True) + BoolToStr(l.Objects[0] = o, True));\n"
                  "  m.OnChange := @Changed;\n  m.Assign(l);\n  m.AddStrings(l);\n"
                  "  m.BeginUpdate;\n  m.Add('a');\n  m.Delete(0);\n  m.EndUpdate;\n"
                  "  Writeln(IntToStr(n) + ' ' + IntToStr(m.Count) + ' ' + IntToStr(m.IndexOfObject(o)) + BoolToStr(m.Equals(l), True));\n"
                  "  try m.Assign(nil); except on E: EConvertError do Writeln(E.Message); end;\n"
                  "  l.Free;\n  m.Free;\n  o.Free;\nend.")),
              "0TrueTrue\n3 4 1False\nCannot assign a nil to a TStringList\n");
}

// The Cyrillic Cp1251 bytes do not form valid UTF-8, so loading has to fall back to the code page.
// A failed load must leave the list as it was, hence the final count of 3. Saving to a path that
// treats legacy.txt as a directory provokes the create error.
TEST(StockStringList, FilesReadUtf8OrCp1251AndAreWrittenAsUtf8)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile legacy(tmp.filePath(QStringLiteral("legacy.txt")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(qx::EncodeCodePage(u"Привет\r\nмир", qx::LegacyCodePage::Cp1251));
    // Closing flushes the bytes to disk before the script opens the file.
    legacy.close();
    const std::string out = Output(WithDir(QStringLiteral(
        "uses Classes, SysUtils;\nvar l: TStringList;\nbegin\n  l := TStringList.Create;\n"
        "  l.LoadFromFile('{DIR}\\legacy.txt');\n  Writeln(IntToStr(l.Count) + ' ' + l[0] + ' ' + l[1]);\n"
        "  l.Add('ё');\n  l.SaveToFile('{DIR}\\out.txt');\n"
        "  try l.LoadFromFile('{DIR}\\missing.txt'); except on E: EFOpenError do Writeln(E.ClassName); end;\n"
        "  try l.SaveToFile('{DIR}\\legacy.txt\\f.txt'); except on E: EFCreateError do Writeln(E.ClassName); end;\n"
        "  Writeln(IntToStr(l.Count));\n  l.Free;\nend."), tmp.path()));
    EXPECT_EQ(out, "2 Привет мир\nEFOpenError\nEFCreateError\n3\n");
    QFile saved(tmp.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The source had no break after its last line, but saving ends every line with CRLF.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).toStdString(), "Привет\r\nмир\r\nё\r\n");
}

TEST(StockStringList, ListsThroughStreamsAndFilesWithAByteOrderMark)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile bom(tmp.filePath(QStringLiteral("bom.txt")));
    ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit that follows, and the 'f' of
    // "first" is one.
    bom.write("\xEF\xBB\xBF" "first\nsecond");
    bom.close();
    // Saving appends at the stream's current position, after the 4 bytes of 'head': 4 + 7 + 8 + 7
    // = 26, with ü and ï taking two bytes each and no mark written. Loading also starts at the
    // current position, so it is set back to 4 to skip 'head'.
    EXPECT_EQ(Output(WithDir(QStringLiteral(
                  "uses Classes, SysUtils;\nvar l, k: TStringList; m: TMemoryStream;\nbegin\n"
                  "  l := TStringList.Create;\n  k := TStringList.Create;\n  m := TMemoryStream.Create;\n"
                  "  l.LoadFromFile('{DIR}\\bom.txt');\n  Writeln(l.CommaText);\n"
                  "  m.Write('head', 4);\n  l.Add('ünï');\n  l.SaveToStream(m);\n"
                  "  Writeln(IntToStr(m.Size));\n  m.Position := 4;\n  k.LoadFromStream(m);\n  Writeln(k.CommaText);\n"
                  "  l.Free;\n  k.Free;\n  m.Free;\nend."), tmp.path())),
              "first,second\n26\nfirst,second,ünï\n");
}

TEST(StockStringList, HostListsWrappedWithoutCopying)
{
    // a host class hands out its own QStringList as TStrings; the script changes it in place
    QStringList hostLines{QStringLiteral("x")};
    // Filled by Inspect with a copy, because the script frees its list before the host looks at
    // the result.
    QStringList seen;
    pscript::ScriptEngine e;
    e.setUnitRegisterHandler([&](pscript::ScriptEngine &eng, const QString &unit) {
        if (unit == QLatin1String("CLASSES")) {
            const pscript::ClassesUnitClasses k = pscript::RegisterClassesUnit(eng);
            // Registered after the Classes unit, since the signature names TStrings and the
            // wrapper needs the class handle. The handle is captured by value because k is local
            // to the handler; hostLines is captured by reference and outlives the engine.
            eng.registerFunction(QStringLiteral("function HostLines: TStrings;"), [k, &hostLines](pscript::NativeCall &c) {
                c.result() = pscript::WrapOutsideStrings(k.strings, &hostLines);
            });
            eng.registerFunction(QStringLiteral("procedure Inspect(L: TStrings);"), [&seen](pscript::NativeCall &c) {
                if (QStringList *l = pscript::ScriptStringList(c.arg(0))) seen = *l;
            });
            return true;
        }
        return false;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("uses Classes;\nvar l: TStringList;\nbegin\n  HostLines.Add('y');\n  HostLines.Insert(0, 'w');\n"
                                         "  l := TStringList.Create;\n  l.CommaText := 'p,q';\n  Inspect(l);\n  l.Free;\nend.")))
        << e.firstErrorText().toStdString();
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    EXPECT_EQ(hostLines, QStringList({"w", "x", "y"}));
    EXPECT_EQ(seen, QStringList({"p", "q"}));
    // A value that holds no list gives null, which is why Inspect tests the pointer first.
    EXPECT_EQ(pscript::ScriptStringList(pscript::Value()), nullptr);
}

} // namespace
