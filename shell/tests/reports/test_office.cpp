// Office functions: the RTF document of a plain text, sending a text "to Word", rich-text detection;
// LibreOffice (headless) proves that real office software opens the documents and workbooks.
#include "WorkbookReader.h"
#include "foundation/testsupport/Sanitizers.h"

#include "shell/reports/DocumentOpener.h"
#include "shell/reports/OfficeFunctions.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Cuts the converted text out of the whole RTF document: what follows the font and size prefix, up
// to the last paragraph mark and closing brace. The table below can then compare the escaped part
// alone.
QByteArray body(const QString &text)
{
    const QByteArray rtf = qx::PlainTextToRtf(text);
    const QByteArray head = "\\f0\\fs22 ";
    const qsizetype at = rtf.indexOf(head) + head.size();
    return rtf.mid(at, rtf.size() - at - QByteArray("\\par\n}").size());
}

TEST(PlainTextToRtf, Escapes)
{
    struct Case {
        QString text;
        QByteArray rtf;
    } cases[] = {
        {QStringLiteral("plain"), "plain"},
        {QStringLiteral("a\\b{c}d"), "a\\\\b\\{c\\}d"},
        {QStringLiteral("Да"), "\\u1044?\\u1072?"},
        {QStringLiteral("1\r\n2\n3\r4"), "1\\par\n2\\par\n3\\par\n4"},
        {QStringLiteral("a\tb\x01" "c"), "a\\tab bc"},
        {QStringLiteral("€ ё"), "\\u8364? \\u1105?"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"}, // a surrogate pair, signed units
    };
    for (const Case &c : cases)
        EXPECT_EQ(body(c.text), c.rtf) << c.text.toStdString();
    const QByteArray whole = qx::PlainTextToRtf(QStringLiteral("Привет, мир"));
    EXPECT_TRUE(whole.startsWith("{\\rtf1"));
    EXPECT_TRUE(whole.endsWith("}"));
    // The cast matters where char is signed: a byte above 0x7F would be negative there and pass
    // the comparison.
    for (char ch : whole)
        EXPECT_TRUE(static_cast<unsigned char>(ch) < 0x80);
}

TEST(OfficeFunctions, RichTextFormats)
{
    QMimeData none;
    none.setText(QStringLiteral("x"));
    EXPECT_FALSE(GetRTFFormat(&none));
    // No data at all is answered like data without rich text. The second argument may be left out
    // when the format name is not wanted.
    EXPECT_FALSE(GetRTFFormat(nullptr));
    for (const QString &type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
        QMimeData data;
        data.setData(type, "{\\rtf1 x}");
        QString found;
        EXPECT_TRUE(GetRTFFormat(&data, &found));
        EXPECT_EQ(found, type);
    }
    EXPECT_TRUE(MSExcelInstalled());
}

struct SendToWord : ::testing::Test {
    QTemporaryDir home;
    QStringList opened;
    bool openAnswer = true;
    QByteArray oldHome;

    void SetUp() override
    {
        oldHome = qgetenv("QUORVEX_HOME");
        qputenv("QUORVEX_HOME", QFile::encodeName(home.path()));
        qx::SetRtfHandlerProbe([] { return true; });
        qx::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return openAnswer;
        });
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it must be taken out before the fixture
        // is destroyed.
        qx::SetDocumentOpener({});
        qx::SetRtfHandlerProbe({});
        qputenv("QUORVEX_HOME", oldHome);
    }
    QByteArray openedBytes()
    {
        // value(0) gives an empty path when nothing was opened; the file then fails to open and
        // the answer is empty bytes instead of an access past the end of the list.
        QFile f(opened.value(0));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SendToWord, PlainAndRichTexts)
{
    ASSERT_TRUE(SentDataToWord(QStringLiteral("Текст {1}"), false));
    // Stops the test here if nothing was opened, since first() needs a non-empty list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(qx::WordTempFolder()));
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral(".rtf")));
    EXPECT_EQ(openedBytes(), qx::PlainTextToRtf(QStringLiteral("Текст {1}")));

    // openedBytes reads the first path, so the list is emptied to make the second document the
    // first.
    opened.clear();
    const QString rich = QStringLiteral("{\\rtf1\\ansi \\'e0 bold}");
    ASSERT_TRUE(SentDataToWord(rich, true));
    EXPECT_EQ(openedBytes(), rich.toLatin1()); // the document's own bytes
    // Two documents, two files.
    EXPECT_EQ(QDir(qx::WordTempFolder()).entryList(QDir::Files).size(), 2);
}

TEST_F(SendToWord, FailuresAnswerFalse)
{
    // Text announced as rich but without an RTF start is refused before the opener is reached.
    EXPECT_FALSE(SentDataToWord(QStringLiteral("not rich text"), true));
    EXPECT_TRUE(opened.isEmpty());
    openAnswer = false; // the desktop refused to open it
    EXPECT_FALSE(SentDataToWord(QStringLiteral("x"), false));
    qx::SetRtfHandlerProbe([] { return false; });
    // The refused opening above still left its path in the list, so it is emptied before checking
    // that a missing handler stops the send earlier.
    opened.clear();
    EXPECT_FALSE(MSWordIsInstallrd());
    EXPECT_FALSE(SentDataToWord(QStringLiteral("x"), false));
    EXPECT_TRUE(opened.isEmpty());
    // The temporary folder cannot be made: a file stands in its place.
    qx::SetRtfHandlerProbe([] { return true; });
    // The parent folder has to exist for the blocking file, and the folder left by the earlier
    // send has to go, because a file cannot be created under the name of an existing directory.
    QDir(home.path()).mkpath(QStringLiteral("projects"));
    QDir(qx::WordTempFolder()).removeRecursively();
    QFile blocker(QDir(home.path()).filePath(QStringLiteral("projects/freeTemp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SentDataToWord(QStringLiteral("x"), false));
    // openAnswer is still false, so the false result alone could come from the opener. The empty
    // list shows that the send ended before it.
    EXPECT_TRUE(opened.isEmpty());
}

// LibreOffice opens the workbook (every sheet) and the document written by the driver.
TEST(LibreOffice, OpensWorkbookAndDocument)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::Soffice().isEmpty())
        GTEST_SKIP() << "SKIPPED LOUDLY: LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.txt"));
    QFile in(input);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // A P line declares a parameter and a V line gives its identifier, object, date and value,
    // separated by tabs. The two objects give the two sheets expected below, and 120 after 100
    // gives the "+20" looked for in the second row.
    in.write("P\tPages\tpages\n"
             "V\tpages\tfirst.ru\t01.03.2024\t100\n"
             "V\tpages\tfirst.ru\t02.03.2024\t120\n"
             "V\tpages\tвторой.рф\t05.03.2024\t7\n");
    // Closing writes out the buffered text before the tool, a separate process, reads the file.
    in.close();
    const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));
    QProcess tool;
    tool.start(QStringLiteral(QX_REPORT_TOOL), {input, xlsx});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QString text = dir.filePath(QStringLiteral("text.txt"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Braces and a backslash are RTF syntax, so they come back intact only if the driver escaped
    // them.
    t.write("Привет {мир}\nвторая строка \\ конец\n");
    t.close();
    const QString rtf = dir.filePath(QStringLiteral("text.rtf"));
    tool.start(QStringLiteral(QX_REPORT_TOOL), {QStringLiteral("--rtf"), text, rtf});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0);

    const QString out = dir.filePath(QStringLiteral("out"));
    QString error;
    // UTF-8 CSV of every sheet (-1), one file a sheet, the cells as shown.
    ASSERT_TRUE(qx::test::SofficeConvert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
                                         out, {xlsx}, &error)) << error.toStdString();
    QStringList csvs = QDir(out).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    ASSERT_EQ(csvs.size(), 2) << error.toStdString();
    QByteArray all;
    // The sheets are joined into one text, so the checks do not depend on how the converter names
    // its CSV files.
    for (const QString &name : csvs) {
        QFile f(QDir(out).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        all += f.readAll();
    }
    const QString sheets = QString::fromUtf8(all);
    EXPECT_TRUE(sheets.contains(QStringLiteral("Отчет по first.ru"))) << sheets.toStdString();
    // A number cell that shows its deviation, and a date cell shown as the program writes dates.
    EXPECT_TRUE(sheets.contains(QStringLiteral(",02.03.2024,120 +20\n"))) << sheets.toStdString();
    EXPECT_TRUE(sheets.contains(QStringLiteral("Отчет по второй.рф")));

    ASSERT_TRUE(qx::test::SofficeConvert(QStringLiteral("txt:Text (encoded):UTF8"), out, {rtf}, &error))
        << error.toStdString();
    // The converted text is named after the RTF file and lands in the out folder, so it does not
    // collide with the source text.txt one level up.
    QFile doc(QDir(out).filePath(QStringLiteral("text.txt")));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString document = QString::fromUtf8(doc.readAll());
    EXPECT_TRUE(document.contains(QStringLiteral("Привет {мир}"))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("вторая строка \\ конец")));
}

} // namespace
