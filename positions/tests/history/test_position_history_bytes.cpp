// The stored files a history run leaves: loading, deleting a check and packing a site list through the
// history loader writes the same bytes as the kept fixture (made by an earlier build for the same actions).
#include "foundation/testsupport/FolderBytes.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/history/PositionMonitorHLoader.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/tests/history/RecordCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a one-based day number into date text with leading zeros: 1 gives 01.01.2026 and 3 gives
// 03.01.2026.
QString CheckDay(int d)
{
    return QDate(2026, 1, 1).addDays(d - 1).toString(QStringLiteral("dd.MM.yyyy"));
}

// Starts the worker, waits until its progress says the window can close, and only then joins the
// thread, so the caller reads the results after the run is over. An empty result text counts as
// success. The progress must be the object the worker was made with, or the wait watches the wrong
// run. A failed ASSERT leaves only this helper, not the test that called it.
void RunToEnd(TThreadObject &worker, const qx::ScanProgress &progress)
{
    worker.ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    ASSERT_TRUE(worker.WaitFor());
    EXPECT_TRUE(progress.resultText.isEmpty()) << progress.resultText.toStdString();
}

TEST(PositionHistoryBytes, LoadDeleteAndPackWriteTheKeptFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/engines/");
    QList<QPair<QString, QString>> ids;
    {
        // The list lives in its own block so that it is gone before the next block opens the same
        // folder and reads back what was stored.
        TPositionURLListElements sites(folder, QString());
        for (int i = 0; i < 2; ++i) {
            TPositionURLListElement *s = sites.AddURL(QStringLiteral("s%1.ru").arg(i), QString(), true);
            for (int d = 1; d <= 3; ++d) {
                const QString day = CheckDay(d);
                // Site 1 on day 2 gets positions 21 and 26 for the first query and 102 for the
                // second, so each day holds one duplicate for the pack.
                RecordCheck(s, QStringLiteral("C"), QStringLiteral("q one"), day, 10 * d + i);
                RecordCheck(s, QStringLiteral("C"), QStringLiteral("q one"), day, 10 * d + i + 5); // packed away
                RecordCheck(s, QStringLiteral("D"), QStringLiteral("q two"), day, 100 + d);
            }
            ASSERT_TRUE(s->SaveData());
            // The id is copied out while the site still exists, paired with a fixed name (SITE0,
            // SITE1) for the folder comparison.
            ids.append({s->SiteId(), QStringLiteral("SITE%1").arg(i)});
        }
    }
    {
        TPositionURLListElements sites(folder, QString());
        sites.LoadList();
        ASSERT_EQ(sites.GetCount(), 2);
        std::vector<TPositionURLListElement *> list{sites.GetURL(0), sites.GetURL(1)};
        for (auto *s : list)
            s->Modified = true;
        qx::ScanProgress loading;
        // The flag picks the action: true here loads the histories, false further down packs them.
        auto loader = qx::MakeWorker<TPositionMonitorHLoader>(&loading, true, list);
        RunToEnd(*loader, loading);
        // Three days with three checks each. The duplicates still count, because nothing has been
        // packed yet.
        ASSERT_EQ(list[0]->History.size(), 9);
        const TPositionURLListHistoryElement *oldest = list[0]->History.back();
        QString error;
        // The call takes the record number together with the check expected there. Only the first
        // site loses a check, so the pack below meets one table with a deletion and one without.
        ASSERT_GT(list[0]->DeleteHistoryItemElement(oldest->RecNo, *oldest, &error), 0) << error.toStdString();
        qx::ScanProgress packing;
        auto packer = qx::MakeWorker<TPositionMonitorHLoader>(&packing, false, list);
        RunToEnd(*packer, packing);
    }
    // Compared after the block has ended, when the list and both workers are gone.
    const QStringList differences = qx::test::FolderDifferences(folder, QX_TEST_DATA_DIR "/bytes", ids);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
}

} // namespace

namespace {

// The column list: columns added, edited, moved and given chart colours, saved and read back into a second
// list that saves again.
TEST(PositionHistoryBytes, ColumnListWritesTheKeptFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/engines/");
    QList<QPair<QString, QString>> ids;
    {
        TPositionColumnListElements columns(folder, QString());
        TPositionColumnListElement *a = columns.AddColumn(QStringLiteral("Google"), true);
        TPositionColumnListElement *b = columns.AddColumn(QStringLiteral("Notes"), true);
        a->BgColor = 0x123456;
        a->ValView = 2;
        a->EngineType = 1;
        a->ActiveInGraphPaint = true;
        // The entries set here are not the first of their arrays, so a save that handled only
        // entry 0 would differ from the fixture.
        a->Fonts[3].style = 1;
        a->SubTexts[1] = QStringLiteral("two words");
        a->Modified = true;
        b->ColumnType = qx::pctText;
        b->DateDoubleIgnore = false;
        b->Modified = true;
        ASSERT_TRUE(columns.SaveList());
        // Position and width change after SaveList, so SavePosWidth has to bring 5 and 77 into the
        // files. The graph colour below goes through its own save in the same way.
        b->Position = 5;
        b->Width = 77;
        ASSERT_TRUE(b->SavePosWidth());
        a->GraphColor = 0xABCDEF;
        ASSERT_TRUE(a->SaveGraphDefaultData());
        ids = {{a->ColumnId(), QStringLiteral("COLUMN0")}, {b->ColumnId(), QStringLiteral("COLUMN1")}};
    }
    {
        TPositionColumnListElements again(folder, QString());
        again.LoadList();
        ASSERT_EQ(again.GetCount(), 2);
        // Marks the loaded columns modified before saving, as the new ones were above. A value
        // lost in reading would then show up as a changed byte.
        for (int i = 0; i < again.GetCount(); ++i)
            again.GetColumn(i)->Modified = true;
        ASSERT_TRUE(again.SaveList());
    }
    const QStringList differences = qx::test::FolderDifferences(folder, QX_TEST_DATA_DIR "/columns", ids);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
}

} // namespace

namespace {

// A site with sections and an icon, saved and read back.
TEST(PositionHistoryBytes, SiteSectionsAndIconWriteTheKeptFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/engines/");
    QList<QPair<QString, QString>> ids;
    {
        TPositionURLListElements sites(folder, QString());
        TPositionURLListElement *s = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
        s->SetNewSectionList({QStringLiteral("Мои"), QStringLiteral("Shop")});
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and be empty.
        s->Icon = QByteArray("\0\0\1\0icon", 8);
        s->Modified = true;
        ASSERT_TRUE(s->SaveData());
        ids = {{s->SiteId(), QStringLiteral("SITE0")}};
    }
    // The files are compared before the second list opens them, so reading back cannot influence
    // the result.
    const QStringList differences = qx::test::FolderDifferences(folder, QX_TEST_DATA_DIR "/sections", ids);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
    TPositionURLListElements again(folder, QString());
    again.LoadList();
    ASSERT_EQ(again.GetCount(), 1);
    TPositionURLListElement *site = again.GetURL(0);
    // LoadList brings in the site; its data and its sections are then loaded by separate calls
    // before the icon and section names are checked.
    site->LoadData();
    site->LoadSections();
    EXPECT_EQ(site->Sections, QStringList({QStringLiteral("Мои"), QStringLiteral("Shop")}));
    EXPECT_EQ(site->Icon, QByteArray("\0\0\1\0icon", 8));
}

} // namespace
