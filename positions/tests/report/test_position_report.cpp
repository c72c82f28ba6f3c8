// The position monitor's workbook over real history tables: engine columns as parameters, a sheet per
// query text (one for a query of two sites, one for a long query), positions as values, unreadable
// dates left out; read back by python3-openpyxl and LibreOffice; an unwritable folder keeps the old file.
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/report/ExcelPositionMonitorReporter.h"
#include "shell/tests/reports/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two sites share one query and a.ru has a second, long one. The history is written to disk and
// loaded again, so the reporter works on what the files hold and not on the objects as they were
// filled in.
class PositionReport : public ::testing::Test {
protected:
    struct View : qx::ReportStatusView {
        void Status(const QString &, int) override {}
        void Finished(const QString &text) override
        {
            // The text is stored before the flag, so whoever waits for finished finds the result
            // already in place.
            result = text;
            finished = true;
        }
        QString result;
        bool finished = false;
    };

    QTemporaryDir tmp;
    QString folder() const { return tmp.path() + "/projects/engines/"; }
    std::unique_ptr<TPositionColumnListElements> columns;
    std::unique_ptr<TPositionURLListElements> sites;
    TPositionColumnListElement *google = nullptr;
    TPositionColumnListElement *yandex = nullptr;
    // The phrase has 21 characters with its trailing blank, so eight of them trimmed give 167.
    // Excel allows 31 characters in a sheet name, so this query cannot name its sheet in full.
    const QString longQuery = QString("очень длинный запрос ").repeated(8).trimmed();

    void SetUp() override
    {
        qputenv("QUORVEX_HOME", tmp.path().toUtf8());
        QDir().mkpath(folder());
        columns = std::make_unique<TPositionColumnListElements>(folder(), QString());
        google = columns->AddColumn("Google", true);
        google->ColumnType = qx::pctEngine;
        yandex = columns->AddColumn("Yandex", true);
        yandex->ColumnType = qx::pctEngine;
        sites = std::make_unique<TPositionURLListElements>(folder(), QString(), nullptr);
        TPositionURLListElement *a = sites->AddURL("a.ru", QString(), true);
        TPositionURLListElement *b = sites->AddURL("b.ru", QString(), true);
        a->AddNewQuery("окна");
        a->AddNewQuery(longQuery);
        b->AddNewQuery("окна");
        // The number after the null argument is the position that the test later looks for: Google
        // has 5 and then 3 for a.ru and 20 for b.ru, and Yandex has 8.
        a->AddNewEngineData(google->ID, "окна", nullptr, 5, 1, 100, "01.12.2026");
        a->AddNewEngineData(yandex->ID, "окна", nullptr, 8, 1, 100, "01.12.2026");
        a->AddNewEngineData(google->ID, "окна", nullptr, 3, 1, 100, "02.12.2026");
        a->AddNewEngineData(google->ID, longQuery, nullptr, 12, 2, 100, "02.12.2026");
        a->AddNewEngineData(google->ID, "окна", nullptr, 9, 1, 100, "35.13.2026"); // unreadable: left out
        b->AddNewEngineData(google->ID, "окна", nullptr, 20, 2, 100, "03.12.2026");
        for (TPositionURLListElement *s : {a, b}) {
            s->SetModified();
            ASSERT_TRUE(s->SaveData());
            // Memory is cleared between saving and loading; otherwise the entries added above
            // could hide a history that was not written or read back.
            s->ClearElementMemory();
            ASSERT_TRUE(s->LoadHistory({}, nullptr));
        }
    }

    // Runs the reporter to its end; its message.
    QString run(const QString &file)
    {
        // The worker keeps a pointer to the view, so the view is declared first and destroyed
        // last.
        View view;
        auto worker = qx::MakeWorker<TExcelPositionMonitorReporter>(
            &view, std::vector{sites->GetURL(0), sites->GetURL(1)});
        // The order here is the order of the columns in the sheet: Google lands in C and Yandex in
        // D.
        worker->FPositionColumns = {google, yandex};
        worker->FReportFile = file;
        worker->Creater().FOpenAfterSave = false;
        worker->ProcessAction();
        // A fatal assertion is not possible here because gtest allows those only in functions
        // returning void. An empty message stands for success, as the tests below rely on.
        EXPECT_TRUE(qx::test::WaitFor([&] { return view.finished; }));
        return view.result;
    }
};

// A missing sheet, "cells" object or address gives an empty string, since QJsonObject returns an
// undefined value for an unknown key. Callers can therefore ask for cells that may not exist.
QString cell(const QJsonObject &sheet, const char *at)
{
    return sheet.value("cells").toObject().value(at).toString();
}

TEST_F(PositionReport, OneSheetAQueryWithPositionsOfItsSites)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QString file = tmp.path() + "/book.xlsx";
    // The run is checked before the search for openpyxl, so a machine without it still tests that
    // the book is made without an error.
    ASSERT_EQ(run(file), QString());
    if (const QString why = qx::test::OpenpyxlMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QString error;
    const QJsonObject book = qx::test::ReadWorkbook(file, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList names = qx::test::SheetNames(book);
    // Three pairs of site and query give two sheets, because "окна" of a.ru and of b.ru share one.
    ASSERT_EQ(names.size(), 2) << names.join("|").toStdString();
    EXPECT_TRUE(names.contains("окна")) << names.join("|").toStdString();
    const QJsonObject windows = qx::test::Sheet(book, "окна");
    EXPECT_EQ(cell(windows, "B5"), "Дата");
    EXPECT_EQ(cell(windows, "C5"), "Google");
    EXPECT_EQ(cell(windows, "D5"), "Yandex");
    // Newest first: b.ru's check, then a.ru's two days; the unreadable date is not there.
    QStringList dates, googleValues;
    // Row 5 holds the headings, so the three readable dates take rows 6 to 8. Both lists are
    // gathered first and compared afterwards, so a failure shows the whole column.
    for (int row = 6; row <= 8; ++row) {
        dates << cell(windows, QString("B%1").arg(row).toLatin1().constData());
        googleValues << cell(windows, QString("C%1").arg(row).toLatin1().constData()).trimmed();
    }
    EXPECT_EQ(dates, QStringList({"03.12.2026", "02.12.2026", "01.12.2026"}));
    // Only the start of the cell is compared, which leaves room for text after the position. Row 6
    // is b.ru's 20, and row 8 is a.ru's oldest check with Google at 5 and Yandex at 8.
    EXPECT_TRUE(googleValues[0].startsWith("20")) << googleValues.join("|").toStdString();
    EXPECT_TRUE(googleValues[2].startsWith("5")) << googleValues.join("|").toStdString();
    EXPECT_TRUE(cell(windows, "D8").trimmed().startsWith("8")) << cell(windows, "D8").toStdString();
    // A fourth dated row would mean that the check of 35.13.2026 had got into the sheet.
    EXPECT_EQ(cell(windows, "B9").contains("2026"), false);

    // LibreOffice opens it too.
    if (qx::test::Soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(qx::test::SofficeConvert("csv", tmp.path() + "/csv", {file}, &error)) << error.toStdString();
    QFile csv(tmp.path() + "/csv/book.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // A CSV file holds a single sheet. Both queries have a check on 02.12.2026, so the date is
    // found whichever sheet is exported.
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains("02.12.2026"));
}

TEST_F(PositionReport, AFolderThatCannotBeMadeIsToldAndNothingIsWritten)
{
    // A plain file stands where the folder should be, so creating the folder fails for every user,
    // even one whom access rights would not hold back.
    QFile blocker(tmp.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = tmp.path() + "/blocker/book.xlsx";
    EXPECT_FALSE(run(file).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    // The listing takes files only, so the data folders do not matter, and it also shows that no
    // half-written book was left beside the blocker.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"blocker"}));
}

} // namespace
