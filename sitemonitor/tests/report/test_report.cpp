// The history export: what reaches the report generator (parameters, values, refused ones), how the
// run reports and stops, and the workbook it writes, read back by openpyxl.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/testsupport/Sanitizers.h"
#include "shell/reports/ReportDates.h"
#include "shell/tests/reports/WorkbookReader.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/report/ExcelFullAnalizMonitorReporter.h"
#include "shell/monitor/MonitorStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// The texts of column `column` of a sheet read back by openpyxl, top to bottom; with `kind`, only the
// cells a spreadsheet holds as that kind ("text", "number", "date").
QStringList Column(const QJsonObject &sheet, const QString &column, const QString &kind = QString())
{
    const QJsonObject cells = sheet.value("cells").toObject();
    const QJsonObject kinds = sheet.value("kinds").toObject();
    // Keyed by the row number, so that row 10 comes after row 9. As texts, "B10" would sort before
    // "B9".
    QMap<int, QString> rows;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        static const QRegularExpression address("^([A-Z]+)(\\d+)$");
        const QRegularExpressionMatch m = address.match(it.key());
        // The letters are compared whole, so column "B" does not take in a cell such as "AB3".
        if (m.captured(1) == column && (kind.isEmpty() || kinds.value(it.key()).toString() == kind))
            rows.insert(m.captured(2).toInt(), it.value().toString());
    }
    return rows.values();
}

// Records what the reporter tells its window. The status texts are guarded by a lock, since they
// can arrive from the worker while the test reads them; the end is signalled by `finished`.
class RecordingView : public qx::ReportStatusView {
public:
    void Status(const QString &text, int percent) override
    {
        std::lock_guard guard(m_lock);
        // Text and percent are joined into one entry, as in "text 100", so a test can look for the
        // pair at once.
        statuses << QString("%1 %2").arg(text).arg(percent);
    }
    void Prepared(TThreadObject *w) override { worker = w; }
    void Finished(const QString &text) override
    {
        // Stored before `finished` is set, because the tests read the result as soon as they see
        // the flag.
        result = text;
        finished = true;
    }
    QStringList statusList()
    {
        // Returns a copy made under the lock, which stays valid while further statuses arrive.
        std::lock_guard guard(m_lock);
        return statuses;
    }
    TThreadObject *worker = nullptr;
    QString result;
    bool finished = false;

private:
    std::mutex m_lock;
    QStringList statuses;
};

// The reporter with a look at what was collected, and a stop before the workbook on request.
class Probe : public TExcelFullAnalizMonitorReporter {
public:
    using TExcelFullAnalizMonitorReporter::TExcelFullAnalizMonitorReporter;
    bool stopBeforeWorkbook = false;
    QStringList params;
    QStringList values; // "object id date value"

protected:
    // Takes its copies between the collecting and the writing of the workbook. The base method
    // runs first, as the lists are empty of this run's data before it.
    bool CollectValues() override
    {
        const bool ok = TExcelFullAnalizMonitorReporter::CollectValues();
        // Gives name/identifier/value colour/up colour/down colour. The colours are filled into
        // their own piece of text before joining, so a percent sign in a column name is left
        // alone.
        for (const auto &p : Creater().Params())
            params << p->FName + "/" + p->FIdentifier + QString("/%1/%2/%3").arg(p->FValueColor).arg(p->FUpColor).arg(p->FDownColor);
        for (const auto &v : Creater().Values())
            values << QString("%1 %2 %3 %4").arg(v->FObjectName, v->FIdentifier, qx::ReportDateText(v->FDate)).arg(v->FValue);
        // Stops at the last moment before the workbook: Running() then turns false, and the
        // returned false keeps the reporter from going on to write.
        if (stopBeforeWorkbook)
            Stop(true);
        return ok && Running();
    }
};

// Builds sites and columns in memory and exports them to a file in a temporary folder. A test
// makes its sites with site(), gets a configured Probe from reporter() and passes it to run(),
// after which m_view holds the result and the Probe what was collected.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = m_tmp.path() + "/m/";
        m_sites = std::make_unique<TURLListElements>(m_folder, QString(), nullptr);
        m_columns = std::make_unique<TColumnListElements>(m_folder, QString());
        // Three columns exist but reporter() chooses just the first two, so values of m_other show
        // whether unchosen columns are refused.
        m_tic = m_columns->AddColumn("ТиЦ", 0, true);
        m_index = m_columns->AddColumn("Index", 0, true);
        m_other = m_columns->AddColumn("Other", 0, true);
    }
    TURLListElement *site(const QString &host, const std::vector<std::tuple<TColumnListElement *, QString, int64_t>> &rows)
    {
        TURLListElement *s = m_sites->AddURL(host, QString(), true);
        for (const auto &[column, date, value] : rows) {
            auto *e = new TURLListHistoryElement(s);
            e->FColumnID = column->ColumnID();
            // The date is kept as text, which lets a test give days that do not exist or are no
            // date at all.
            e->FDate = date;
            e->FValue = value;
            s->HistoryList().AddItem(e);
        }
        // The rows were made in memory for the test, so the site is left marked as having nothing
        // to save.
        s->SetModified(false);
        return s;
    }
    // Runs the reporter to its end.
    void run(Probe &r)
    {
        r.ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished; }));
    }
    qx::WorkerPtr<Probe> reporter(std::vector<TURLListElement *> sites, const QString &file)
    {
        auto r = qx::MakeWorker<Probe>(&m_view, std::move(sites));
        r->FReportColumns = {m_tic, m_index};
        r->FReportFile = file;
        // Keeps the saved workbook from being opened, which a test run has no use for.
        r->Creater().FOpenAfterSave = false;
        return r;
    }

    // The folder is declared first and so is removed last, after the lists that refer to it.
    // Reporters are locals of the tests and are gone before the view they report to.
    QTemporaryDir m_tmp;
    QString m_folder;
    std::unique_ptr<TURLListElements> m_sites;
    std::unique_ptr<TColumnListElements> m_columns;
    TColumnListElement *m_tic = nullptr, *m_index = nullptr, *m_other = nullptr;
    RecordingView m_view;
};

TEST_F(Report, CollectsTheChosenColumnsOfEverySite)
{
    // Of the six rows three must get through: 7 belongs to a column that was not chosen,
    // 31.02.2024 is no calendar day and "garbage" is no date.
    auto *a = site("a.ru", {{m_tic, "01.03.2024", 10}, {m_index, "01.03.2024", 500}, {m_other, "01.03.2024", 7},
                            {m_tic, "31.02.2024", 11}, {m_tic, "garbage", 12}, {m_tic, "02.03.2024", 20}});
    auto *empty = site("empty.ru", {});
    auto *b = site("b.ru", {{m_index, "05.03.2024", 600}});
    auto r = reporter({a, empty, b}, m_tmp.path() + "/out.xlsx");
    // Appears below in decimal: 0x111111 is 1118481. The 32768 (0x008000) and 255 (0x0000FF)
    // beside it are the up and down colours the reporter has without being told.
    r->FValueColor = 0x111111;
    run(*r);
    EXPECT_EQ(m_view.result, QString());
    EXPECT_EQ(m_view.worker, r.get());
    // The date column comes first, with the identifier --2 and the value colour 0: the chosen
    // colour applies to the site's columns, not to the dates.
    EXPECT_EQ(r->params, (QStringList{"Date/--2/0/32768/255", "ТиЦ/" + m_tic->ColumnID() + "/1118481/32768/255",
                                      "Index/" + m_index->ColumnID() + "/1118481/32768/255"}));
    // The other column's value is refused, the unreadable dates are left out, the empty site is passed.
    EXPECT_EQ(r->values, (QStringList{"a.ru " + m_tic->ColumnID() + " 01.03.2024 10",
                                      "a.ru " + m_index->ColumnID() + " 01.03.2024 500",
                                      "a.ru " + m_tic->ColumnID() + " 02.03.2024 20",
                                      "b.ru " + m_index->ColumnID() + " 05.03.2024 600"}));
    const QStringList statuses = m_view.statusList();
    // Whole entries are compared, so the preparing step must have reported exactly 100 percent.
    EXPECT_TRUE(statuses.contains(qx::str::rep_prepare.Text() + " 100"));
    EXPECT_TRUE(QFile::exists(m_tmp.path() + "/out.xlsx"));
}

TEST_F(Report, TheWorkbookHasASheetPerSiteNewestDateFirst)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // python3 reads the workbook back as a child process
    // The rows are out of date order on purpose. Two of them share 02.03.2024, one in each column,
    // so four rows must come out as three dated lines.
    auto *a = site("a.ru", {{m_tic, "01.03.2024", 10}, {m_tic, "03.03.2024", 30}, {m_index, "02.03.2024", 500},
                            {m_tic, "02.03.2024", 20}});
    auto *b = site("b.ru", {{m_index, "05.03.2024", 600}, {m_index, "04.03.2024", 650}});
    const QString file = m_tmp.path() + "/book.xlsx";
    auto r = reporter({a, b}, file);
    run(*r);
    ASSERT_EQ(m_view.result, QString());
    // Skips only after the export itself was run and checked, so that much is tested without
    // openpyxl too.
    if (const QString why = qx::test::OpenpyxlMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QString error;
    const QJsonObject book = qx::test::ReadWorkbook(file, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(qx::test::SheetNames(book), (QStringList{"a.ru", "b.ru"}));
    const QJsonObject sheetA = qx::test::Sheet(book, "a.ru"), sheetB = qx::test::Sheet(book, "b.ru");
    // Dates are date cells, values number cells.
    EXPECT_EQ(Column(sheetA, "B", "date"), (QStringList{"03.03.2024", "02.03.2024", "01.03.2024"}));
    EXPECT_EQ(Column(sheetB, "B", "date"), (QStringList{"05.03.2024", "04.03.2024"}));
    // Both columns are taken together, since the test does not fix which of the two titles stands
    // in C and which in D.
    const QStringList titles = Column(sheetA, "C") + Column(sheetA, "D");
    EXPECT_TRUE(titles.contains("ТиЦ"));
    EXPECT_TRUE(titles.contains("Index"));
    // Restricted to number cells, so a value written as text would be missing here.
    const QStringList numbers = Column(sheetA, "C", "number") + Column(sheetA, "D", "number");
    EXPECT_TRUE(numbers.contains("30") && numbers.contains("500")) << numbers.join('|').toStdString();

    // LibreOffice opens it too: its first sheet as text, newest date first.
    if (qx::test::Soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The cells as shown: the dates as the program writes them.
    ASSERT_TRUE(qx::test::SofficeConvert("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false",
                                         m_tmp.path() + "/csv", {file}, &error))
        << error.toStdString();
    // The converter names its output after the workbook, with the ending changed.
    QFile csv(m_tmp.path() + "/csv/book.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("a.ru"));
    // The older date is searched for from the place of the newer one onwards. A missing date gives
    // -1, and then the comparison fails as well.
    EXPECT_LT(text.indexOf("03.03.2024"), text.indexOf("01.03.2024", text.indexOf("03.03.2024"))) << text.toStdString();
}

TEST_F(Report, AStopOrAFailureKeepsTheOldFile)
{
    // `old` is a file written beforehand that must survive, and `target` is where the report is to
    // go. In the stop case they are the same file.
    struct Case {
        const char *name;
        bool stop;
        QString old; // the file that must stay as it was
        QString target;
    };
    // A target that cannot be replaced: a folder of that name holding a file.
    const Case cases[] = {{"stopped before the workbook", true, "old.xlsx", "old.xlsx"},
                          {"a target that cannot be written", false, "taken.xlsx/old", "taken.xlsx"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view is shared by both cases; with the flag left over from the first, the wait in
        // run() would return at once with the old result.
        m_view.finished = false;
        m_view.result.clear();
        const QString old = m_tmp.path() + "/" + c.old;
        // For the second case this creates a folder called taken.xlsx, with the old file inside
        // it.
        QDir().mkpath(QFileInfo(old).path());
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // The flag goes into the host name, s1.ru and then s0.ru, because both cases add their
        // site to the same list.
        auto r = reporter({site(QString("s%1.ru").arg(int(c.stop)), {{m_tic, "01.03.2024", 1}})}, m_tmp.path() + "/" + c.target);
        r->stopBeforeWorkbook = c.stop;
        run(*r);
        // A stop ends with an empty result, a failed write with a text.
        EXPECT_EQ(m_view.result.isEmpty(), c.stop) << m_view.result.toStdString();
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        // Lists the files at the top level, so a temporary file left behind would show. In the
        // second case old.xlsx is still there from the first, and taken.xlsx is a folder and not
        // listed.
        EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{"old.xlsx"});
    }
}

TEST(MonitorReport, CataloguePageRankAndCatalogueCountsAreLeftOutByDefault)
{
    QTemporaryDir dir;
    TColumnListElements columns(dir.path() + "/", "");
    // Goes through the actions 0 to 27 on a number column: the six listed below are left out by
    // default and the other 22 are reported.
    for (int action = 0; action < 28; ++action) {
        TColumnListElement column(&columns, "C");
        column.FType = 0;
        column.FAction = uint8_t(action);
        const bool byHand = QList<int>{4, 8, 11, 19, 20, 21}.contains(action);
        EXPECT_EQ(qx::ReportedByDefault(&column), !byHand) << action;
    }
    TColumnListElement text(&columns, "T");
    // A column of type 1 is not reported by default even though its action was never set here.
    text.FType = 1;
    EXPECT_FALSE(qx::ReportedByDefault(&text));
}

} // namespace
