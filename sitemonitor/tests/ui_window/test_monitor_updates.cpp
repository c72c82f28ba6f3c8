// Updates started from the monitor window over the fake services, with a service that fails for every
// site: all sites in one thread behind the progress window, the current section in three threads behind
// the thread runner (each ends with a summary of what failed and why, each failure in the error list
// with its site, column and cause), and the update options dialog cancelled.
#include "foundation/helpers/TextFormats.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"
#include "sitemonitor/tests/scan/ScanFixture.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/MonitorProgressForm.h"
#include "sitemonitor/tests/ui_window/MonitorFromMenu.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "web/cache/CashClass.h"
#include "web/tests/WhenModalShows.h"

#include <QApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QTimer>

namespace {

class MonitorUpdates : public ScanFixture {
protected:
    QStringList messages;
    std::unique_ptr<TMonitorFullAnalizURLForm> w;

    void SetUp() override
    {
        ScanFixture::SetUp();
        qx::SetTodayForTests([] { return QDate(2024, 3, 10); });
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return 2;
        });
        for (TURLListElement *site : addSites(3))
            ASSERT_TRUE(site->SaveData());
        ASSERT_TRUE(m_sites->SaveIndex());
        ASSERT_TRUE(m_columns->SaveList());
        m_sites.reset();
        m_columns.reset();
        // The Yandex service does not answer: its column fails for every site, the others go on.
        m_store->SetEndpoint("yandex.toolbar", "http://127.0.0.1:1");
        m_store->SetValueOf("Edit4", "0"); // no pause between sites
        w = std::make_unique<TMonitorFullAnalizURLForm>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    }
    void TearDown() override
    {
        w.reset();
        qx::SetMonitorAsker({});
        qx::SetTodayForTests({});
        ScanFixture::TearDown();
    }
    TURLListElement *site(int i) const { return w->Sites()->GetURL_2(Host(i), -1); }
    TColumnListElement *column(const char *title) const { return w->Columns()->GetColumn(QString::fromUtf8(title), -1); }
    // The measured values: the Google index of each site, none for the failing Yandex column.
    void expectValues()
    {
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            TURLListDataElement *index = site(i)->GetParamData(column("Индекс Google")->ColumnID());
            ASSERT_NE(index, nullptr);
            ASSERT_NE(index->FNowElement, nullptr);
            EXPECT_EQ(index->FNowElement->FValue, Index(i));
            EXPECT_EQ(site(i)->GetParamData(column("Яндекс ТиЦ")->ColumnID()), nullptr);
        }
    }
    // The run's summary names the failed count and the one cause with a site and the column; the error
    // list has an entry per failure naming the site, the column and that cause.
    void expectFailures(const QString &summary)
    {
        const QStringList lines = summary.split('\n');
        ASSERT_GE(lines.size(), 2) << summary.toStdString();
        EXPECT_EQ(lines[0], qx::str::scan_failed_count.Text().arg(3)) << summary.toStdString();
        const QStringList errors = m_cache->Errors().Snapshot();
        int entries = 0;
        QString cause;
        for (const QString &e : errors) {
            const qsizetype at = e.indexOf(QString::fromUtf8("] [Яндекс ТиЦ] "));
            if (at < 0)
                continue;
            ++entries;
            cause = e.mid(at + QString::fromUtf8("] [Яндекс ТиЦ] ").size());
        }
        EXPECT_EQ(entries, 3) << errors.join('\n').toStdString();
        EXPECT_FALSE(cause.trimmed().isEmpty());
        EXPECT_NE(cause, qx::str::scan_failed_no_cause.Text());
        // One cause for the three, though the network library's report of each says how long it took.
        ASSERT_EQ(lines.size(), 2) << summary.toStdString();
        cause.remove(QRegularExpression(" after \\d+ ms"));
        EXPECT_TRUE(lines[1].startsWith("- " + cause + ": 3 ")) << lines[1].toStdString() << " / " << cause.toStdString();
        EXPECT_TRUE(lines[1].contains(QString::fromUtf8("[Яндекс ТиЦ]"))) << lines[1].toStdString();
    }
};

TEST_F(MonitorUpdates, AllSitesInOneThread)
{
    w->UpdateURLList(-3); // the progress window closes itself at the end
    expectValues();
    ASSERT_EQ(messages.size(), 1);
    expectFailures(messages[0]);
}

// The same from the main window: the monitor opened by its menu item, "update all sites of all
// sections" from the main menu's group, then closed through the shell.
TEST_F(MonitorUpdates, AllSitesFromTheMainMenu)
{
    w.reset();
    qx::test::MonitorInMainWindow shell;
    {
        TQuorvexAppForm main;
        TMonitorFullAnalizURLForm *monitor = shell.Open(main);
        ASSERT_NE(monitor, nullptr);
        ASSERT_TRUE(shell.OpenGroup(main, "N69"));
        QAction *updateAll = main.findChild<QAction *>("N75");
        ASSERT_NE(updateAll, nullptr);
        ASSERT_TRUE(updateAll->isEnabled());
        updateAll->trigger(); // the progress window closes itself at the end
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            TURLListElement *s = monitor->Sites()->GetURL_2(Host(i), -1);
            TURLListDataElement *index = s->GetParamData(monitor->Columns()->GetColumn("Индекс Google", -1)->ColumnID());
            ASSERT_TRUE(index && index->FNowElement);
            EXPECT_EQ(index->FNowElement->FValue, Index(i));
        }
        monitor->close();
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServiceParamsMonitor) == nullptr; }));
    }
}

TEST_F(MonitorUpdates, TheSectionInThreeThreads)
{
    m_store->SetValueOf("CheckBox89", "1");
    m_store->SetValueOf("ComboBox6", "3");
    // The runner window closes itself when the run ends: its thread count is read as it shows.
    struct ShowWatch : QObject {
        int threads = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *runner = qobject_cast<TThreadsListActionForm *>(watched))
                    threads = runner->Runner().MaxThreads();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    qx::test::AnswerEveryBox boxes(QMessageBox::Ok); // the runner's own notice at the end
    w->UpdateURLList(-1);
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.threads, 3);
    expectValues();
    ASSERT_EQ(boxes.Count(), 1);
    expectFailures(boxes.Texts()[0]);
}

TEST_F(MonitorUpdates, OptionsDialogCancelStartsNothing)
{
    bool asked = false;
    QTimer::singleShot(0, w.get(), [&] {
        if (auto *options = qobject_cast<TUpdateMonitorParamsOptionsForm *>(QApplication::activeModalWidget())) {
            asked = true;
            options->reject();
        }
    });
    w->Item("N11")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(httpRequests(), 0);
    EXPECT_EQ(site(1)->GetParamData(column("Индекс Google")->ColumnID()), nullptr);
}

} // namespace
