// Parameter scans against the fake services: single-thread and multi-thread runs, skip rules, pauses,
// failures and stops.
#include "ScanFixture.h"
#include "foundation/formats/Dbf.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "shell/progress/ProgressStrings.h"
#include "sitemonitor/scan/FullParamsMonitorMultiScaner.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "sitemonitor/scan/MonitorScriptHost.h"
#include "sitemonitor/tests/common/HistoryRows.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"
#include "web/tests/http/ProxyPeers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <mutex>

namespace {

// Adds to the fixture a fixed date and two ways to run a scan: runSingle blocks until a
// single-thread scan has ended, runner prepares a multi-thread run that the test starts and waits
// for itself.
class Scan : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        // This is the date expectMeasured looks for as 10.03.2024, so the two have to change
        // together.
        qx::SetTodayForTests([] { return QDate(2024, 3, 10); });
    }
    void TearDown() override
    {
        // The date and the script host factory are set globally. Tests that install a factory
        // leave it in place, and clearing it here keeps it out of the next test.
        qx::SetTodayForTests({});
        qx::SetMonitorScriptHostFactory({});
        ScanFixture::TearDown();
    }
    // Runs a single-thread scan to its end; the events it reported.
    std::vector<qx::ScanEvent> runSingle(const std::vector<TURLListElement *> &sites, qx::ScanSettings settings = {},
                                         qx::ScanProgress *progress = nullptr, TProxySwitcherList *proxies = nullptr)
    {
        // Used when the caller passes no progress. It is declared before the worker, so it is
        // destroyed after the worker that holds its address.
        qx::ScanProgress own;
        auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(progress ? progress : &own, sites, columns(), nullptr,
                                                                proxies);
        // A pause of 1500 is taken as the untouched default and becomes 0 to keep tests fast. Any
        // other value is kept, so a pause of exactly 1500 ms cannot be tested through this helper.
        settings.pauseMs = settings.pauseMs == 1500 ? 0 : settings.pauseMs;
        worker->SetSettings(settings);
        std::mutex lock;
        std::vector<qx::ScanEvent> events;
        // Set before ProcessAction so that the first events are not lost. The mutex is there
        // because events may arrive on the scan's thread while this one waits.
        worker->OnEvent = [&](const qx::ScanEvent &e) {
            std::lock_guard guard(lock);
            events.push_back(e);
        };
        worker->ProcessAction();
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(qx::test::WaitFor([&] { return (progress ? progress : &own)->canClose; }));
        // Empty after a clean run, otherwise the message the scan ended with. Tests read it right
        // after the call, as the next run overwrites it.
        m_lastResult = (progress ? progress : &own)->resultText;
        return events;
    }
    // A row holds the date, the value and the column id, all as text. The text column adds no row,
    // so a fully measured site gains three rows per scan, not four.
    static std::vector<std::array<QString, 3>> rows(TURLListElement *site) { return qx::test::HistoryRows(site); }
    // A runner over the sites with the fixture's columns and `threads` multi-thread scan workers.
    std::unique_ptr<TThreadsListAction> runner(const std::vector<TURLListElement *> &sites, int threads,
                                               std::function<void(const qx::ScanEvent &)> onEvent = {})
    {
        // The runner gets the addresses of these two lists, which is why they are members: they
        // have to outlive this function. Clearing them first drops the sites and columns of an
        // earlier runner.
        m_queue.Clear();
        m_extra.Clear();
        for (auto *s : sites)
            m_queue.Add(s);
        for (auto *c : columns())
            m_extra.Add(c);
        auto r = std::make_unique<TThreadsListAction>(&m_queue, threads, nullptr, &m_extra);
        // Called later by the runner, once this function has returned, so the handler is captured
        // by value. The new worker is handed back through the reference parameter.
        r->OnCreateThread = [onEvent](TMultiThreadObject *&worker, TMultiThreadItem *row) {
            qx::ScanSettings settings;
            settings.pauseMs = 0;
            auto *w = new TFullParamsMonitorMultiScaner(row, settings);
            w->OnEvent = onEvent;
            worker = w;
        };
        return r;
    }
    // The number must belong to the site: for s2.ru pass 2, which expects 102, 2 and 2000. A
    // failed ASSERT leaves this helper but not the calling test.
    void expectMeasured(TURLListElement *site, int i)
    {
        const auto c = columns();
        // Checked before the values are read, since a column that was not measured gives null and
        // the lines below would dereference it.
        for (int k = 0; k < 3; ++k)
            ASSERT_NE(site->GetParamData(c[size_t(k)]->ColumnID()), nullptr) << i << " " << k;
        EXPECT_EQ(site->GetParamData(c[0]->ColumnID())->FNowElement->FValue, Tic(i));
        EXPECT_EQ(site->GetParamData(c[1]->ColumnID())->FNowElement->FValue, Rank(i));
        EXPECT_EQ(site->GetParamData(c[2]->ColumnID())->FNowElement->FValue, Index(i));
        ASSERT_NE(site->GetStrParamData(c[3]->ColumnID()), nullptr);
        // Looks for the year alone, so the check does not depend on how the date is laid out in
        // the stored text.
        EXPECT_TRUE(site->GetStrParamData(c[3]->ColumnID())->FValue.contains("2030")) << i;
        EXPECT_EQ(site->GetStrParamData(c[3]->ColumnID())->FDate, QString("10.03.2024"));
    }
    QString m_lastResult;
    TObjList m_queue, m_extra;
};

// A site's values reach the disk once its columns are measured: a disk that fills up while the third site
// is saved ends the run, the first two sites are on disk and the third site's file stays as it was.
TEST_F(Scan, ADiskFillingUpMidScanLosesOnlyTheSiteBeingMeasured)
{
    // The limited scan runs in a child process, which is skipped under ThreadSanitizer.
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    auto sites = addSites(3);
    // The long hint makes the third site's file larger than the limit set below, while the other
    // two have to stay under it.
    sites[2]->SetFHint(QString(8000, QLatin1Char('h')));
    for (auto *site : sites)
        ASSERT_TRUE(site->SaveData());
    // The marker keeps a file that is gone from looking the same as an empty one when the contents
    // are compared later.
    const auto readAll = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString bigFile = sites[2]->GetBinFileName();
    const QByteArray bigBefore = readAll(bigFile);
    constexpr rlim_t kLimit = 4000;
    // Guards the premise: if the file were smaller than 4000 bytes, the third save would succeed
    // and the test would prove nothing.
    ASSERT_GT(bigBefore.size(), qsizetype(kLimit));

    // The block returns 1 when the scan ended with a message and 0 when it ended cleanly, so 1
    // means that the failed save was reported.
    EXPECT_EQ(qx::test::RunWithFileSizeLimit(kLimit, [&] {
                  (void)runSingle(sites);
                  return m_lastResult.isEmpty() ? 0 : 1;
              }),
              1);
    EXPECT_EQ(readAll(bigFile), bigBefore);
    // Values measured in the child do not reach this process's site objects. A second list over
    // the same folder, given the old site ids, loads what was really written.
    TURLListElements again(m_folder, QString(), nullptr);
    for (int i = 1; i <= 2; ++i) {
        TURLListElement *copy = again.AddURL(QString(), sites[size_t(i - 1)]->SiteID(), true);
        copy->LoadData();
        expectMeasured(copy, i);
    }
    TURLListElement *third = again.AddURL(QString(), sites[2]->SiteID(), true);
    third->LoadData();
    // The third site still loads, but without a value: its file dates from before the scan.
    EXPECT_EQ(third->GetParamData(columns()[0]->ColumnID()), nullptr);
}

TEST_F(Scan, SingleThreadMeasuresEveryColumnAndSavesEachSite)
{
    auto sites = addSites(3);
    qx::ScanProgress progress;
    const auto events = runSingle(sites, {}, &progress);
    EXPECT_TRUE(m_lastResult.isEmpty()) << m_lastResult.toStdString();
    // Three sites times four columns, one event for each measurement.
    EXPECT_EQ(events.size(), 12u);
    for (const auto &e : events)
        EXPECT_TRUE(e.error.isEmpty()) << e.host.toStdString() << " " << e.title.toStdString();
    for (int i = 1; i <= 3; ++i)
        expectMeasured(sites[size_t(i - 1)], i);
    EXPECT_EQ(progress.line1, QString("Текущий сайт <A href=\"http://Выполнено\">Выполнено</A> <B>3</B> из <B>3</B>"));
    EXPECT_EQ(progress.percent2, 100);
    EXPECT_TRUE(progress.traffic.contains("Израсходовано трафика"));

    // Three number rows per site in the table, and the data file reads back the same values.
    for (int i = 1; i <= 3; ++i) {
        const auto r = rows(sites[size_t(i - 1)]);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0][0], QString("10.03.2024"));
        EXPECT_EQ(r[0][1], QString::number(Tic(i)));
        // Rows follow the column order, so the last of the three belongs to the Google index.
        EXPECT_EQ(r[2][2], columns()[2]->ColumnID());
        // A cleared flag shows that the scan itself saved the site; the test does not call
        // SaveData here.
        EXPECT_FALSE(sites[size_t(i - 1)]->Modified());
    }
    // Reading through a second list proves that the values are in the files and not just in the
    // objects the scan filled.
    TURLListElements again(m_folder, QString(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        TURLListElement *copy = again.AddURL(QString(), sites[size_t(i - 1)]->SiteID(), true);
        copy->LoadData();
        expectMeasured(copy, i);
    }
    // Searches the recorded paths for each host, so a value that came from somewhere other than
    // the fake service would be noticed.
    for (int i = 1; i <= 3; ++i) {
        bool asked = false;
        for (const auto &r : m_fakes.Http("yandex.toolbar").requests())
            asked = asked || r.path.contains(Host(i).toUtf8());
        EXPECT_TRUE(asked) << i;
    }
    EXPECT_EQ(m_fakes.Whois("whois.ru").questions().size(), 3u);
    const int yandexBefore = m_fakes.Http("yandex.toolbar").requestCount();

    // Once a day: a second scan on the same day skips the whois column; the others are measured again
    // (the cache answers them).
    columns()[3]->FDateDoubleIgnore = true;
    // The fake keeps its questions across runs, so the second scan is judged against the count
    // before it, which is 3 here.
    const int whoisBefore = int(m_fakes.Whois("whois.ru").questions().size());
    const auto second = runSingle(sites);
    // Three sites times the three remaining columns: a column skipped for the day sends no event
    // at all.
    EXPECT_EQ(second.size(), 9u);
    EXPECT_EQ(int(m_fakes.Whois("whois.ru").questions().size()), whoisBefore);
    // A second measurement on the same day adds rows and does not replace them: 3 from the first
    // run and 3 from the second.
    EXPECT_EQ(rows(sites[0]).size(), 6u);
    EXPECT_EQ(m_fakes.Http("yandex.toolbar").requestCount(), yandexBefore); // the cache answered
}

// Covers the cases in which a column yields nothing, and how the pause and the hidden-column
// option are read from text settings.
TEST_F(Scan, SkipHiddenActionZeroAndPauseTexts)
{
    auto sites = addSites(1);
    columns()[1]->FVisible = false;
    columns()[2]->FAction = 0;
    qx::ScanSettings settings;
    settings.skipHidden = true;
    // Of four columns one is hidden and one has action 0, which leaves the citation index and the
    // whois date.
    auto events = runSingle(sites, settings);
    EXPECT_EQ(events.size(), 2u); // hidden skipped, Action 0 stores nothing
    EXPECT_EQ(sites[0]->GetParamData(columns()[1]->ColumnID()), nullptr);
    EXPECT_EQ(sites[0]->GetParamData(columns()[2]->ColumnID()), nullptr);
    settings.skipHidden = false;
    // With hidden columns allowed the PageRank column comes back and makes three events. The
    // column with action 0 still gives none.
    events = runSingle(sites, settings);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_NE(sites[0]->GetParamData(columns()[1]->ColumnID()), nullptr);

    // Text that is not a number, including an empty one, falls back to 1500 ms. A negative number
    // is read as such and raised to 0.
    const std::pair<const char *, int64_t> pauses[] = {{"abc", 1500}, {"-5", 0}, {"250", 250}, {"", 1500}};
    for (const auto &[text, ms] : pauses)
        EXPECT_EQ(qx::ScanSettings::PauseFromText(text), ms) << text;
    // Edit4 holds the pause as text and CheckBox31 the hidden-column option. "-5" shows that the
    // store goes through the same limit as PauseFromText.
    m_store->SetValueOf("Edit4", "-5");
    m_store->SetValueOf("CheckBox31", "1");
    EXPECT_EQ(qx::ScanSettings::FromStore().pauseMs, 0);
    EXPECT_TRUE(qx::ScanSettings::FromStore().skipHidden);
}

TEST_F(Scan, FailingServiceStoresNothingAndTheRunGoesOn)
{
    auto sites = addSites(2);
    // Replaces the fake's address that setup put in the store. Nothing is expected to listen on
    // port 1 of loopback, so the request fails at once and no timeout has to pass.
    m_store->SetEndpoint("yandex.toolbar", "http://127.0.0.1:1");
    // The log may already hold entries, so the later check counts the increase: one entry per
    // failed site, two in all.
    const int errorsBefore = m_cache->Errors().Count();
    const auto events = runSingle(sites);
    // The run reached its end; its message tells what could not be measured.
    EXPECT_TRUE(m_lastResult.startsWith(qx::str::scan_failed_count.Text().arg(2) + "\n- ")) << m_lastResult.toStdString();
    // Equal failures are grouped into one line with their count, and the first site and column
    // serve as the example.
    EXPECT_TRUE(m_lastResult.contains(QString::fromUtf8(": 2 (например, s1.ru [Яндекс ТиЦ])"))) << m_lastResult.toStdString();
    int failures = 0;
    for (const auto &e : events)
        failures += e.error.isEmpty() ? 0 : 1;
    EXPECT_EQ(failures, 2);
    for (auto *site : sites) {
        EXPECT_EQ(site->GetParamData(columns()[0]->ColumnID()), nullptr);
        EXPECT_NE(site->GetParamData(columns()[1]->ColumnID()), nullptr);
        // Two of the three number columns were stored. The failed one leaves no row, not even one
        // with a zero.
        EXPECT_EQ(rows(site).size(), 2u);
    }
    EXPECT_EQ(m_cache->Errors().Count(), errorsBefore + 2);
    for (const auto &e : events)
        if (!e.error.isEmpty())
            EXPECT_NE(e.error, qx::str::scan_failed_no_cause.Text()) << "a failure names its cause";
}

// Counts over everything the service has recorded so far, so callers compare the result with an
// earlier count.
int ProxiedRequests(const qx::TFakeHttpService &service)
{
    int n = 0;
    for (const auto &r : service.requests())
        n += (r.proxied || !r.header("Via").isEmpty()) ? 1 : 0; // tinyproxy forwards in origin form, with Via
    return n;
}

TEST_F(Scan, ProxiesDirectAndThroughTinyproxy)
{
    auto sites = addSites(2);
    qx::TFakeHttpService &yandex = m_fakes.Http("yandex.toolbar");
    // The peer is given a probe address on the same fake service, so checking that the proxy works
    // can itself leave proxied requests there.
    ProxyPeer peer(ProxyPeer::Http, yandex.url("/u?ver=2&url=probe&show=0"));
    ASSERT_TRUE(peer.Ready()) << peer.Problem().toStdString();
    // Taken after Ready, so that probe requests already recorded belong to the starting count and
    // not to the scans.
    const int probes = ProxiedRequests(yandex);
    qx::ScanSettings settings;
    settings.useProxies = true;

    // No active proxy in the list: the requests go direct.
    TProxySwitcherList idle(m_tmp.path() + "/idle.ini");
    // The last argument marks the proxy as inactive. useProxies is on in both scans, so this flag
    // alone decides whether the proxy is used.
    idle.AddNewProxy("127.0.0.1", QString::number(peer.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, false);
    runSingle({sites[0]}, settings, nullptr, &idle);
    EXPECT_EQ(ProxiedRequests(yandex), probes);
    expectMeasured(sites[0], 1);

    // An active one carries every request (of the next site, which the cache does not know yet).
    TProxySwitcherList list(m_tmp.path() + "/px.ini");
    list.AddNewProxy("127.0.0.1", QString::number(peer.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, true);
    const int before = yandex.requestCount();
    runSingle({sites[1]}, settings, nullptr, &list);
    // Needed before the comparison below: with no new request at all, both differences would be 0
    // and the check would pass without testing the proxy.
    EXPECT_GT(yandex.requestCount(), before);
    // The increase in proxied requests must equal the increase in all requests. A single direct
    // one would make the right side larger.
    EXPECT_EQ(ProxiedRequests(yandex) - probes, yandex.requestCount() - before);
    expectMeasured(sites[1], 2);
}

// Plays the script engine: it gives a fixed text whatever the script is, and checks that the scan
// supplied a fetcher for it.
class StubScript : public qx::MonitorScriptHost {
public:
    explicit StubScript(QString answer) : m_answer(std::move(answer)) {}
    QString ExcecScriptForParamsMonitor(const qx::MonitorScriptRun &run, const QString &) override
    {
        EXPECT_NE(run.fetcher, nullptr);
        return m_answer;
    }
    // Empty because the answer is returned at once, so there is no running script to interrupt.
    void Stop() override {}
    QString m_answer;
};

TEST_F(Scan, ScriptResultMustBeAWholeNumber)
{
    auto sites = addSites(2);
    // Action 1 makes the first column take its value from a script, so the other three keep their
    // usual services.
    columns()[0]->FAction = 1;
    // "12 34" starts with digits but has a space inside, so a lenient reading that stopped at 12
    // would be caught here.
    qx::SetMonitorScriptHostFactory([](const QStringList &) { return std::make_unique<StubScript>("12 34"); });
    runSingle(sites);
    EXPECT_TRUE(m_lastResult.startsWith("Скрипт должен передать числовые данные")) << m_lastResult.toStdString();
    EXPECT_EQ(sites[0]->GetParamData(columns()[0]->ColumnID()), nullptr);
    // The second column of the second site is an ordinary one and still has no value. A bad script
    // result ends the whole scan, unlike a failing service, which costs one value and lets the run
    // go on.
    EXPECT_EQ(sites[1]->GetParamData(columns()[1]->ColumnID()), nullptr); // the run ended at site 1

    // The same sites are scanned again with a valid answer, which shows that the earlier abort
    // does not block a later run.
    qx::SetMonitorScriptHostFactory([](const QStringList &) { return std::make_unique<StubScript>("77"); });
    runSingle(sites);
    EXPECT_TRUE(m_lastResult.isEmpty());
    EXPECT_EQ(sites[1]->GetParamData(columns()[0]->ColumnID())->FNowElement->FValue, 77);
}

TEST_F(Scan, StopMidRunEndsInThePauseAndKeepsWhatWasSaved)
{
    auto sites = addSites(3);
    qx::ScanProgress progress;
    // The worker is made by hand because runSingle returns only at the end of a scan, and this
    // test has to act while the scan is running.
    auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&progress, sites, columns(), nullptr, nullptr);
    qx::ScanSettings settings;
    settings.pauseMs = 600000; // only a stop ends this wait
    worker->SetSettings(settings);
    worker->ProcessAction();
    // The title of the first column in the second progress line shows that the scan has reached
    // it. Stopping earlier could miss the pause this test is about.
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.line2.contains("Яндекс ТиЦ"); }));
    worker->Stop(false);
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    EXPECT_EQ(progress.resultText, QString("Выполнение прервано по принуждению.."));
    for (auto *site : sites)
        EXPECT_EQ(site->DataList().GetCount(), 0);
}

// Three workers share six sites. The checks go by site and by totals, since the order in which the
// workers finish is not fixed.
TEST_F(Scan, MultiThreadSixSitesThreeWorkers)
{
    auto sites = addSites(6);
    std::mutex lock;
    std::vector<qx::ScanEvent> events;
    auto run = runner(sites, 3, [&](const qx::ScanEvent &e) {
        // Several workers call this one handler, possibly at the same moment, so the shared vector
        // needs the lock.
        std::lock_guard guard(lock);
        events.push_back(e);
    });
    run->Start();
    ASSERT_TRUE(qx::test::WaitFor([&] { return run->AllDone(); }));
    EXPECT_TRUE(run->Failures().isEmpty());
    EXPECT_EQ(run->DoneCount(), 6);
    // Six sites times four columns: no site was left out and none was measured twice.
    EXPECT_EQ(events.size(), 24u);
    for (int i = 1; i <= 6; ++i) {
        expectMeasured(sites[size_t(i - 1)], i);
        EXPECT_FALSE(sites[size_t(i - 1)]->Modified());
        EXPECT_EQ(rows(sites[size_t(i - 1)]).size(), 3u);
    }
    EXPECT_EQ(m_fakes.Whois("whois.ru").questions().size(), 6u);
}

TEST_F(Scan, MultiThreadFailedSiteIsSavedAndListed)
{
    auto sites = addSites(2);
    columns()[1]->FAction = 1; // a script column after the first value
    // "x" is not a number, so each site fails at its second column, after the first one has its
    // value.
    qx::SetMonitorScriptHostFactory([](const QStringList &) { return std::make_unique<StubScript>("x"); });
    auto run = runner(sites, 1);
    run->Start();
    ASSERT_TRUE(qx::test::WaitFor([&] { return run->AllDone(); }));
    // Both sites are listed even with a single worker: here a bad script result ends its own site
    // and the queue moves on, where the single-thread scan would stop altogether.
    ASSERT_EQ(run->Failures().size(), 2);
    EXPECT_TRUE(run->Failures()[0].message.startsWith("Скрипт должен передать"));
    for (auto *site : sites) {
        EXPECT_FALSE(site->Modified()); // saved with the value measured before the failure
        EXPECT_NE(site->GetParamData(columns()[0]->ColumnID()), nullptr);
        TURLListElements again(m_folder, QString(), nullptr);
        // Loads the site from its file, so the value kept before the failure is shown to be on
        // disk and not just in memory.
        TURLListElement *copy = again.AddURL(QString(), site->SiteID(), true);
        copy->LoadData();
        EXPECT_NE(copy->GetParamData(columns()[0]->ColumnID()), nullptr);
    }
}

// The Yandex index page of a site, on a stand-in engine of the test's own.
QByteArray YandexCountPage(int count, int padding = 0)
{
    // The count stands in the title alone. The padding makes the page as long as a test needs
    // without changing the number read from it.
    return "<html><head><title>s1.ru — Яндекс: нашлось " + QByteArray::number(count) +
           " ответов</title></head><body>" + QByteArray(padding, 'x') + "</body></html>";
}

TEST_F(Scan, AnEngineCaptchaIsAskedOfTheUserAndTheValueStored)
{
    // The exchange goes in a circle: the search redirects to the captcha page until the answer is
    // accepted, the check then redirects back to the search, and this time the count page comes.
    qx::TFakeHttpService engine;
    m_store->SetEndpoint(QStringLiteral("yandex.search"), engine.url());
    // Both are atomic because the server's handlers and the dialog hook may run on threads other
    // than the test's.
    std::atomic<bool> passed{false};
    std::atomic<int> shown{0};
    // Stands in for the user: it counts how often the dialog is asked for, types 42 and returns
    // true for an answer given.
    qx::SetCaptchaDialogHook([&](const qx::CaptchaDialogRequest &, QString &answer) {
        ++shown;
        answer = QStringLiteral("42");
        return true;
    });
    engine.on("/yandsearch", [&](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
        send(passed ? qx::TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n", YandexCountPage(77))
                    : qx::TFakeHttpService::response(302, "Location: /showcaptcha?retpath=x\r\n", ""));
    });
    engine.reply("/showcaptcha", 200, "Content-Type: text/html\r\n",
                 "<form action=\"/checkcaptcha\" method=\"get\"><img src=\"/captcha/pic.png\"><input name=rep></form>");
    // The form's image has to be a picture that can be decoded, so a small PNG is encoded in
    // memory instead of sending arbitrary bytes.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    engine.reply("/captcha/pic.png", 200, "Content-Type: image/png\r\n", png);
    // The gate opens if the typed text arrives as the form's rep field. Any other answer would
    // lead back to the captcha and raise the dialog count.
    engine.on("/checkcaptcha", [&](const qx::TFakeHttpService::Request &r, const qx::TFakeHttpService::Send &send) {
        passed = r.path.contains("rep=42");
        send(qx::TFakeHttpService::response(302, "Location: /yandsearch?text=again\r\n", ""));
    });
    auto sites = addSites(1);
    TColumnListElement *index = addColumn("Индекс Яндекс", 0, 5, 0);
    qx::ScanProgress progress;
    // Just the new column is passed, so the four standard ones send no requests and the result
    // depends on this engine alone.
    auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&progress, sites, std::vector<TColumnListElement *>{index},
                                                            nullptr, nullptr);
    qx::ScanSettings settings;
    settings.pauseMs = 0;
    worker->SetSettings(settings);
    worker->ProcessAction();
    const bool ended = qx::test::WaitFor([&] { return progress.canClose; });
    // Removed before the assertion, because the hook refers to a local counter and a failed ASSERT
    // would leave the test with the hook still installed.
    qx::SetCaptchaDialogHook({});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(progress.resultText.isEmpty()) << progress.resultText.toStdString();
    // One dialog is enough: the scan repeats the search itself after the answer and does not ask
    // again.
    EXPECT_EQ(shown.load(), 1);
    ASSERT_NE(sites[0]->GetParamData(index->ColumnID()), nullptr);
    EXPECT_EQ(sites[0]->GetParamData(index->ColumnID())->FNowElement->FValue, 77);
}

TEST_F(Scan, TheTrafficLineGrowsWhileAPageIsStillArriving)
{
    qx::TFakeHttpService engine;
    m_store->SetEndpoint(QStringLiteral("yandex.search"), engine.url());
    // Long enough to be sent in two parts, with the split at 100000 bytes falling inside the
    // padding.
    const QByteArray body = YandexCountPage(5, 200000);
    std::atomic<bool> release{false};
    engine.on("/yandsearch", [&](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
        // The header announces the full length, so after the first part the client knows that more
        // is coming and keeps the request open.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n";
        if (!send(head + body.left(100000)))
            return;
        // the rest only once the test has seen the first half counted (or the client gave up)
        (void)qx::test::WaitFor([&] { return release.load(); });
        // Continues at the byte where the first part ended, so the two together match the
        // announced length.
        send(body.mid(100000));
    });
    auto sites = addSites(1);
    TColumnListElement *index = addColumn("Индекс Яндекс", 0, 5, 0);
    qx::ScanProgress progress;
    auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&progress, sites, std::vector<TColumnListElement *>{index},
                                                            nullptr, nullptr);
    qx::ScanSettings settings;
    settings.pauseMs = 0;
    worker->SetSettings(settings);
    worker->ProcessAction();
    // The text of the traffic line with a gap for the amount. Filled with zero bytes it is the
    // line shown before any data has been counted.
    const QString before = QStringLiteral("<P align=\"right\">Израсходовано трафика: <B>%1</B></P>");
    // An empty line and a zero amount both mean that nothing has been counted yet. The wait ends
    // at the first real amount, while the server still holds back the rest.
    const bool partial = qx::test::WaitFor([&] {
        return progress.traffic != before.arg(qx::BytesToText(0)) && !progress.traffic.isEmpty();
    });
    const QString midway = progress.traffic;
    // Set before the assertion, so the server's handler is let go even when the wait above failed.
    release = true;
    ASSERT_TRUE(partial);
    EXPECT_FALSE(progress.canClose);
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    EXPECT_TRUE(progress.resultText.isEmpty()) << progress.resultText.toStdString();
    EXPECT_NE(midway, progress.traffic);
    EXPECT_NE(sites[0]->GetParamData(index->ColumnID()), nullptr);
    // The counter must cover at least the whole body; it may be higher, for instance through the
    // headers.
    EXPECT_GE(worker->Traffic(), body.size());
}

TEST_F(Scan, EngineUpdateDatesAreFetchedAfterTheSitesOnlyWhenTheSettingIsOn)
{
    qx::TFakeHttpService updates;
    updates.routeBody(QStringLiteral("/quorvex/update/updates.php"), "text/xml",
                      "<updates><update name=\"google\">01.03.2024</update><update name=\"yacy\">02.03.2024</update>"
                      "<update name=\"yasearch\">09.03.2024</update><update name=\"yadir\">05.03.2024</update></updates>");
    m_store->SetEndpoint(QStringLiteral("UpdateServer"), updates.url());
    auto sites = addSites(1);
    // Off comes first because the fake's request count runs on across both passes: it must still
    // be 0 after the first and 1 after the second. The other way round, the off pass would already
    // find 1.
    for (const bool on : {false, true}) {
        // Made anew in each pass, so dates held in memory by one pass cannot be taken for the
        // result of the other.
        TEngineUpdatesList dates(m_tmp.path() + "/updlist.ini", [] { return QDate(2024, 3, 10); });
        qx::ScanProgress progress;
        auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(
            &progress, sites, std::vector<TColumnListElement *>{columns()[0]}, &dates, nullptr);
        qx::ScanSettings settings;
        settings.pauseMs = 0;
        settings.checkUpdates = on;
        worker->SetSettings(settings);
        worker->ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
        EXPECT_TRUE(progress.resultText.isEmpty()) << progress.resultText.toStdString();
        // One request brings the dates of all engines, so a single site and a single column are
        // enough to show the step.
        EXPECT_EQ(updates.requestCount(), on ? 1 : 0);
        EXPECT_EQ(dates.YS, on ? QString("09.03.2024") : QString());
        // The first line still reports the finished state once the dates have been fetched, so the
        // extra step does not overwrite the message the user ends up with.
        EXPECT_TRUE(progress.line1.contains("Выполнено")) << progress.line1.toStdString();
    }
}

} // namespace
