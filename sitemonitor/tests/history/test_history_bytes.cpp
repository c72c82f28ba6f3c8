// The stored files a history run leaves: loading, deleting a row and packing a site list through the
// history loader writes the same bytes as the kept fixture (made by an earlier build for the same actions).
#include "foundation/testsupport/FolderBytes.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/tests/history/HistoryDays.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a worker to its end and expects no error text. The thread is joined after canClose, so it
// can no longer write when the next worker starts or the files are compared.
void RunToEnd(TThreadObject &worker, const qx::ScanProgress &progress)
{
    worker.ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    ASSERT_TRUE(worker.WaitFor());
    EXPECT_TRUE(progress.resultText.isEmpty()) << progress.resultText.toStdString();
}

TEST(HistoryBytes, LoadDeleteAndPackWriteTheKeptFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/monitor/";
    // Pairs each site's ID with a fixed name, so that the comparison need not depend on the IDs of
    // this run.
    QList<QPair<QString, QString>> ids;
    {
        // The block destroys the workers and the site list before the folder is compared.
        TURLListElements sites{folder, "", nullptr};
        std::vector<TURLListElement *> list;
        for (int i = 0; i < 2; ++i) {
            TURLListElement *s = sites.AddURL(QString("s%1.ru").arg(i), QString(), true);
            for (int d = 1; d <= 3; ++d) {
                // For example, site 1 gets C1 21, then C1 26, and C2 102 on day 2.
                s->AddNewParamValue("C1", Day(d), 10 * d + i);
                s->AddNewParamValue("C1", Day(d), 10 * d + i + 5); // a second check that day: packed away
                s->AddNewParamValue("C2", Day(d), 100 + d);
            }
            s->ClearElementMemory();
            list.push_back(s);
            ids.append({s->SiteID(), QString("SITE%1").arg(i)});
        }
        qx::ScanProgress loading;
        auto loader = qx::MakeWorker<TFullParamsMonitorHLoader>(&loading, list, true);
        RunToEnd(*loader, loading);
        // Each day added its rows in the order C1, C1, C2, so record 3 is C2 of day 1 with value
        // 100 + 1. Of the nine rows eight remain, and the pack then drops the three doubled C1
        // rows, leaving five.
        ASSERT_EQ(list[0]->DeleteHistoryItemElement(3, "C2", Day(1), 101), 3);
        qx::ScanProgress packing;
        auto packer = qx::MakeWorker<TFullParamsMonitorHLoader>(&packing, list, false);
        RunToEnd(*packer, packing);
    }
    const QStringList differences = qx::test::FolderDifferences(folder, QX_TEST_DATA_DIR "/bytes", ids);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
}

} // namespace

namespace {

// The column list: columns added, edited, moved and given chart colours, saved and read back into a second
// list that saves again.
TEST(HistoryBytes, ColumnListWritesTheKeptFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/monitor/";
    QList<QPair<QString, QString>> ids;
    {
        TColumnListElements columns{folder, ""};
        TColumnListElement *a = columns.AddColumn("Index", 0, true);
        TColumnListElement *b = columns.AddColumn("Title", 1, true);
        a->FBgColor = 0x123456;
        a->FAction = 3;
        a->FActiveInGraphPaint = true;
        a->FHg.style = 1;
        a->FIntFontsSeparationStr = " / ";
        // The fields are assigned directly, so the modified flag is set by hand before the list is
        // saved.
        a->FModified = true;
        b->FDateDoubleIgnore = true;
        b->FModified = true;
        ASSERT_TRUE(columns.SaveList());
        b->FPosition = 5;
        b->FWidth = 77;
        // Position, width and chart colour change after SaveList and go through their own save
        // calls, so the fixture covers those paths too.
        b->SavePosWidth();
        a->FGraphColor = 0xABCDEF;
        a->SaveGraphDefaultData();
        ASSERT_TRUE(columns.SaveIndex());
        ids = {{a->ColumnID(), "COLUMN0"}, {b->ColumnID(), "COLUMN1"}};
    }
    {
        TColumnListElements again{folder, ""};
        for (const auto &[id, standIn] : ids) {
            Q_UNUSED(standIn);
            auto *c = new TColumnListElement(&again, id);
            c->LoadElement();
            again.AddItem(c);
            // Nothing was edited after loading; the flag is set so that the element counts as
            // changed for the second save. A field misread on loading would then show up as a
            // difference from the kept files.
            c->FModified = true;
        }
        ASSERT_TRUE(again.SaveList());
    }
    const QStringList differences = qx::test::FolderDifferences(folder, QX_TEST_DATA_DIR "/columns", ids);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
}

} // namespace

namespace {

// A site with sections and an icon, saved and read back into a second list that saves again.
TEST(HistoryBytes, SiteSectionsAndIconWriteTheKeptFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/monitor/";
    QList<QPair<QString, QString>> ids;
    {
        TURLListElements sites{folder, "", nullptr};
        TURLListElement *s = sites.AddURL("a.ru", QString(), true);
        s->SetNewSectionList({"Мои", "Shop"});
        // The length is given because the data contains zero bytes: four leading bytes plus "icon"
        // make 8. Without it the array would end at the first zero and be empty.
        s->SetIcon(QByteArray("\0\0\1\0icon", 8));
        ASSERT_TRUE(s->SaveData());
        ids = {{s->SiteID(), "SITE0"}};
    }
    // Compared before the second list exists, so the files are those of the first save alone.
    const QStringList differences = qx::test::FolderDifferences(folder, QX_TEST_DATA_DIR "/sections", ids);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
    TURLListElements again{folder, "", nullptr};
    // The second list starts without this site, so the element is built from the saved ID and read
    // from disk; the sections must return in the order they were set.
    auto *site = new TURLListElement(&again, ids[0].first);
    site->LoadData();
    site->LoadSections();
    again.AddItem(site);
    EXPECT_EQ(site->Sections(), QStringList({"Мои", "Shop"}));
}

} // namespace
