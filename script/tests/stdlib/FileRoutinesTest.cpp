// SysUtils file routines: names as text, and real files in a temporary folder named with "\" separators.
#include "StockTestUtil.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

TEST(StockFiles, NamesAsText)
{
    // Answers come back with "/" even where the script wrote "\", and both are taken as
    // separators, also mixed in one path. A dot counts as the start of an extension only after the
    // last separator, so 'dir.d\name' has none, and only the last extension is replaced:
    // 'name.tar.gz' gives name.tar. A root keeps its separator, C:/ or /, and a drive colon also
    // ends the folder part, so 'C:f.txt' gives f.txt.
    struct Case { const char *expr; const char *expected; } cases[] = {
        {"ChangeFileExt('dir\\name.txt', '.bak')", "dir/name.bak"},
        {"ChangeFileExt('dir.d\\name', '.bak')", "dir.d/name.bak"},
        {"ChangeFileExt('name.tar.gz', '')", "name.tar"},
        {"ExtractFilePath('C:\\dir\\sub\\f.txt')", "C:/dir/sub/"},
        {"ExtractFilePath('f.txt')", ""},
        {"ExtractFileDir('C:\\dir\\sub\\f.txt')", "C:/dir/sub"},
        {"ExtractFileDir('C:\\f.txt')", "C:/"},
        {"ExtractFileDir('/f.txt')", "/"},
        {"ExtractFileDrive('C:\\dir\\f.txt')", "C:"},
        {"ExtractFileDrive('\\\\server\\share\\dir\\f.txt')", "//server/share"},
        {"ExtractFileDrive('/home/f.txt')", ""},
        {"ExtractFileName('C:\\dir\\sub/f.txt')", "f.txt"},
        {"ExtractFileName('C:f.txt')", "f.txt"},
        {"ExtractFileExt('dir\\name.TXT')", ".TXT"},
        {"ExtractFileExt('dir.d\\name')", ""},
        {"IncludeTrailingPathDelimiter('a\\b')", "a/b/"},
        {"IncludeTrailingPathDelimiter('a\\b\\')", "a/b/"},
        {"ExcludeTrailingPathDelimiter('a\\b\\')", "a/b"},
        {"ExcludeTrailingPathDelimiter('a/b')", "a/b"},
        {"ExpandFileName('/x/y\\..\\z.txt')", "/x/z.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Output(QStringLiteral("uses SysUtils;\nbegin\n  Writeln(%1);\nend.").arg(QString::fromLatin1(c.expr))),
                  std::string(c.expected) + "\n")
            << c.expr;
}

// One script makes all the checks, and their order matters, as later lines use what earlier ones
// left behind. The forced folders x\y\z make CreateDir fail on x and keep RemoveDir from removing
// it, while w is made only to be removed. The file a.txt becomes read-only and writable again
// before it is renamed to b.txt and deleted.
TEST(StockFiles, FilesAndFoldersInATemporaryFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile f(tmp.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    const std::string out = Output(WithDir(QStringLiteral(
        "uses SysUtils;\nconst D = '{DIR}\\';\n"
        "procedure Say(const What: string; B: Boolean);\nbegin\n  Writeln(What + '=' + BoolToStr(B, True));\nend;\n"
        "begin\n"
        "  Say('exists', FileExists(D + 'a.txt'));\n"
        "  Say('dir is no file', FileExists('{DIR}'));\n"
        "  Say('dir exists', DirectoryExists('{DIR}'));\n"
        "  Say('force', ForceDirectories(D + 'x\\y\\z'));\n"
        "  Say('forced', DirectoryExists(D + 'x\\y\\z'));\n"
        "  Say('create existing', CreateDir(D + 'x'));\n"
        "  Say('create', CreateDir(D + 'w'));\n"
        "  Say('remove non-empty', RemoveDir(D + 'x'));\n"
        "  Say('remove', RemoveDir(D + 'w'));\n"
        "  Say('attr', FileGetAttr(D + 'a.txt') and faDirectory = 0);\n"
        "  Say('dir attr', FileGetAttr(D + 'x') and faDirectory <> 0);\n"
        "  Say('missing attr', FileGetAttr(D + 'none') = -1);\n"
        "  Say('set ro', FileSetReadOnly(D + 'a.txt', True));\n"
        "  Say('is ro', FileIsReadOnly(D + 'a.txt'));\n"
        "  Say('ro attr', FileGetAttr(D + 'a.txt') and faReadOnly <> 0);\n"
        "  Say('clear ro', FileSetAttr(D + 'a.txt', faArchive) = 0);\n"
        "  Say('is ro', FileIsReadOnly(D + 'a.txt'));\n"
        "  Say('rename', RenameFile(D + 'a.txt', D + 'b.txt'));\n"
        "  Say('rename onto existing', RenameFile(D + 'x\\y\\z', D + 'b.txt'));\n"
        "  Say('delete dir', DeleteFile(D + 'x'));\n"
        "  Say('delete', DeleteFile(D + 'b.txt'));\n"
        "  Say('delete again', DeleteFile(D + 'b.txt'));\n"
        "  Say('empty', FileExists('') or DirectoryExists(''));\n"
        "end."), tmp.path()));
    // A refused step answers False and raises nothing, or the run would stop and the later lines
    // would be lost. FileSetAttr is the exception in kind: it answers 0 for success, which the
    // script compares itself.
    EXPECT_EQ(out,
              "exists=True\ndir is no file=False\ndir exists=True\nforce=True\nforced=True\ncreate existing=False\n"
              "create=True\nremove non-empty=False\nremove=True\nattr=True\ndir attr=True\nmissing attr=True\n"
              "set ro=True\nis ro=True\nro attr=True\nclear ro=True\nis ro=False\nrename=True\n"
              "rename onto existing=False\ndelete dir=False\ndelete=True\ndelete again=False\nempty=False\n");
    // The refused rename of x\y\z and the refused DeleteFile on x must have left the folders in
    // place.
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("x/y/z"))).isDir());
}

// SetCurrentDir gives the run a folder of its own: every file routine takes relative names from it,
// GetCurrentDir answers it, and the process's current folder never changes.
TEST(StockFiles, SetCurrentDirSetsTheRunsOwnFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // GetCurrentDir is compared as text below, so the expected folder is brought to the same clean
    // form with "/".
    const QString dir = QDir::cleanPath(tmp.path());
    // The process's folder is both the first line the script must print and the value that must be
    // unchanged after the run.
    const QString before = QDir::currentPath();
    // Each step depends on the folder set before it. A refused SetCurrentDir('missing') keeps the
    // old folder. After the move into sub, list.txt and s.bin are written there, and
    // '..\sub\list.txt' finds the same file by way of the parent. ExpandFileName also starts from
    // sub, so 'x\..\y.txt' becomes sub/y.txt.
    const std::string out = Output(WithDir(QStringLiteral(
        "uses SysUtils, Classes;\n"
        "var L: TStringList; F: TFileStream; M: TMemoryStream;\n"
        "begin\n"
        "  Writeln(GetCurrentDir);\n"
        "  Writeln(BoolToStr(SetCurrentDir('{DIR}'), True) + ' ' + GetCurrentDir);\n"
        "  Writeln(BoolToStr(SetCurrentDir('missing'), True) + ' ' + GetCurrentDir);\n"
        "  Writeln(BoolToStr(ForceDirectories('sub\\deeper'), True));\n"
        "  Writeln(BoolToStr(SetCurrentDir('sub'), True) + ' ' + GetCurrentDir);\n"
        "  L := TStringList.Create; L.Add('one'); L.SaveToFile('list.txt'); L.Clear;\n"
        "  L.LoadFromFile('..\\sub\\list.txt'); Writeln(L[0] + IntToStr(L.Count)); L.Free;\n"
        "  F := TFileStream.Create('s.bin', fmCreate); F.Write('abc', 3); F.Free;\n"
        "  Writeln(BoolToStr(FileExists('s.bin') and DirectoryExists('deeper'), True));\n"
        "  Writeln(BoolToStr(RenameFile('list.txt', 'l2.txt') and DeleteFile('s.bin'), True));\n"
        "  Writeln(ExpandFileName('x\\..\\y.txt'));\n"
        "  Writeln(BoolToStr(SetCurrentDir('..'), True) + ' ' + GetCurrentDir);\n"
        "  M := TMemoryStream.Create; M.LoadFromFile('sub\\l2.txt'); Writeln(IntToStr(M.Size)); M.Free;\n"
        "  GetFormatSettings;\n"
        "end."), dir));
    EXPECT_EQ(QDir::currentPath(), before);
    const QString sub = dir + QStringLiteral("/sub");
    // The 5 before the last line is the size of the saved list: the three letters of "one" and a
    // line break of two bytes. GetFormatSettings changes nothing and only writes its note to the
    // output.
    EXPECT_EQ(QString::fromStdString(out),
              QStringList({before, QStringLiteral("True ") + dir, QStringLiteral("False ") + dir, QStringLiteral("True"),
                           QStringLiteral("True ") + sub, QStringLiteral("one1"), QStringLiteral("True"), QStringLiteral("True"),
                           sub + QStringLiteral("/y.txt"), QStringLiteral("True ") + dir, QStringLiteral("5")})
                      .join(QLatin1Char('\n'))
                  + QStringLiteral("\nGetFormatSettings: not done; scripts cannot reset the program's format settings "
                                   "(numbers always use \".\" as the decimal separator)\n"));
    EXPECT_TRUE(QFileInfo::exists(sub + QStringLiteral("/l2.txt")));
    EXPECT_FALSE(QFileInfo::exists(sub + QStringLiteral("/s.bin")));
    // A folder "sub" here would mean that ForceDirectories had worked from the process's folder
    // instead of the run's.
    EXPECT_FALSE(QFileInfo::exists(QDir(before).filePath(QStringLiteral("sub"))));
    // the next run starts in the process's folder again
    EXPECT_EQ(Output(QStringLiteral("uses SysUtils;\nbegin\n  Writeln(GetCurrentDir);\nend.")), (before + QLatin1Char('\n')).toStdString());
}

// Runs on different threads at the same time each keep their own folder.
TEST(StockFiles, RunsAtTheSameTimeKeepTheirOwnFolders)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    constexpr int kRuns = 4;
    // The results have their full size before the threads start, so each thread writes its own
    // element without a lock and the vector never moves.
    std::vector<StockRun> runs(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
        const QString d = tmp.filePath(QString::number(i));
        // The folder must exist before the thread starts, as SetCurrentDir refuses a missing one
        // and the script would print 'refused'.
        ASSERT_TRUE(QDir().mkpath(d));
        // The index and the script text are held by value, because the loop goes on while the
        // thread runs. In each run k mod 5 gives the names f0.txt to f4.txt, each written ten
        // times, so there are many relative writes while the other runs have other folders set.
        threads.emplace_back([&runs, i, src = WithDir(QStringLiteral(
            "uses SysUtils, Classes;\nvar L: TStringList; k: Integer;\nbegin\n"
            "  if not SetCurrentDir('{DIR}') then Writeln('refused');\n"
            "  L := TStringList.Create;\n"
            "  for k := 1 to 50 do begin L.Add(IntToStr(k)); L.SaveToFile('f' + IntToStr(k mod 5) + '.txt'); end;\n"
            "  L.Free;\n"
            "  Writeln(GetCurrentDir);\nend."), d)] { runs[size_t(i)] = RunStock(src); });
    }
    // All threads are joined before any result is read, so the checks below run on the test's own
    // thread only.
    for (auto &t : threads) t.join();
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        const QString d = QDir::cleanPath(tmp.filePath(QString::number(i)));
        EXPECT_TRUE(runs[size_t(i)].ran) << runs[size_t(i)].error.text.toStdString();
        EXPECT_EQ(runs[size_t(i)].output, d + QLatin1Char('\n'));
        // The 50 saves use five names, so exactly five files must be in each run's folder.
        EXPECT_EQ(QDir(d).entryList(QDir::Files).size(), 5);
    }
}

} // namespace
