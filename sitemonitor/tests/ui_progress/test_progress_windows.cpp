// The monitors' progress windows with a fake worker (late start, refused close, stop text, closing at
// the end) and with the history loader over real history tables.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/model/URLListElements.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/MonitorProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Runs until released or stopped; its steps write the progress as the monitors' workers do.
class FakeWorker : public TThreadObject {
public:
    explicit FakeWorker(qx::ScanProgress *progress) : m_progress(progress) {}
    void Release() { m_go.release(); }
    void Stop(bool normal) override
    {
        TThreadObject::Stop(normal);
        m_go.release();
    }

protected:
    void PrepereToAction() override
    {
        m_progress->canClose = false;
        m_progress->line1 = "<B>working</B>";
        m_progress->percent1 = 40;
        m_progress->traffic = "<P align=\"right\">Израсходовано трафика: <B>2 Kb</B></P>";
    }
    void DoActionDataList() override { m_go.acquire(); }
    void FinishedAction() override { qx::FinishProgress(m_progress, ResultText()); }

private:
    qx::ScanProgress *m_progress;
    QSemaphore m_go;
};

class ProgressWindows : public ::testing::Test {
protected:
    QStringList messages;
    int afterSteps = 0;
    qx::ScanProgress progress;

    void SetUp() override
    {
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return 1;
        });
    }
    void TearDown() override { qx::SetMonitorAsker({}); }
    std::unique_ptr<TMonitorProgressForm> make(bool scan)
    {
        auto reader = [this] { return progress; };
        std::unique_ptr<TMonitorProgressForm> form;
        if (scan)
            form = std::make_unique<TFullMonitorScanerForm>(nullptr, reader);
        else
            form = std::make_unique<TLoadHistoryURLAndPackDbForm>(nullptr, reader, true);
        form->SetAfterStep([this] { ++afterSteps; });
        return form;
    }
};

TEST_F(ProgressWindows, StartLateRefuseClosingAndCloseAtTheEnd)
{
    for (bool scan : {true, false}) {
        SCOPED_TRACE(scan);
        progress = qx::ScanProgress();
        afterSteps = 0;
        auto worker = qx::MakeWorker<FakeWorker>(&progress);
        auto form = make(scan);
        form->SetWorker(worker.get());
        form->show();
        EXPECT_FALSE(worker->JobStarted()); // released by Timer1, not at once
        EXPECT_FALSE(form->Button1->isEnabled());
        ASSERT_TRUE(qx::test::WaitFor([&] { return form->HTMLabel1->text() == "<B>working</B>"; }));
        EXPECT_EQ(form->pr1->value(), 40);
        if (scan)
            EXPECT_TRUE(static_cast<TFullMonitorScanerForm *>(form.get())->HTMLabel3->text().contains("2 Kb"));
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_FALSE(form->close());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(form->isVisible());
        worker->Release();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(afterSteps, 1);
    }
}

TEST_F(ProgressWindows, StopShowsTheStopTextThenCloses)
{
    auto worker = qx::MakeWorker<FakeWorker>(&progress);
    auto form = make(true);
    form->SetWorker(worker.get());
    form->show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return form->Button1->isEnabled(); }));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], worker->ResultText());
    EXPECT_FALSE(messages[0].isEmpty());
}

TEST_F(ProgressWindows, WithoutAWorkerTheWindowClosesOnceTimer1Ran)
{
    auto form = make(false);
    form->show();
    EXPECT_FALSE(form->close());
    ASSERT_TRUE(qx::test::WaitFor([&] { return form->CanClose(); }));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(afterSteps, 0);
}

TEST_F(ProgressWindows, PackCaptionAndTheHistoryLoaderOverRealTables)
{
    TLoadHistoryURLAndPackDbForm pack(nullptr, {}, false);
    EXPECT_EQ(pack.windowTitle(), "Оптимизация истории сайтов..");

    QTemporaryDir dir;
    TURLListElements sites(dir.path() + "/", "", nullptr);
    std::vector<TURLListElement *> list;
    for (const char *host : {"a.ru", "b.ru"}) {
        TURLListElement *site = sites.AddURL(host, QString(), true);
        site->AddNewParamValue("c0ffee00c0ffee00c0ffee00c0ffee00", "01.01.2024", 5);
        site->AddNewParamValue("c0ffee00c0ffee00c0ffee00c0ffee00", "02.01.2024", 7);
        list.push_back(site);
    }
    auto form = make(false);
    auto worker = qx::MakeWorker<TFullParamsMonitorHLoader>(&progress, list, true);
    form->SetWorker(worker.get());
    form->show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(worker->TablesRead(), 2);
    EXPECT_EQ(form->pr2->value(), 100);
    for (TURLListElement *site : list)
        EXPECT_TRUE(site->HistoryLoaded());
}

} // namespace
