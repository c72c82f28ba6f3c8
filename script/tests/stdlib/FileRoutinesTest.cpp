// SysUtils file routines: names as text, and real files in a temporary folder named with "\" separators.
#include "StockTestUtil.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(StockFiles, NamesAsText)
{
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
    EXPECT_EQ(out,
              "exists=True\ndir is no file=False\ndir exists=True\nforce=True\nforced=True\ncreate existing=False\n"
              "create=True\nremove non-empty=False\nremove=True\nattr=True\ndir attr=True\nmissing attr=True\n"
              "set ro=True\nis ro=True\nro attr=True\nclear ro=True\nis ro=False\nrename=True\n"
              "rename onto existing=False\ndelete dir=False\ndelete=True\ndelete again=False\nempty=False\n");
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("x/y/z"))).isDir());
}

TEST(StockFiles, SetCurrentDirIsRefusedAndSaysSo)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString before = QDir::currentPath();
    const std::string out = Output(WithDir(QStringLiteral(
        "uses SysUtils;\nbegin\n"
        "  if not SetCurrentDir('{DIR}') then Writeln('refused');\n"
        "  Writeln(GetCurrentDir);\n"
        "  GetFormatSettings;\nend."), tmp.path()));
    EXPECT_EQ(QDir::currentPath(), before);
    const QStringList lines = QString::fromStdString(out).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << out;
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("SetCurrentDir("))) << out;
    EXPECT_TRUE(lines[0].contains(QLatin1String("not done"))) << out;
    EXPECT_EQ(lines[1], QLatin1String("refused"));
    EXPECT_EQ(lines[2], before);
    EXPECT_TRUE(lines[3].startsWith(QLatin1String("GetFormatSettings: not done"))) << out;
}

} // namespace
