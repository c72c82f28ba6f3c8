// The window's loader job on its own: the order of its GUI-thread steps, and a release in the middle
// of a load that stops the job and waits for it, serving its steps, before the set may go.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexCheckLoader.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "web/proxy/ProxySwitcher.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the loader job on a saved set of 120 items with a view that records each step instead of
// drawing. SetUp writes the items through one set object, and each test opens a new set on the
// same folder, so what it counts was read from disk. The view reads the count from that set during
// the build step, so its items pointer has to be filled in before ProcessAction, and the set has
// to outlive the loader.
struct RecordingLoaderView : qx::ComplexLoaderView {
    QStringList steps;
    QString result;
    // Stays -1 if no status arrives, which a real 0 percent could not show; only the highest value
    // is kept.
    int percentMax = -1;
    TComplexCheckItems *items = nullptr;
    int built = -1;
    void PrepereToLoad(TComplexCheckLoader *) override { steps << "prepare"; }
    void LoadStatus(const QString &, int percent) override { percentMax = std::max(percentMax, percent); }
    void TreeUpdateBegin() override { steps << "begin"; }
    void BuildParamsTree() override
    {
        steps << "build";
        // The count is taken at this moment, so 120 in the test shows that the items were loaded
        // before the tree was built.
        built = items->GetCount();
    }
    void TreeUpdateEnd() override { steps << "end"; }
    void FinishedLoad(const QString &text) override
    {
        steps << "finished";
        result = text;
    }
};

class ComplexLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_tmp.path() + "/projects/full_c_analiz/";
        ASSERT_TRUE(QDir().mkpath(m_folder));
        TComplexCheckItems set(m_folder, "");
        set.ItemsFile().WriteString("HSq", "h", "1");
        for (int i = 0; i < 120; ++i) {
            TComplexCheckItem *item = set.AddComplexItem(QString("Item %1").arg(i), false);
            item->FAction = 2;
            item->FModified = true;
            ASSERT_TRUE(item->SaveData());
        }
    }
    QTemporaryDir m_tmp;
    QString m_folder;
};

} // namespace

TEST_F(ComplexLoader, StepsInOrder)
{
    TComplexCheckItems items(m_folder, "");
    TProxySwitcherList proxies(m_tmp.path() + "/ffck_x_et_px.ini");
    RecordingLoaderView view;
    view.items = &items;
    {
        // The inner scope frees the loader before the view is examined, and before the set and
        // proxy list it points to are destroyed.
        auto loader = qx::MakeWorker<TComplexCheckLoader>(&view, &proxies, &items, nullptr, true);
        loader->ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return loader->Ended(); }));
    }
    EXPECT_EQ(view.steps, (QStringList{"prepare", "begin", "build", "end", "finished"}));
    EXPECT_EQ(view.result, "");
    EXPECT_EQ(view.built, 120);
    EXPECT_EQ(view.percentMax, 100);
}

TEST_F(ComplexLoader, ReleasedMidwayStopsAndWaits)
{
    // Rounds 0, 2 and 4 release the job straight after its start, perhaps before any step; rounds
    // 1 and 3 first wait for a step, so the release comes after the view was touched.
    for (int round = 0; round < 5; ++round) {
        auto items = std::make_unique<TComplexCheckItems>(m_folder, "");
        RecordingLoaderView view;
        view.items = items.get();
        auto loader = qx::MakeWorker<TComplexCheckLoader>(&view, nullptr, items.get(), nullptr, true);
        loader->ProcessAction();
        if (round % 2)
            ASSERT_TRUE(qx::test::WaitFor([&] { return !view.steps.isEmpty(); }));
        loader.reset(); // stops, waits serving the steps, frees
        // Checked without waiting: the worker must be gone by the time reset() returns.
        EXPECT_EQ(qx::LiveWorkers(), 0);
        // Whatever ran, the tree updates were resumed and the end was reported.
        if (view.steps.contains("begin"))
            EXPECT_TRUE(view.steps.contains("end")) << view.steps.join(",").toStdString();
        if (view.steps.contains("prepare"))
            EXPECT_EQ(view.steps.last(), "finished") << view.steps.join(",").toStdString();
        items.reset(); // only now
    }
    TComplexCheckItems again(m_folder, "");
    // Loads directly in the test, with no job or view, to show that stopped loads left all 120
    // items in the file.
    ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(again, true, {}, nullptr));
    EXPECT_EQ(again.GetCount(), 120) << "the file survived the stopped loads";
}
