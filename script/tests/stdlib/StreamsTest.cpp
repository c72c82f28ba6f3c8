// Stream classes as scripts use them: files written and read back, byte strings, memory streams,
// string streams, reading past the end and the errors of missing files.
#include "StockTestUtil.h"
#include <QFile>
#include <QTemporaryDir>
#include "foundation/formats/Streams.h"

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a text of its own, so that a missing file is not mistaken
    // for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every test gets a new fixture object and with it a new temporary folder, so tests can use the
// same file names.
class StockStreams : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no script starts without its
    // folder.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    std::string Run(const char *body)
    {
        // The body goes in at %1 before WithDir replaces {DIR}, so it may use {DIR} itself. It is
        // read as UTF-8 because some bodies hold Cyrillic text. Output makes the test fail if the
        // script does not compile or ends with an error, so errors that are expected must be
        // caught in the body.
        return Output(WithDir(QStringLiteral("uses Classes, SysUtils;\nvar f, g: TFileStream; m: TMemoryStream; s: TStringStream;\n"
                                             "  buf: string; i, n: Integer;\nbegin\n%1\nend.")
                                  .arg(QString::fromUtf8(body)),
                              tmp.path()));
    }
    QString path(const char *name) const { return tmp.filePath(QString::fromLatin1(name)); }
    QTemporaryDir tmp;
};

TEST(StockDates, DateTimeToStringFormatsLikeFormatDateTime)
{
    // In the format, mm is the month and nn the minutes, and the 5 minutes come out with a leading
    // zero.
    EXPECT_EQ(Output(QStringLiteral("uses SysUtils;\nvar s: string;\nbegin\n"
                                    "  DateTimeToString(s, 'yyyy-mm-dd hh:nn', EncodeDate(2026, 12, 14) + EncodeTime(16, 5, 0, 0));\n"
                                    "  Writeln(s);\nend.")),
              "2026-12-14 16:05\n");
}

TEST_F(StockStreams, FileWrittenThenFreedThenReadBack)
{
    // A write takes no more than its string holds: 5 bytes of 'hello world', then 2 of 'xy'
    // although 10 were asked for, 7 in all. Read likewise returns what is left and cuts the buffer
    // to it, down to an empty string at the end. ReadBuffer is strict: from position 1 only 6
    // bytes are left, so asking for 50 raises EReadError.
    EXPECT_EQ(Run("  f := TFileStream.Create('{DIR}\\data.bin', fmCreate);\n"
                  "  Writeln(IntToStr(f.Write('hello world', 5)) + ' ' + IntToStr(f.Write('xy', 10)) + ' ' + IntToStr(f.Size));\n"
                  "  f.Free;\n"
                  "  f := TFileStream.Create('{DIR}\\data.bin', fmOpenRead or fmShareDenyWrite);\n"
                  "  Writeln(IntToStr(f.Size));\n"
                  "  n := f.Read(buf, 3);\n  Writeln(IntToStr(n) + ' ' + buf);\n"
                  "  f.Seek(-2, soFromEnd);\n  n := f.Read(buf, 100);\n  Writeln(IntToStr(n) + ' ' + buf + ' ' + IntToStr(f.Position));\n"
                  "  n := f.Read(buf, 10);\n  Writeln(IntToStr(n) + ' [' + buf + ']');\n"
                  "  f.Position := 1;\n"
                  "  try f.ReadBuffer(buf, 50); except on E: EReadError do Writeln(E.Message); end;\n"
                  "  f.Free;"),
              "5 2 7\n7\n3 hel\n2 xy 7\n0 []\nStream read error\n");
    EXPECT_EQ(FileBytes(path("data.bin")), QByteArray("helloxy"));
}

TEST_F(StockStreams, EveryByteRoundTripsThroughAStringBuffer)
{
    // Characters 0 to 255 each stand for one byte in a string buffer. Script strings count from 1,
    // so buf[i] must hold the value i - 1, and n reaches 256 only if all match. A character beyond
    // that range is written as "?". WriteBuffer raises for three bytes out of 'ab', where Write
    // would just write fewer.
    EXPECT_EQ(Run("  buf := '';\n  for i := 0 to 255 do buf := buf + Chr(i);\n"
                  "  f := TFileStream.Create('{DIR}\\all.bin', fmCreate);\n  f.WriteBuffer(buf, 256);\n  f.Free;\n"
                  "  m := TMemoryStream.Create;\n  m.LoadFromFile('{DIR}\\all.bin');\n"
                  "  m.ReadBuffer(buf, 256);\n  n := 0;\n  for i := 1 to 256 do if Ord(buf[i]) = i - 1 then Inc(n);\n"
                  "  Writeln(IntToStr(n) + ' ' + IntToStr(m.Size));\n"
                  "  m.Clear;\n  m.Write('Ж', 1);\n  m.Position := 0;\n  m.Read(buf, 1);\n  Writeln(buf);\n"
                  "  try m.WriteBuffer('ab', 3); except on E: EWriteError do Writeln(E.Message); end;\n"
                  "  m.Free;"),
              "256 256\n?\nStream write error\n");
    QByteArray expected;
    // The expected bytes are built here and compared with the file, so two errors that cancel out
    // in writing and reading would still be found.
    for (int i = 0; i < 256; ++i) expected += char(i);
    EXPECT_EQ(FileBytes(path("all.bin")), expected);
}

TEST_F(StockStreams, MemoryStreamFilesCopyFromAndSize)
{
    // Cutting the stream to 3 bytes pulls the position back from 6 to 3, and loading a file sets
    // it to 0. CopyFrom with a count copies from the source's position, here "cde" from 2; with 0
    // it copies the whole source from its start, 6 bytes. The source is then at its end, so asking
    // for 100 more raises EReadError.
    EXPECT_EQ(Run("  m := TMemoryStream.Create;\n  m.Write('abcdef', 6);\n  m.SaveToFile('{DIR}\\m.bin');\n"
                  "  m.SetSize(3);\n  Writeln(IntToStr(m.Size) + ' ' + IntToStr(m.Position));\n"
                  "  m.LoadFromFile('{DIR}\\m.bin');\n  Writeln(IntToStr(m.Size) + ' ' + IntToStr(m.Position));\n"
                  "  f := TFileStream.Create('{DIR}\\copy.bin', fmCreate);\n"
                  "  m.Position := 2;\n  Writeln(IntToStr(f.CopyFrom(m, 3)));\n  Writeln(IntToStr(f.CopyFrom(m, 0)));\n"
                  "  try f.CopyFrom(m, 100); except on E: EReadError do Writeln(E.ClassName); end;\n"
                  "  f.Free;\n"
                  "  f := TFileStream.Create('{DIR}\\copy.bin', fmOpenReadWrite);\n  f.Seek(0, soFromEnd);\n  f.Write('!', 1);\n"
                  "  f.Size := 4;\n  f.Free;\n"
                  "  m.Free;"),
              "3 3\n6 0\n3\n6\nEReadError\n");
    EXPECT_EQ(FileBytes(path("m.bin")), QByteArray("abcdef"));
    // The copy began as "cde" followed by "abcdef", and setting its size to 4 cuts off all but
    // "cdea", along with the "!" added at the end.
    EXPECT_EQ(FileBytes(path("copy.bin")), QByteArray("cdea"));
}

TEST_F(StockStreams, StringStreamsCarryTextAsUtf8)
{
    // Sizes and counts are in bytes, and each Cyrillic letter takes two in UTF-8: six letters make
    // 12, and ReadString(4) returns two letters. The position is moved to the end before
    // WriteString so that the text is appended. CopyFrom with 0 writes the whole text to the file,
    // although the stream stands at 4.
    EXPECT_EQ(Run("  s := TStringStream.Create('Привет');\n  Writeln(IntToStr(s.Size) + ' ' + s.DataString);\n"
                  "  s.Position := s.Size;\n  s.WriteString(', мир');\n  Writeln(s.DataString);\n"
                  "  s.Position := 0;\n  Writeln(s.ReadString(4));\n"
                  "  f := TFileStream.Create('{DIR}\\text.txt', fmCreate);\n  f.CopyFrom(s, 0);\n  f.Free;\n"
                  "  s.Free;"),
              "12 Привет\nПривет, мир\nПр\n");
    EXPECT_EQ(QString::fromUtf8(FileBytes(path("text.txt"))).toStdString(), "Привет, мир");
}

TEST_F(StockStreams, MissingAndUncreatableFilesRaise)
{
    const std::string out = Run(
        "  try f := TFileStream.Create('{DIR}\\missing.bin', fmOpenRead); except on E: EFOpenError do Writeln(E.ClassName + ': ' + E.Message); end;\n"
        "  try f := TFileStream.Create('{DIR}\\no\\dir\\x.bin', fmCreate); except on E: EFCreateError do Writeln(E.ClassName); end;\n"
        "  m := TMemoryStream.Create;\n"
        "  try m.LoadFromFile('{DIR}\\missing.bin'); except on E: EStreamError do Writeln(E.ClassName); end;\n"
        "  m.Free;");
    // The message shows the path with "/" although the script passed "\". What comes after the
    // path is not compared.
    const QString expectedStart = QStringLiteral("EFOpenError: Cannot open file \"%1\". ").arg(path("missing.bin"));
    EXPECT_TRUE(QString::fromStdString(out).startsWith(expectedStart)) << out;
    // The last script line catches EStreamError and still prints EFOpenError, so the class raised
    // for a missing file descends from it.
    EXPECT_TRUE(QString::fromStdString(out).endsWith(QLatin1String("\nEFCreateError\nEFOpenError\n"))) << out;
}

TEST_F(StockStreams, FileThatCannotBeWrittenAtFreeRaisesThere)
{
    // the folder of the new file turns into a plain file before the stream is freed
    const std::string out = Run(
        "  CreateDir('{DIR}\\sub');\n  f := TFileStream.Create('{DIR}\\sub\\x.bin', fmCreate);\n  f.Write('abc', 3);\n"
        "  RemoveDir('{DIR}\\sub');\n  g := TFileStream.Create('{DIR}\\sub', fmCreate);\n  g.Free;\n"
        "  try f.Free; except on E: EFCreateError do Writeln(E.ClassName); end;\n"
        "  try f.Free; Writeln('second Free ignored'); except on E: Exception do Writeln(E.Message); end;");
    EXPECT_EQ(out, "EFCreateError\nsecond Free ignored\n");
    // Nothing was written to g, so sub must now be an empty file; a missing one would give
    // "<missing>" instead.
    EXPECT_EQ(FileBytes(path("sub")), QByteArray());

    // a stream the script never frees is written at the end of the run: a failure fails the run
    const StockRun r = RunStock(WithDir(QStringLiteral(
        "uses Classes, SysUtils;\nvar f, g: TFileStream;\nbegin\n"
        "  CreateDir('{DIR}\\sub2');\n  f := TFileStream.Create('{DIR}\\sub2\\x.bin', fmCreate);\n  f.Write('abc', 3);\n"
        "  RemoveDir('{DIR}\\sub2');\n  g := TFileStream.Create('{DIR}\\sub2', fmCreate);\n  g.Free;\nend."), tmp.path()));
    ASSERT_TRUE(r.compiled) << r.compileError.toStdString();
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.error.exceptionClass.toStdString(), "EFCreateError");
    EXPECT_TRUE(r.error.text.startsWith(QLatin1String("Cannot create file"))) << r.error.text.toStdString();
}

TEST_F(StockStreams, MemoryStreamsKeepToTheRunsLengthLimit)
{
    // The limit of 1000 is below each size asked for in the cases, and below the 2000 bytes of the
    // file on disk.
    pscript::RunLimits limits;
    limits.maxLength = 1000;
    QFile big(path("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2000, 'x'));
    big.close();
    // Each body passes the limit in another way: by setting the size, by writing one byte far past
    // the end, by loading a file that is too big, and by reading 1500 bytes into a string. The
    // last shows that the limit holds for string buffers too, not just for memory streams.
    const QString body[] = {
        QStringLiteral("m.SetSize(5000);"),
        QStringLiteral("m.Seek(100000, soFromBeginning); m.Write('a', 1);"),
        QStringLiteral("m.LoadFromFile('{DIR}\\big.bin');"),
        QStringLiteral("f := TFileStream.Create('{DIR}\\big.bin', fmOpenRead); f.Read(buf, 1500);"),
    };
    for (const QString &b : body) {
        const StockRun r = RunStock(WithDir(QStringLiteral("uses Classes;\nvar m: TMemoryStream; f: TFileStream; buf: string;\nbegin\n"
                                                           "  m := TMemoryStream.Create;\n  %1\nend.").arg(b), tmp.path()),
                                    &limits);
        ASSERT_TRUE(r.compiled) << r.compileError.toStdString();
        EXPECT_FALSE(r.ran) << b.toStdString();
        EXPECT_EQ(r.error.exceptionClass.toStdString(), "EOutOfMemory") << b.toStdString();
    }
}

TEST_F(StockStreams, HostSeesTheStreamBehindAScriptObject)
{
    ::TStream *seen = nullptr;
    int64_t size = -1;
    // The test sets up its own engine because it adds a routine to the Classes unit, which
    // RunStock has no way to do.
    pscript::ScriptEngine e;
    e.setUnitRegisterHandler([&](pscript::ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("CLASSES")) return false;
        pscript::RegisterClassesUnit(eng);
        eng.registerFunction(QStringLiteral("procedure Inspect(S: TObject);"), [&](pscript::NativeCall &c) {
            // The string list is inspected first and has no stream behind it, so the size keeps
            // its starting value of -1 until the memory stream comes. The size is read inside the
            // call, while the script still holds the stream.
            seen = pscript::ScriptStream(c.arg(0));
            if (seen) size = seen->Size();
        });
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("uses Classes;\nvar m: TMemoryStream; l: TStringList;\nbegin\n"
                                         "  l := TStringList.Create;\n  Inspect(l);\n  l.Free;\n"
                                         "  m := TMemoryStream.Create;\n  m.Write('abc', 3);\n  Inspect(m);\n  m.Free;\nend.")))
        << e.firstErrorText().toStdString();
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    // The script has freed its stream by now, so the pointer is only compared with null and not
    // followed.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(size, 3);
}

} // namespace

namespace {

TEST(StockUnitsNames, TypesCanBeNamedWithTheirUnit)
{
    // The variable is declared with the unit's name and created without it, so both spellings must
    // mean the same class.
    EXPECT_EQ(Output(QStringLiteral("uses Classes, SysUtils;\nvar l: Classes.TStringList;\nbegin\n"
                                    "  l := TStringList.Create;\n  l.Add('a');\n  Writeln(IntToStr(l.Count));\nend.")),
              "1\n");
}

} // namespace
