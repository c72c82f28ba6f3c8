// The monitors' progress windows with a fake worker (late start, refused close, stop text, closing at
// the end), with the history loader over real history tables, and with the scan worker over the fake
// services.
#include "foundation/helpers/TextFormats.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "sitemonitor/tests/scan/ScanFixture.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/MonitorProgressForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// Runs until released or stopped; its steps write the progress as the monitors' workers do.
class FakeWorker : public TThreadObject {
public:
    // The progress is not owned; it is a member of the test's fixture and outlives the worker.
    explicit FakeWorker(qx::ScanProgress *progress) : m_progress(progress) {}
    // The semaphore keeps the permit, so a release that comes before the worker reaches acquire()
    // is not lost.
    void Release() { m_go.release(); }
    // The base class records the stop first; the release then wakes DoActionDataList. Without it
    // the worker would stay blocked in acquire() and the run would never end.
    void Stop(bool normal) override
    {
        TThreadObject::Stop(normal);
        m_go.release();
    }

protected:
    void PrepereToAction() override
    {
        // Marks the run as not closable until the finishing step, so the window has something to
        // refuse.
        m_progress->canClose = false;
        m_progress->line1 = "<B>working</B>";
        m_progress->percent1 = 40;
        m_progress->traffic = "<P align=\"right\">Израсходовано трафика: <B>2 Kb</B></P>";
    }
    void DoActionDataList() override { m_go.acquire(); }
    // Hands over the result text together with the end of the progress; the window reads both from
    // there.
    void FinishedAction() override { qx::FinishProgress(m_progress, ResultText()); }

private:
    qx::ScanProgress *m_progress;
    QSemaphore m_go;
};

// Runs both kinds of progress window over one shared progress. Message boxes are replaced by a
// recorder, so a test can check which texts the window wanted to show, and that it showed none.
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
    // The recorder captures this fixture, so it must be taken out before the fixture goes. An
    // empty function brings the real box back.
    void TearDown() override { qx::SetMonitorAsker({}); }
    std::unique_ptr<TMonitorProgressForm> make(bool scan)
    {
        // Returns a copy each time: the window sees the progress only as it was at the moment of
        // reading.
        auto reader = [this] { return progress; };
        std::unique_ptr<TMonitorProgressForm> form;
        if (scan)
            form = std::make_unique<TFullMonitorScanerForm>(nullptr, reader);
        else
            form = std::make_unique<TLoadHistoryURLAndPackDbForm>(nullptr, reader, true);
        // Counts how often the window runs its step after the work, which must be once for each
        // finished run.
        form->SetAfterStep([this] { ++afterSteps; });
        return form;
    }
};

TEST_F(ProgressWindows, StartLateRefuseClosingAndCloseAtTheEnd)
{
    for (bool scan : {true, false}) {
        SCOPED_TRACE(scan);
        // Both rounds share the fixture's progress. Left as it was, the first round's text and
        // percentage would satisfy the waits of the second before its worker had written anything.
        progress = qx::ScanProgress();
        afterSteps = 0;
        auto worker = qx::MakeWorker<FakeWorker>(&progress);
        // The run kind changes together with the window, and the question expected below changes
        // with them.
        worker->SetRunKind(scan ? qx::RunKind::Scan : qx::RunKind::None);
        auto form = make(scan);
        // The window gets a plain pointer. The worker is declared first, so it is destroyed after
        // the window.
        form->SetWorker(worker.get());
        form->show();
        EXPECT_FALSE(worker->JobStarted()); // released by Timer1, not at once
        EXPECT_FALSE(form->Button1->isEnabled());
        // This text is written by PrepereToAction, so seeing it proves that the worker was started
        // and that its progress reached the window.
        ASSERT_TRUE(qx::test::WaitFor([&] { return form->HTMLabel1->text() == "<B>working</B>"; }));
        EXPECT_EQ(form->pr1->value(), 40);
        // Only the scan window is read for the traffic label; the cast is valid because make(true)
        // built that type.
        if (scan)
            EXPECT_TRUE(static_cast<TFullMonitorScanerForm *>(form.get())->HTMLabel3->text().contains("2 Kb"));
        EXPECT_TRUE(form->Button1->isEnabled());
        {
            // The close button asks to stop the run; No keeps it going.
            qx::test::AnswerMessageBoxes no(QMessageBox::No);
            // close() returns false when the window refuses, here because the question was
            // answered No.
            EXPECT_FALSE(form->close());
            EXPECT_EQ(no.Texts(), QStringList{scan ? "Идёт сканирование. Остановить его?"
                                                   : "Выполнение не завершено. Остановить его?"});
        }
        // Neither Escape nor Alt+F4 may close the window. The object answering questions is
        // already gone, so these keys are not expected to ask one.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(form->isVisible());
        worker->Release();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
        // A run that ends by itself closes the window without a word; only a stop or a failure has
        // something to tell.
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
    // The button's stop reaches the worker through Stop(), whose release lets the blocked work
    // step return. Release() is not called in this test.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    ASSERT_EQ(messages.size(), 1);
    // The worker still exists after its run, so its own result text can be compared with what was
    // shown.
    EXPECT_EQ(messages[0], worker->ResultText());
    EXPECT_FALSE(messages[0].isEmpty());
}

TEST_F(ProgressWindows, WithoutAWorkerTheWindowClosesOnceTimer1Ran)
{
    // No worker is set. Closing is refused at first and allowed once CanClose() turns true, so a
    // window without work does not stay for ever.
    auto form = make(false);
    form->show();
    EXPECT_FALSE(form->close());
    ASSERT_TRUE(qx::test::WaitFor([&] { return form->CanClose(); }));
    EXPECT_TRUE(form->close());
    // The after step belongs to the end of a run; without a worker it must not run.
    EXPECT_EQ(afterSteps, 0);
}

// A run that ends with what went wrong (a save on a full disk) says it in a box titled as an error, in
// the program's language; a stop by the user stays a notice.
TEST_F(ProgressWindows, AFailedRunIsToldAsAnError)
{
    // Its work step throws, and the run is expected to end in the ordinary way: FinishedAction
    // still finishes the progress, on which the window closes.
    class FailingWorker : public TThreadObject {
    public:
        explicit FailingWorker(qx::ScanProgress *progress) : m_progress(progress) {}

    protected:
        void DoActionDataList() override { throw std::runtime_error("Файл /x/mUl/1.bin не сохранён: No space left on device"); }
        void FinishedAction() override { qx::FinishProgress(m_progress, ResultText()); }

    private:
        qx::ScanProgress *m_progress;
    };
    // What the real box shows: its title and icon.
    qx::SetMonitorAsker({});
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box runs its own event loop and holds up the window's code until it is answered. A timer
    // still fires inside that loop, so it can read the box and then close it.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Most ticks find no box, or one not yet visible; only a visible message box is read and
        // accepted.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
            title = box->windowTitle();
            icon = box->icon();
            box->accept();
        }
    });
    answer.start();
    auto worker = qx::MakeWorker<FailingWorker>(&progress);
    auto form = make(false);
    form->SetWorker(worker.get());
    form->show();
    // The window can hide only after the box was accepted, so by now title and icon have been
    // filled in.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(title, "Ошибка");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(ProgressWindows, PackCaptionAndTheHistoryLoaderOverRealTables)
{
    // Built without reader or worker and not shown, just for its caption; the last argument,
    // false, selects the packing text, while make() passes true.
    TLoadHistoryURLAndPackDbForm pack(nullptr, {}, false);
    EXPECT_EQ(pack.windowTitle(), "Оптимизация истории сайтов..");

    QTemporaryDir dir;
    TURLListElements sites(dir.path() + "/", "", nullptr);
    std::vector<TURLListElement *> list;
    for (const char *host : {"a.ru", "b.ru"}) {
        TURLListElement *site = sites.AddURL(host, QString(), true);
        // Two dates under one column key give each site a history for the loader to read back.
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
    // One table for each of the two sites.
    EXPECT_EQ(worker->TablesRead(), 2);
    EXPECT_EQ(form->pr2->value(), 100);
    for (TURLListElement *site : list)
        EXPECT_TRUE(site->HistoryLoaded());
}

// The scan window over the scan worker measuring three sites against the fake services.
class ScanProgressWindow : public ScanFixture {
protected:
    // Texts the window wanted to show, recorded in place of real boxes.
    QStringList messages;
    int afterSteps = 0;
    qx::ScanProgress progress;
    std::vector<TURLListElement *> sites;

    void SetUp() override
    {
        // The base fixture comes first, since addSites() below relies on what it prepares.
        ScanFixture::SetUp();
        // A fixed day keeps the measurements independent of the date on which the test runs.
        qx::SetTodayForTests([] { return QDate(2024, 3, 10); });
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return 1;
        });
        sites = addSites(3);
    }
    void TearDown() override
    {
        // Both hooks are removed before the base fixture is taken down; the recorder points into
        // this object.
        qx::SetMonitorAsker({});
        qx::SetTodayForTests({});
        ScanFixture::TearDown();
    }
    // Builds a worker over all three sites and the fixture's columns. The pause lies between
    // sites: 0 runs straight through, while 600000 ms holds the scan after its first site until
    // something stops it.
    qx::WorkerPtr<TFullParamsMonitorScaner> scanner(int pauseMs)
    {
        auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&progress, sites, columns(), nullptr, nullptr);
        qx::ScanSettings settings;
        settings.pauseMs = pauseMs;
        // Set before the worker is given to a window, since the window is what starts it.
        worker->SetSettings(settings);
        return worker;
    }
    // Keeps only a plain pointer to the worker, so a caller must declare the worker before the
    // window.
    std::unique_ptr<TFullMonitorScanerForm> window(TThreadObject *worker)
    {
        auto form = std::make_unique<TFullMonitorScanerForm>(nullptr, [this] { return progress; });
        form->SetAfterStep([this] { ++afterSteps; });
        form->SetWorker(worker);
        return form;
    }
};

TEST_F(ScanProgressWindow, ShowsTheScanToItsEndAndCloses)
{
    auto worker = scanner(0);
    auto form = window(worker.get());
    form->show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(afterSteps, 1);
    // The window's last copy is the run's end.
    EXPECT_EQ(form->HTMLabel1->text(), "Текущий сайт <A href=\"http://Выполнено\">Выполнено</A> <B>3</B> из <B>3</B>");
    EXPECT_EQ(form->pr2->value(), 100);
    EXPECT_TRUE(form->HTMLabel3->text().contains("Израсходовано трафика")) << form->HTMLabel3->text().toStdString();
    // The fake values are numbered from 1 and the vector from 0: the first site, at index 0, must
    // hold Tic(1).
    for (int i = 1; i <= 3; ++i) {
        const TURLListDataElement *tic = sites[size_t(i - 1)]->GetParamData(columns()[0]->ColumnID());
        ASSERT_TRUE(tic && tic->FNowElement) << i;
        EXPECT_EQ(tic->FNowElement->FValue, Tic(i));
    }
}

TEST_F(ScanProgressWindow, StopInThePauseShowsTheStopTextAndKeepsTheWindowUntilTheEnd)
{
    auto worker = scanner(600000); // only a stop ends the pause after the first site
    auto form = window(worker.get());
    form->show();
    // An enabled button alone would only show that the run had started; the column's name in line2
    // shows that it has come as far as a measurement.
    ASSERT_TRUE(qx::test::WaitFor([&] { return form->Button1->isEnabled() && progress.line2.contains("Яндекс ТиЦ"); }));
    {
        qx::test::AnswerMessageBoxes no(QMessageBox::No);
        // Answering No leaves the scan in its pause, so the click below still has a run to stop.
        EXPECT_FALSE(form->close());
        EXPECT_EQ(no.Texts().size(), 1);
    }
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString("Выполнение прервано по принуждению.."));
    EXPECT_EQ(afterSteps, 1);
    // A stopped scan leaves no values behind in any site, including the one it had already asked
    // about.
    for (auto *site : sites)
        EXPECT_EQ(site->DataList().GetCount(), 0);
}

// The title bar's close button during a scan: a question, and Yes stops the scan as Abort does.
TEST_F(ScanProgressWindow, ClosingTheWindowAsksToStopTheScan)
{
    auto worker = scanner(600000);
    auto form = window(worker.get());
    form->show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return form->Button1->isEnabled() && progress.line2.contains("Яндекс ТиЦ"); }));
    qx::test::AnswerMessageBoxes yes(QMessageBox::Yes);
    EXPECT_FALSE(form->close()); // the window stays until the scan has stopped
    EXPECT_EQ(yes.Texts(), QStringList{"Идёт сканирование. Остановить его?"});
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); }));
    // The window went only after the worker had ended, not merely after it was told to stop.
    EXPECT_TRUE(worker->Ended());
    // Yes gives the same stop text as the Abort button, shown once.
    EXPECT_EQ(messages, QStringList{"Выполнение прервано по принуждению.."});
    EXPECT_EQ(afterSteps, 1);
}

// Ctrl+Q in the scan's modal window quits the program as its Exit command does: one question; No goes on
// scanning; Yes stops the scan, lets its window finish and closes the main window.
// A termination signal does the same without the question.
TEST_F(ScanProgressWindow, QuitKeysDuringAScanAskOnceStopItAndQuit)
{
    for (bool signalled : {false, true}) {
        SCOPED_TRACE(signalled);
        // The fixture serves both rounds, so messages, counter and progress start afresh;
        // otherwise the second round would see the first one's results.
        messages.clear();
        afterSteps = 0;
        progress = qx::ScanProgress();
        TQuorvexAppForm main(std::make_unique<qx::TNoAppTray>());
        bool shutDown = false;
        // Shutdown finishes later, through the event loop, so it is noted here and waited for
        // below.
        QObject::connect(&main, &TQuorvexAppForm::ShutdownDone, [&] { shutDown = true; });
        main.show();
        auto worker = scanner(600000);
        auto form = window(worker.get());
        form->show();
        ASSERT_TRUE(qx::test::WaitFor([&] { return form->Button1->isEnabled() && progress.line2.contains("Яндекс ТиЦ"); }));
        // Starts with No, so that the first two attempts leave the scan running; the answer is
        // switched to Yes only for the third.
        qx::test::AnswerMessageBoxes answers(QMessageBox::No);
        if (signalled) {
            // The argument false asks for a quit without a question, as a termination signal does;
            // no box may appear in this round.
            ASSERT_TRUE(qx::RequestQuit(false));
        } else {
            // Closing the main window under the modal scan, and Ctrl+Q in the scan's window.
            EXPECT_FALSE(main.close());
            QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
            // The same question twice: once from closing the main window, once from Ctrl+Q in the
            // scan's window.
            EXPECT_EQ(answers.Texts(), QStringList(2, "Идёт сканирование. Остановить его и выйти?"));
            EXPECT_TRUE(form->isVisible());
            EXPECT_FALSE(worker->Ended());
            answers.SetAnswer(QMessageBox::Yes);
            QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        }
        ASSERT_TRUE(qx::test::WaitFor([&] { return shutDown; }));
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(worker->Ended());
        // The texts add up over the round: two answered No and one answered Yes make 3, against 0
        // for the signal.
        EXPECT_EQ(answers.Texts().size(), signalled ? 0 : 3);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString(); // a quit, no forced stop
        // The scan window still finishes its run properly during a quit, so the after step is not
        // skipped.
        EXPECT_EQ(afterSteps, 1);
    }
}

} // namespace
