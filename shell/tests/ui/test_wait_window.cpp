// The wait window with a fake worker: closes only through the worker's finish, starts it after show.
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Writes progress from its thread until told to finish or stopped.
class FakeWorker : public TThreadObject {
public:
    explicit FakeWorker(TGraphWaitWindowCreateForm *wait) : m_wait(wait) {}
    std::atomic<bool> finish{false};
    std::atomic<int> steps{0};
    bool fail = false;         // the job throws
    bool reportResult = false; // the finishing step hands the result text on

protected:
    void PrepereToAction() override
    {
        m_wait->WorkerPrepared(this);
        m_wait->StartCopyTimer();
    }
    void DoActionDataList() override
    {
        if (fail)
            throw std::runtime_error("the job failed");
        while (Running() && !finish.load()) {
            const int n = steps.fetch_add(1) + 1;
            m_wait->SetPercent(n % 101);
            m_wait->SetStatusText(QStringLiteral("step %1").arg(n));
            QThread::usleep(200);
        }
    }
    void FinishedAction() override { m_wait->WorkerFinished(reportResult ? ResultText() : QString()); }

private:
    TGraphWaitWindowCreateForm *m_wait;
};

TEST(WaitWindow, ClosesOnlyThroughItsWorker)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    TGraphWaitWindowCreateForm wait(&owner);
    EXPECT_EQ(wait.size(), QSize(443, 51));
    EXPECT_FALSE(wait.mask().isEmpty());
    EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
    auto worker = qx::MakeWorker<FakeWorker>(&wait);
    wait.SetWorker(worker.get());

    QElapsedTimer shown;
    shown.start();
    wait.open();
    EXPECT_FALSE(worker->JobStarted());
    ASSERT_TRUE(qx::test::WaitFor([&] { return worker->steps.load() > 0; }));
    EXPECT_GE(shown.elapsed(), 650);
    EXPECT_TRUE(wait.Button1->isEnabled());

    // The copy timer shows what the worker writes.
    ASSERT_TRUE(qx::test::WaitFor([&] { return wait.Label1->text().startsWith(QStringLiteral("step ")); }));

    wait.close();
    wait.reject();
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(&wait, &altF4);
    EXPECT_TRUE(altF4.isAccepted());
    QApplication::processEvents();
    EXPECT_TRUE(wait.isVisible());

    worker->finish = true;
    ASSERT_TRUE(qx::test::WaitFor([&] { return !wait.isVisible(); }));
    EXPECT_FALSE(wait.Button1->isEnabled());
    EXPECT_TRUE(worker->WaitFor(60000));
}

TEST(WaitWindow, CancelStopsTheWorker)
{
    QWidget owner;
    TGraphWaitWindowCreateForm wait(&owner);
    auto worker = qx::MakeWorker<FakeWorker>(&wait);
    wait.SetWorker(worker.get());
    wait.open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return wait.Button1->isEnabled(); }));
    wait.Button1->click();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !wait.isVisible(); }));
}

// The owner's way (exec, then let go of the worker) with the real message box: a job that fails and a
// job stopped with "&Отмена" each end with their message in a box, shown once the worker's finishing
// step has returned (never inside it, where the worker would wait for the box).
TEST(WaitWindow, ErrorAndCancelShowTheirMessageAfterTheWorkersEnd)
{
    qx::test::RecordOrderFaults order;
    qx::test::AnswerMessageBoxes boxes;
    QWidget owner;
    for (const bool fail : {true, false}) {
        TGraphWaitWindowCreateForm wait(&owner);
        auto worker = qx::MakeWorker<FakeWorker>(&wait);
        worker->fail = fail;
        worker->reportResult = true;
        wait.SetWorker(worker.get());
        if (!fail)
            QObject::connect(&wait.PocessTimer, &QTimer::timeout, &wait, [&] {
                if (wait.Button1->isEnabled() && worker->steps.load() > 0)
                    wait.Button1->click();
            });
        wait.exec();
        worker.reset();
    }
    EXPECT_EQ(boxes.Texts(), QStringList({"the job failed", "Выполнение прервано по принуждению.."}));
    EXPECT_EQ(order.faults, QStringList());
}

TEST(WaitWindow, WithoutAWorkerClosesOnceStarted)
{
    QWidget owner;
    TGraphWaitWindowCreateForm wait(&owner);
    wait.open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return wait.CanClose(); }));
    wait.close();
    EXPECT_FALSE(wait.isVisible());
}

TEST(WaitWindow, CaptionsFollowTheInterfaceLanguage)
{
    QWidget owner;
    {
        const qx::test::Language english(TLacaleAppObject::English);
        TGraphWaitWindowCreateForm wait(&owner);
        EXPECT_EQ(qx::test::RussianOf(qx::test::WidgetCaptions(&wait)), QStringList());
        EXPECT_EQ(wait.windowTitle(), QStringLiteral("Generating history values"));
        EXPECT_EQ(wait.Label1->text(), QStringLiteral("Waiting..."));
        EXPECT_EQ(wait.Button1->text(), QStringLiteral("&Cancel"));
    }
    const qx::test::Language russian(TLacaleAppObject::Russian);
    TGraphWaitWindowCreateForm wait(&owner);
    EXPECT_EQ(wait.Label1->text(), qx::test::Ru("Ожидание.."));
    EXPECT_EQ(wait.Button1->text(), qx::test::Ru("&Отмена"));
}

} // namespace
