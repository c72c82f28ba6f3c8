// Report workbooks read back by a real reader: sheets, layout, raised and coloured deviations, notes,
// header and orientation; stops and failures leave the old file and no stray file.
#include "shell/tests/reports/ReportDays.h"
#include "WorkbookReader.h"
#include "foundation/testsupport/ProgramLanguage.h"
#include "foundation/testsupport/Sanitizers.h"

#include "shell/reports/DocumentOpener.h"
#include "shell/reports/ExcelReportCreater.h"
#include "shell/reports/ReportDates.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using qx::test::ReadWorkbook;
using qx::test::Sheet;

constexpr int32_t kUp = 0x00A000;   // green-ish, 0x00BBGGRR
constexpr int32_t kDown = 0x0000C0; // red-ish
// Three different bytes, so a swap of red and blue cannot go unnoticed: the workbook must show
// this colour as 102040.
constexpr int32_t kValue = 0x402010;

// Opens nothing; remembers what would have been opened.
struct OpenerSpy {
    QStringList opened;
    // The installed function keeps a pointer to this object, so the spy has to stay in place for
    // as long as the function is installed.
    OpenerSpy()
    {
        qx::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    // An empty function replaces the one that points to this object, so nothing can call into a
    // destroyed spy.
    ~OpenerSpy() { qx::SetDocumentOpener({}); }
};

// Each test starts with an empty folder, a spy in place of the real opener and a report that has
// three columns but no values. Members are destroyed in reverse order, so the report goes before
// the spy and the folder goes last.
struct WorkbookTest : ::testing::Test {
    QTemporaryDir dir;
    OpenerSpy spy;
    TExcelReportCreater report;

    void SetUp() override
    {
        // The workbook is read back by a child process that needs openpyxl. A skip inside SetUp
        // keeps the test body from running at all.
        QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
        if (const QString why = qx::test::OpenpyxlMissing(); !why.isEmpty())
            GTEST_SKIP() << "SKIPPED LOUDLY: " << why.toStdString();
        // Opening is off unless a test turns it on, so that most runs leave no opening waiting in
        // the event loop.
        report.FOpenAfterSave = false;
        // The order of these calls sets the columns: the date goes to B, Pages to C and Links to
        // D. The second string of a parameter is the key that values are added under.
        report.AddDateParam();
        report.AddReportParam(QStringLiteral("Pages"), QStringLiteral("pages"), kValue, kUp, kDown);
        report.AddReportParam(QStringLiteral("Links"), QStringLiteral("links"), kValue, kUp, kDown);
    }
    // Site "b.ru": pages 100, 120, 120, 80 on days 1..4; links 5 on day 2. Site "a.ru": pages 7 on day 9.
    void fillMonitor()
    {
        // The values come out of date order on purpose, so the rows are right only if the report
        // sorts them. The first value belongs to b.ru, which makes its sheet the first one.
        report.AddReportValue(QStringLiteral("pages"), QStringLiteral("b.ru"), 120, day(2));
        report.AddReportValue(QStringLiteral("pages"), QStringLiteral("b.ru"), 100, day(1));
        report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a.ru"), 7, day(9));
        report.AddReportValue(QStringLiteral("pages"), QStringLiteral("b.ru"), 120, day(3));
        report.AddReportValue(QStringLiteral("pages"), QStringLiteral("b.ru"), 80, day(4));
        report.AddReportValue(QStringLiteral("links"), QStringLiteral("b.ru"), 5, day(2));
    }
    // Writes the report and reads it back through the external reader. The check is an EXPECT
    // because ASSERT macros need a function that returns void; on failure the caller gets an empty
    // object and its own checks fail too.
    QJsonObject generateAndRead()
    {
        const QString file = dir.filePath(QStringLiteral("report.xlsx"));
        report.GenerateReport(file);
        QString error;
        const QJsonObject book = ReadWorkbook(file, &error);
        EXPECT_FALSE(book.isEmpty()) << error.toStdString();
        return book;
    }
};

// A missing cell and an empty one look the same here, since a missing key in QJsonObject ends as
// an empty string. The helpers below behave alike.
QString cell(const QJsonObject &sheet, const char *address)
{
    return sheet.value(QStringLiteral("cells")).toObject().value(QString::fromLatin1(address)).toString();
}

// The formatted pieces of a rich text cell in reading order. The array is empty for a cell without
// rich text, which the number cells rely on.
QJsonArray runs(const QJsonObject &sheet, const char *address)
{
    return sheet.value(QStringLiteral("runs")).toObject().value(QString::fromLatin1(address)).toArray();
}

// "text", "number" or "date": what a spreadsheet holds in the cell.
QString kind(const QJsonObject &sheet, const char *address)
{
    return sheet.value(QStringLiteral("kinds")).toObject().value(QString::fromLatin1(address)).toString();
}

QString numberFormat(const QJsonObject &sheet, const char *address)
{
    return sheet.value(QStringLiteral("formats")).toObject().value(QString::fromLatin1(address)).toString();
}

QString comment(const QJsonObject &sheet, const char *address)
{
    return sheet.value(QStringLiteral("comments")).toObject().value(QString::fromLatin1(address)).toString();
}

// Turns a report colour, red in the low byte, into the RRGGBB text the reader gives. For example
// 0x402010 becomes 102040 and 0x0000C0 becomes C00000. Each byte is padded to two digits,
// otherwise 0x00A000 would lose its zeros.
QString rgb(int32_t bgr)
{
    return QStringLiteral("%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Sheet b.ru has four dates, so the values fill rows 6 to 9, row 10 closes the table and row 11
// holds the notice. The cell addresses below follow from that; one more date in fillMonitor would
// move the last two rows and shift the dates.
TEST_F(WorkbookTest, MonitorReportLayout)
{
    fillMonitor();
    const QJsonObject book = generateAndRead();
    // One sheet per object, in the order the objects came.
    EXPECT_EQ(qx::test::SheetNames(book), (QStringList{QStringLiteral("b.ru"), QStringLiteral("a.ru")}));
    const QJsonObject b = Sheet(book, QStringLiteral("b.ru"));

    // The merged ranges run from B to D because there are three columns. The list is in text
    // order, which puts B11 before B2.
    EXPECT_EQ(b.value(QStringLiteral("merged")).toArray(),
              (QJsonArray{QStringLiteral("B11:D11"), QStringLiteral("B2:D2"), QStringLiteral("B3:D3")}));
    // Title: the name underlined and blue; the range of this object's own dates, bold.
    EXPECT_EQ(cell(b, "B2"), QStringLiteral("Отчет по b.ru"));
    const QJsonArray title = runs(b, "B2");
    // An ASSERT, because the lines below index the second piece and must not run on a shorter
    // array.
    ASSERT_EQ(title.size(), 2);
    EXPECT_EQ(title[1].toObject().value(QStringLiteral("t")).toString(), QStringLiteral("b.ru"));
    EXPECT_TRUE(title[1].toObject().value(QStringLiteral("u")).toBool());
    EXPECT_EQ(title[1].toObject().value(QStringLiteral("color")).toString(), QStringLiteral("0000FF"));
    EXPECT_EQ(cell(b, "B3"), QStringLiteral("с 01.03.2024 по 04.03.2024"));
    EXPECT_TRUE(runs(b, "B3")[1].toObject().value(QStringLiteral("b")).toBool());
    // An object with a single date shows that date at both ends. It also proves that the range is
    // taken per object, not over the whole report.
    EXPECT_EQ(cell(Sheet(book, QStringLiteral("a.ru")), "B3"), QStringLiteral("с 09.03.2024 по 09.03.2024"));

    // Header row.
    EXPECT_EQ(cell(b, "B5"), QStringLiteral("Дата"));
    EXPECT_EQ(cell(b, "C5"), QStringLiteral("Pages"));
    EXPECT_EQ(cell(b, "D5"), QStringLiteral("Links"));
    EXPECT_EQ(b.value(QStringLiteral("fonts")).toObject().value(QStringLiteral("C5")).toObject()
                  .value(QStringLiteral("color")).toString(), rgb(0xAE7617));

    // Newest date first, as date cells shown dd.mm.yyyy; prepared cells " - "; odd rows filled.
    EXPECT_EQ(cell(b, "B6"), QStringLiteral("04.03.2024"));
    EXPECT_EQ(kind(b, "B6"), QStringLiteral("date"));
    EXPECT_EQ(numberFormat(b, "B6"), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(cell(b, "B9"), QStringLiteral("01.03.2024"));
    EXPECT_EQ(kind(b, "B9"), QStringLiteral("date"));
    // Links has no value on 4 March, but the row exists because Pages has one. A row is made for a
    // date if either parameter has a value on it.
    EXPECT_EQ(cell(b, "D6"), QStringLiteral(" - "));
    const QJsonObject fills = b.value(QStringLiteral("fills")).toObject();
    // Odd means the row number on the sheet, so row 7 is filled and row 6 is not. The date column
    // has a fill of its own, which is there on the even row 6 too.
    EXPECT_EQ(fills.value(QStringLiteral("C7")).toString(), QStringLiteral("EFEFEF"));
    EXPECT_FALSE(fills.contains(QStringLiteral("C6")));
    EXPECT_EQ(fills.value(QStringLiteral("B6")).toString(), QStringLiteral("E6E6E6"));
    const QJsonObject borders = b.value(QStringLiteral("borders")).toObject();
    // D is the last column, so its right side is the outer edge of the table. The title block
    // above has an edge of another colour.
    EXPECT_EQ(borders.value(QStringLiteral("D6")).toObject().value(QStringLiteral("right")).toString(),
              QStringLiteral("FF0000"));
    EXPECT_EQ(borders.value(QStringLiteral("D2")).toObject().value(QStringLiteral("right")).toString(),
              rgb(0x88690D));

    // Values are number cells in the value colour; a deviation follows the number in the cell's format.
    // 80 after 120: down by 40, with the decrease note.
    EXPECT_EQ(cell(b, "C6"), QStringLiteral("80"));
    EXPECT_EQ(kind(b, "C6"), QStringLiteral("number"));
    // The deviation is quoted text inside the number format. The cell shows 80 -40 while its value
    // stays the number 80, so a spreadsheet can still add it up.
    EXPECT_EQ(numberFormat(b, "C6"), QStringLiteral("0\" -40\""));
    EXPECT_EQ(b.value(QStringLiteral("fonts")).toObject().value(QStringLiteral("C6")).toObject()
                  .value(QStringLiteral("color")).toString(), rgb(kValue));
    // Rich text would turn the cell into text, so a number cell must not have any formatted
    // pieces.
    EXPECT_TRUE(runs(b, "C6").isEmpty());
    // The note names the date of the value compared with, here the row below, not the date of its
    // own row.
    EXPECT_EQ(comment(b, "C6"), QStringLiteral("-- С даты [03.03.2024] значение уменьшилось на [40] пунктов."));
    // 120 after 120: no deviation, no note.
    EXPECT_EQ(cell(b, "C7"), QStringLiteral("120"));
    EXPECT_EQ(numberFormat(b, "C7"), QStringLiteral("0"));
    EXPECT_TRUE(comment(b, "C7").isEmpty());
    // 120 after 100: up by 20, with the increase note.
    EXPECT_EQ(cell(b, "C8"), QStringLiteral("120"));
    EXPECT_EQ(numberFormat(b, "C8"), QStringLiteral("0\" +20\""));
    EXPECT_EQ(comment(b, "C8"), QStringLiteral("++ С даты [01.03.2024] значение увеличилось на [20] пунктов."));
    // The first value has nothing to compare with.
    EXPECT_EQ(cell(b, "C9"), QStringLiteral("100"));
    // The date 2 March is in row 8, as rows 6 to 9 hold 4, 3, 2 and 1 March. The single Links
    // value has to land beside the Pages value of the same day.
    EXPECT_EQ(cell(b, "D8"), QStringLiteral("5"));
    EXPECT_EQ(kind(b, "D8"), QStringLiteral("number"));
    EXPECT_EQ(kind(b, "D6"), QStringLiteral("text"));

    // Closing and notice rows, sizes, header, orientation.
    EXPECT_EQ(borders.value(QStringLiteral("C10")).toObject().value(QStringLiteral("top")).toString(),
              QStringLiteral("FF0000"));
    EXPECT_TRUE(cell(b, "B11").contains(qx::ProgramNameVersion()));
    EXPECT_TRUE(cell(b, "B11").endsWith(QString::number(QDate::currentDate().year())));
    const QJsonObject widths = b.value(QStringLiteral("widths")).toObject();
    EXPECT_NEAR(widths.value(QStringLiteral("B")).toDouble(), 15.0, 1.0);
    EXPECT_NEAR(widths.value(QStringLiteral("C")).toDouble(), 18.3, 1.0);
    const QJsonObject heights = b.value(QStringLiteral("heights")).toObject();
    EXPECT_EQ(heights.value(QStringLiteral("2")).toDouble(), 20.0);
    EXPECT_EQ(heights.value(QStringLiteral("5")).toDouble(), 21.0);
    EXPECT_EQ(heights.value(QStringLiteral("6")).toDouble(), 21.0);
    const QString header = b.value(QStringLiteral("header")).toString();
    // In a spreadsheet header &C starts the centre part and &B switches bold on and off, so the
    // program name below stands in bold between two of them.
    EXPECT_TRUE(header.startsWith(QStringLiteral("&CОтчет анализа данных ["))) << header.toStdString();
    EXPECT_TRUE(header.contains("\nСгенерирован &B" + qx::ProgramNameVersion() + "&B"));
    // Three columns with the date still fit the upright page. The check is for not landscape, so a
    // workbook that names no orientation passes as well.
    EXPECT_NE(b.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
}

TEST_F(WorkbookTest, OptionsChangeTheCells)
{
    fillMonitor();
    // The sign is turned for display only: the rise from 100 to 120 shows as -20 and the fall from
    // 120 to 80 as +40.
    report.FInvertDeviationSign = true;
    report.FSortOrder = 1;
    report.FNotes = false;
    const QJsonObject b = Sheet(generateAndRead(), QStringLiteral("b.ru"));
    // Oldest first; inverted signs.
    EXPECT_EQ(cell(b, "B6"), QStringLiteral("01.03.2024"));
    EXPECT_EQ(cell(b, "C7"), QStringLiteral("120"));
    // With the oldest date on top, the value compared with is now in the row above. The deviation
    // still goes from the earlier date to the later one, whatever the row order.
    EXPECT_EQ(numberFormat(b, "C7"), QStringLiteral("0\" -20\""));
    EXPECT_EQ(cell(b, "C9"), QStringLiteral("80"));
    EXPECT_EQ(numberFormat(b, "C9"), QStringLiteral("0\" +40\""));
    EXPECT_TRUE(b.value(QStringLiteral("comments")).toObject().isEmpty());

    // A second report with its own columns, so the settings changed above do not reach it.
    TExcelReportCreater plain;
    plain.FOpenAfterSave = false;
    plain.FShowDeviations = false;
    plain.AddDateParam();
    for (int p = 0; p < 4; ++p) // five parameters with the date column: landscape
        plain.AddReportParam(QStringLiteral("P%1").arg(p), QString::number(p), 0, kUp, kDown);
    // Only the first of the four parameters gets values. They differ by 1, so a deviation would
    // appear if FShowDeviations were ignored.
    plain.AddReportValue(QStringLiteral("0"), QStringLiteral("x"), 1, day(1));
    plain.AddReportValue(QStringLiteral("0"), QStringLiteral("x"), 2, day(2));
    const QString file = dir.filePath(QStringLiteral("plain.xlsx"));
    plain.GenerateReport(file);
    QString error;
    const QJsonObject x = Sheet(ReadWorkbook(file, &error), QStringLiteral("x"));
    // The newest date is on top by default, so the 2 of day 2 is in row 6. Its plain format proves
    // that no deviation was added.
    EXPECT_EQ(cell(x, "C6"), QStringLiteral("2"));
    EXPECT_EQ(numberFormat(x, "C6"), QStringLiteral("0"));
    EXPECT_TRUE(x.value(QStringLiteral("comments")).toObject().isEmpty());
    EXPECT_EQ(x.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
}

TEST_F(WorkbookTest, AwkwardObjectNamesMakeValidSheets)
{
    // Each name breaks a rule for sheet names: forbidden characters, more than 31 characters, only
    // blanks, a name that differs from another just by case, and one that equals the first name
    // after its cleaning.
    const QStringList objects = {QStringLiteral("a: \\ / * [ ] ?"), QString(40, u'Ж'), QStringLiteral("   "),
                                 QStringLiteral("Site.ru"), QStringLiteral("site.RU"), QStringLiteral("a_ _ _ _ _ _ _")};
    for (const QString &o : objects)
        report.AddReportValue(QStringLiteral("pages"), o, 1, day(1));
    // The ampersand starts a code in a spreadsheet header and must be doubled to be shown. The 300
    // letters push the header past the 255 characters a spreadsheet allows, so it has to be cut.
    report.FProductText = QStringLiteral("R&D ") + QString(300, u'x');
    const QJsonObject book = generateAndRead();
    // Each of the seven forbidden characters becomes an underscore, and the 40 letters are cut to
    // 25 and three dots. A name already in use, compared without case, gets the object's position
    // from 1: site.RU is the fifth object and becomes site.RU5, the last one ends in 6.
    EXPECT_EQ(qx::test::SheetNames(book),
              (QStringList{QStringLiteral("a_ _ _ _ _ _ _"), QString(25, u'Ж') + QStringLiteral("..."), QStringLiteral("-1"),
                           QStringLiteral("Site.ru"), QStringLiteral("site.RU5"), QStringLiteral("a_ _ _ _ _ _ _6")}));
    const QJsonObject first = Sheet(book, QStringLiteral("a_ _ _ _ _ _ _"));
    // Only the sheet name is cleaned. The title keeps the object's name as it was given.
    EXPECT_EQ(cell(first, "B2"), QStringLiteral("Отчет по a: \\ / * [ ] ?"));
    const QString header = first.value(QStringLiteral("header")).toString();
    EXPECT_TRUE(header.contains(QStringLiteral("&BR&&D x"))) << header.toStdString();
    EXPECT_LE(header.size(), TExcelReportCreater::kMaxHeader);
}

TEST_F(WorkbookTest, NoDataIsAnError)
{
    // No parameter has the key unknown, so this value must not count as data and the report stays
    // empty.
    report.AddReportValue(QStringLiteral("unknown"), QStringLiteral("a"), 1, day(1));
    try {
        report.GenerateReport(dir.filePath(QStringLiteral("x.xlsx")));
        FAIL() << "no exception";
    } catch (const qx::ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нет данных для создания отчета"));
    }
    // The error must leave nothing behind, neither a workbook nor a temporary file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Every status step, in turn, answers "stop": no file appears, an old report stays, nothing opens.
TEST_F(WorkbookTest, StopAtAnyStepLeavesTheOldFile)
{
    fillMonitor();
    // Opening is on, so the first full run proves that the spy would notice an opening. Without
    // that, the empty list after the stopped runs would prove nothing.
    report.FOpenAfterSave = true;
    const QString file = dir.filePath(QStringLiteral("report.xlsx"));
    QStringList steps;
    // This run never stops and records every status text. The number of texts then gives the
    // number of places where a run can be stopped.
    report.FStatus = [&](const QString &text, int percent) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        steps << text;
        return true;
    };
    report.GenerateReport(file);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(steps.first(), QStringLiteral("Сортировка проверок.."));
    EXPECT_EQ(steps.at(1), QStringLiteral("Соединение с Excel.."));
    EXPECT_EQ(steps.at(2), QStringLiteral("Генерация отчета [?]"));
    EXPECT_EQ(steps.at(3), QStringLiteral("Генерация отчета [b.ru (1 of 2)]"));
    EXPECT_EQ(steps.last(), QStringLiteral("Сохранение документа.."));
    // The opening arrives through the event loop of this thread, so events have to be processed
    // until it comes. The limit of one minute turns a lost opening into a failure instead of an
    // endless wait.
    const QDeadlineTimer deadline(60000);
    while (spy.opened.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(spy.opened, QStringList{QFileInfo(file).absoluteFilePath()});
    // Emptied, so that any entry found later comes from a stopped run.
    spy.opened.clear();

    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Known bytes that are no workbook: any rewrite of the file, even with the same report, would
    // show.
    old.write("old report");
    old.close();
    for (int stopAt = 0; stopAt < steps.size(); ++stopAt) {
        int call = 0;
        // Answers true until the call numbered stopAt, counted from 0. With stopAt 2 the calls 0
        // and 1 go on, call 2 stops the run and call ends at 3.
        report.FStatus = [&](const QString &, int) { return call++ != stopAt; };
        report.GenerateReport(file);
        // One call more or less is a failure: more means that the report went on working after it
        // was told to stop.
        EXPECT_EQ(call, stopAt + 1) << "the run went on after a stop at " << stopAt;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old report")) << "stop at " << stopAt;
        // Hidden files are listed too, so a temporary file with a leading dot would be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.xlsx")});
    }
    // An opening queued by a stopped run would only show after the events are processed, so this
    // must come before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.opened.isEmpty());

    // A full run after the stopped ones makes its sheets anew.
    report.FStatus = nullptr;
    report.FOpenAfterSave = false;
    report.GenerateReport(file);
    QString error;
    const QJsonObject b = Sheet(ReadWorkbook(file, &error), QStringLiteral("b.ru"));
    EXPECT_EQ(cell(b, "B6"), QStringLiteral("04.03.2024")) << error.toStdString();
    // The prepared cells must be there again as well, not just the cells with values.
    EXPECT_EQ(cell(b, "D6"), QStringLiteral(" - "));
}

TEST_F(WorkbookTest, UnwritableTargetKeepsWhatWasThere)
{
    fillMonitor();
    report.FOpenAfterSave = true;
    // None of these folders exist, and the report must not create them; the listing at the end
    // would show the first one.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/report.xlsx"));
    // A folder in the target's place cannot be replaced by the report.
    const QString folderTarget = dir.filePath(QStringLiteral("taken.xlsx"));
    // The inner folder makes it visible whether the folder in the way kept its contents.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.xlsx/inside")));
    // The workbook cannot be written at all, or not renamed over the folder (the system's cause said).
    const std::pair<QString, QString> cases[] = {
        {missingFolder, QStringLiteral("Ошибка сохранения документа")},
        {folderTarget, QStringLiteral("Ошибка сохранения документа: ") + QString::fromLocal8Bit(strerror(EISDIR))},
    };
    for (const auto &[target, message] : cases) {
        try {
            report.GenerateReport(target);
            // ADD_FAILURE lets the loop go on, so the second target is tried even if the first one
            // raises no error.
            ADD_FAILURE() << "no exception for " << target.toStdString();
        } catch (const qx::ReportError &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    EXPECT_TRUE(QFileInfo(folderTarget + QStringLiteral("/inside")).isDir());
    // Folders and hidden files are included. The folder made by the test must be the only entry,
    // so no temporary workbook may remain after the failed rename.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken.xlsx")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.opened.isEmpty());
}

// The report runs in a worker thread as the monitors run it; the opening happens in the main thread.
TEST_F(WorkbookTest, OpenAfterSaveRunsInTheMainThread)
{
    fillMonitor();
    report.FOpenAfterSave = true;
    // Stays null until the opener has run, so it serves both as the result and as the sign to stop
    // waiting.
    QThread *opener = nullptr;
    // Takes the place of the spy's function, which records paths but not the thread. The spy's
    // destructor later removes this one too.
    qx::SetDocumentOpener([&](const QString &) {
        opener = QThread::currentThread();
        return true;
    });
    const QString file = dir.filePath(QStringLiteral("threaded.xlsx"));
    std::unique_ptr<QThread> worker(QThread::create([&] { report.GenerateReport(file); }));
    worker->start();
    const QDeadlineTimer deadline(120000);
    // The main thread has to process events while the worker runs, because the opening is handed
    // over to it. Waiting for the worker alone would never let the opener run.
    while (!opener && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The worker must have finished before its QThread is deleted, as Qt aborts the program when a
    // running thread is destroyed. It also uses report and file by reference.
    worker->wait();
    EXPECT_EQ(opener, QCoreApplication::instance()->thread());
    EXPECT_TRUE(QFile::exists(file));
}

// With English chosen the workbook speaks English: titles, headings, notes, header, notice and the
// progress texts; the cells stay numbers and dates.
TEST_F(WorkbookTest, TheReportFollowsTheInterfaceLanguage)
{
    // The language changes after SetUp has already added the date column. The heading Date below
    // is therefore right only if the text is looked up when the report is made, not when the
    // column is added.
    qx::test::Language english(1);
    fillMonitor();
    QStringList steps;
    report.FStatus = [&](const QString &text, int) {
        steps << text;
        return true;
    };
    const QJsonObject b = Sheet(generateAndRead(), QStringLiteral("b.ru"));
    EXPECT_EQ(cell(b, "B2"), QStringLiteral("Report on b.ru"));
    // Only the words change with the language. Dates keep the form dd.mm.yyyy in the title and in
    // the notes.
    EXPECT_EQ(cell(b, "B3"), QStringLiteral("from 01.03.2024 to 04.03.2024"));
    EXPECT_EQ(cell(b, "B5"), QStringLiteral("Date"));
    EXPECT_EQ(comment(b, "C6"), QStringLiteral("-- Since [03.03.2024] the value fell by [40] points."));
    EXPECT_EQ(comment(b, "C8"), QStringLiteral("++ Since [01.03.2024] the value rose by [20] points."));
    EXPECT_TRUE(cell(b, "B11").startsWith(QStringLiteral("Report made by ") + qx::ProgramNameVersion()))
        << cell(b, "B11").toStdString();
    const QString header = b.value(QStringLiteral("header")).toString();
    EXPECT_TRUE(header.startsWith(QStringLiteral("&CData analysis report ["))) << header.toStdString();
    EXPECT_TRUE(header.contains("\nMade by &B" + qx::ProgramNameVersion() + "&B")) << header.toStdString();
    EXPECT_EQ(kind(b, "B6"), QStringLiteral("date"));
    EXPECT_EQ(kind(b, "C6"), QStringLiteral("number"));
    EXPECT_EQ(steps.first(), QStringLiteral("Sorting the checks..."));
    EXPECT_EQ(steps.at(3), QStringLiteral("Making the report [b.ru (1 of 2)]"));
    EXPECT_EQ(steps.last(), QStringLiteral("Saving the document..."));
    // No Cyrillic anywhere in the sheet.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    // Covers every cell, so a text left untranslated is found even if no line above checks it. The
    // range is the Unicode block of Cyrillic letters.
    for (const QJsonValue &text : b.value(QStringLiteral("cells")).toObject())
        EXPECT_FALSE(text.toString().contains(cyrillic)) << text.toString().toStdString();
    for (const QJsonValue &text : b.value(QStringLiteral("comments")).toObject())
        EXPECT_FALSE(text.toString().contains(cyrillic)) << text.toString().toStdString();

    // Without its values the report fails as it does with no data, and the message of that error
    // must be in English too.
    report.ClearAllData();
    try {
        report.GenerateReport(dir.filePath(QStringLiteral("none.xlsx")));
        ADD_FAILURE() << "no exception";
    } catch (const qx::ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("There is no data to make the report from"));
    }
}

} // namespace
