// Both monitors' graph windows as a user meets them: opened from their monitor window over a site with a
// few days of history, an engine (a column) chosen and the chart built, in English and in Russian. None
// of their texts is cut, at their first size nor at their smallest: the list of lines (its columns
// within the panel), the date fields, the filter and the check boxes.
#include "FirstStartHome.h"
#include "foundation/core/DataFolder.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/tests/walk/WalkChecks.h"
#include "shell/ui/ServiceWindow.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "web/tests/WhenModalShows.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace qx;

namespace {

const QStringList kDays = {QStringLiteral("01.12.2026"), QStringLiteral("02.12.2026"), QStringLiteral("03.12.2026")};

class GraphWindowsWalk : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_home.Install();
        walk::RegisterProgramWindows();
        KeepWindowsOnScreen();
        m_language = std::make_unique<test::Language>(GetParam());
    }
    void TearDown() override { m_language.reset(); }

    QString suffix() const { return GetParam() == TLacaleAppObject::English ? QStringLiteral("_en") : QString(); }

    // The service window of `type`, shown as in the main window and loaded.
    static std::unique_ptr<TServiceWindow> openService(int type)
    {
        std::unique_ptr<TServiceWindow> window(ServiceFactoryFor(type)());
        walk::ShowForWalk(window.get(), true);
        EXPECT_TRUE(test::WaitFor([&] { return window->LoadState() == TServiceWindow::Loaded; })) << type;
        return window;
    }
    // Makes the first row of the window's list the current one.
    static void selectFirstRow(QTreeView *list)
    {
        ASSERT_GT(list->model()->rowCount(), 0);
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Once the graph window of type T is up: the first engine (column) chosen when it has a choice, the
    // chart built, the cut texts taken; then closed.
    template <typename T>
    QStringList cutInGraphWindow(const std::function<void()> &open)
    {
        QStringList cut;
        bool seen = false;
        test::WhenModalOfTypeShows<T>([&](T *graph) {
            seen = true;
            EXPECT_TRUE(test::WaitFor([&] { return graph->Shown(); }));
            if (auto *engines = graph->template findChild<QComboBox *>(QStringLiteral("EngineList")))
                engines->setCurrentIndex(0);
            EXPECT_GT(graph->uList->topLevelItemCount(), 0);
            for (int i = 0; i < graph->uList->topLevelItemCount(); ++i)
                graph->uList->topLevelItem(i)->setCheckState(0, Qt::Checked);
            EXPECT_TRUE(graph->Button2->isEnabled());
            graph->Button2->click();
            EXPECT_TRUE(graph->Chart().title.contains(kDays.first())) << graph->Chart().title.toStdString();
            cut = walk::CutTexts(graph);
            // Nor at the smallest size the user can make it.
            graph->resize(graph->minimumSize());
            EXPECT_TRUE(test::WaitFor([&] { return graph->size() == graph->minimumSize(); }));
            QApplication::sendPostedEvents(); // the list's columns follow its new width
            cut << walk::CutTexts(graph);
            // With QX_WALK_SHOTS naming a folder, the window is saved there as a picture to look at.
            if (const QString shots = qEnvironmentVariable("QX_WALK_SHOTS"); !shots.isEmpty())
                graph->grab().save(QStringLiteral("%1/%2_%3.png").arg(shots, graph->objectName(), suffix().isEmpty() ? "ru" : "en"));
            graph->close();
        });
        open();
        EXPECT_TRUE(seen);
        return cut;
    }

    FirstStartHome m_home;
    std::unique_ptr<test::Language> m_language;
};

} // namespace

TEST_P(GraphWindowsWalk, PositionGraphShowsItsTextsWhole)
{
    // The first opening makes the default columns of the language.
    openService(kServicePositionMonitor).reset();
    const QString folder = DataPath(QStringLiteral("projects/engines/"));
    {
        TPositionColumnListElements columns(folder, suffix());
        ASSERT_TRUE(columns.LoadList());
        const TPositionColumnListElement *engine = nullptr;
        for (int32_t i = 0; i < columns.GetCount() && !engine; ++i)
            if (columns.GetColumn(i)->ColumnType == pctEngine)
                engine = columns.GetColumn(i);
        ASSERT_NE(engine, nullptr);
        TPositionURLListElements sites(folder, suffix(), nullptr);
        sites.LoadList();
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
        for (const QString &text : {QStringLiteral("plastic windows to buy cheaply in the city centre"), QStringLiteral("doors")}) {
            TPositionQueryRegionElement *region = site->AddNewQuery(text)->AddRegion(engine->ID, QString(), 30, QString());
            for (int day = 0; day < kDays.size(); ++day)
                site->AddNewEngineData(engine->ID, text, region, 3 + day, 1, 1000, kDays[day]);
        }
        site->SetModified();
        ASSERT_TRUE(site->SaveData());
        ASSERT_TRUE(sites.FlushIni());
    }
    std::unique_ptr<TServiceWindow> window = openService(kServicePositionMonitor);
    auto *monitor = qobject_cast<TPositionMonitorForm *>(window.get());
    ASSERT_NE(monitor, nullptr);
    selectFirstRow(monitor->uList());
    EXPECT_EQ(cutInGraphWindow<THistoryPositionGraphWindowForm>([&] { monitor->RunCommand(QStringLiteral("GraphURLClick"), 0); }),
              QStringList());
}

TEST_P(GraphWindowsWalk, SiteMonitorGraphShowsItsTextsWhole)
{
    const QString folder = MonitorFolder();
    {
        TColumnListElements columns(folder, suffix());
        columns.AddColumn(QStringLiteral("URL"), 2, true)->FPosition = 0;
        TColumnListElement *index = columns.AddColumn(QStringLiteral("Index"), 0, true);
        index->FPosition = 1;
        ASSERT_TRUE(columns.SaveList());
        TURLListElements sites(folder, suffix(), nullptr);
        TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
        for (int day = 0; day < kDays.size(); ++day)
            site->AddNewParamValue(index->ColumnID(), kDays[day], 1000 + day);
        ASSERT_TRUE(site->SaveData());
        ASSERT_TRUE(sites.SaveIndex());
    }
    std::unique_ptr<TServiceWindow> window = openService(kServiceParamsMonitor);
    auto *monitor = qobject_cast<TMonitorFullAnalizURLForm *>(window.get());
    ASSERT_NE(monitor, nullptr);
    selectFirstRow(monitor->uList());
    EXPECT_EQ(cutInGraphWindow<THistoryGraphWindoForm>([&] { monitor->RunCommand(QStringLiteral("graphBClick"), 0); }),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, GraphWindowsWalk,
                         ::testing::Values(int(TLacaleAppObject::English), int(TLacaleAppObject::Russian)),
                         [](const auto &info) { return info.param == TLacaleAppObject::English ? "English" : "Russian"; });
