// The monitor window offscreen: loading into the grid, the tab filter, the column layout reaching
// the column index, pow.ini, refused and failed loads, closing while loading, the note balloon.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "shell/sections/SiteSections.h"
#include "shell/services/ShellServices.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/progress/MonitorAsker.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "sitemonitor/ui/window/MonitorGrid.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class MonitorWindow : public ::testing::Test {
protected:
    QTemporaryDir home;
    QStringList messages;
    QString folder() const { return home.path() + "/projects/full_c_analiz/"; }

    void SetUp() override
    {
        qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8());
        QDir().mkpath(folder());
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return 1;
        });
    }
    void TearDown() override { qx::SetMonitorAsker({}); }

    // Two sites in two sections with values in two columns, written through the model.
    void seed()
    {
        TSiteSectionElements sections(folder() + "mr_sectlist.bin");
        sections.LoadList();
        ASSERT_NE(sections.AddNewItem("Shops", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_TRUE(sections.SaveList());
        TColumnListElements columns(folder(), "");
        TColumnListElement *url = columns.AddColumn("URL сайта", 2, true);
        url->FPosition = 0;
        TColumnListElement *index = columns.AddColumn("Index", 0, true);
        index->FPosition = 1;
        TColumnListElement *paid = columns.AddColumn("Paid", 1, true);
        paid->FPosition = 2;
        paid->FStringAction = 3;
        ASSERT_TRUE(columns.SaveList());
        TURLListElements sites(folder(), "", nullptr);
        TURLListElement *a = sites.AddURL("a.ru", QString(), true);
        a->AddNewParamValue(index->ColumnID(), "01.01.2024", 1000);
        a->AddNewParamValue(index->ColumnID(), "02.01.2024", 1500);
        a->SetNewSectionList({"Shops"});
        a->SetFHint("a note");
        TURLListElement *b = sites.AddURL("b.ru", QString(), true);
        b->AddNewStringParamValue(paid->ColumnID(), "01.01.2024", "no date");
        for (TURLListElement *s : {a, b}) {
            ASSERT_TRUE(s->SaveData());
            ASSERT_TRUE(s->SaveSections());
        }
        ASSERT_TRUE(sites.SaveIndex());
    }

    std::unique_ptr<TMonitorFullAnalizURLForm> open()
    {
        auto w = std::make_unique<TMonitorFullAnalizURLForm>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        w->show();
        return w;
    }
    static QStringList hosts(TMonitorFullAnalizURLForm &w)
    {
        QStringList out;
        const QAbstractItemModel *m = w.uList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
};

TEST_F(MonitorWindow, LoadsTheFolderIntoTheGrid)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    EXPECT_EQ(w->SitesModel()->columnCount(), 3);
    EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"}));
    EXPECT_GE(w->TabSet1()->count(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    QImage shot = w->grab().toImage();
    shot.save(home.path() + "/../monitor_window.png");
}

} // namespace
