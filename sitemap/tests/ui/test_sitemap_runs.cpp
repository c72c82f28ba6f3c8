// The sitemap window's runs through its real widgets offscreen, against sites on loopback: starting,
// restarting and stopping crawls of the selected sites, the run commands' messages, uploads, robots.txt,
// the previous session's errors, the scan queue and closing while jobs wind down.
#include "foundation/core/AtomicFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewScaner.h"
#include "sitemap/lib/SiteMapRunModel.h"
#include "sitemap/lib/SiteMapSiteDialogModel.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/ui/AddSiteMapURLNewForm.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "settings/SettingsStore.h"
#include "web/proxy/ProxyRunCheck.h"
#include "sitemap/ui/SiteMapNewGenerateParamsForm.h"
#include "sitemap/ui/SiteMapQueueModel.h"
#include "sitemap/ui/SiteMapRowModel.h"
#include "sitemap/ui/WaitForStopedForm.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLockFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using qx::TFakeHttpService;

namespace {

// With an empty `inner` the page has no links, so a crawl that reaches it finds nothing further to
// follow.
QByteArray runPage(const QByteArray &inner)
{
    return "<html><head><title>t</title></head><body>" + inner + "</body></html>";
}

// Runs the window in the test's own process, with hooks in place of the modal dialogs and two
// loopback services as sites. The usual order is hold(), make(), open(), select() and then a
// command: make() writes the sites to disk, open() loads them, and select() needs the loaded rows.
class SitemapRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QLatin1Char('/');
        QDir().mkpath(m_root + QStringLiteral("projects/sitemap"));
        // The start page "/" is left out here and routed by make(), so that a test can put a
        // stalled one in front of it with hold().
        for (TFakeHttpService *s : {&m_a, &m_b})
            s->routeBody("/p1", "text/html", runPage(""));
    }
    void TearDown() override
    {
        // The window's hooks use the fixture's members and its jobs may talk to the services, so
        // it goes while all of them still exist.
        m_window.reset();
    }
    QString hostA() const { return QStringLiteral("127.0.0.1:%1").arg(m_a.port()); }
    QString hostB() const { return QStringLiteral("127.0.0.2:%1").arg(m_b.port()); }

    // The sites, written as the service writes them; `ftp` switches their upload on towards a port
    // where nothing listens.
    void make(const QStringList &hosts, bool ftp = false)
    {
        // The start pages: a held one (hold) was routed before and answers first.
        for (TFakeHttpService *s : {&m_a, &m_b})
            s->routeBody("/", "text/html", runPage("<a href=\"/p1\">1</a>"));
        // A project list of its own, cleared before the window exists; the window then finds the
        // sites through the files, as after a restart of the program.
        TSiteMapItemsNew projects(m_root);
        for (const QString &h : hosts) {
            TSiteMapItemNew *p = projects.AddURL(h);
            // A failed ASSERT in a helper leaves the helper but not the test that called it, so
            // later failures in the same test may only be consequences of this one.
            ASSERT_NE(p, nullptr);
            p->FTPInfo.UseFTP = ftp;
            p->FTPInfo.Host = QStringLiteral("127.0.0.1");
            p->FTPInfo.Port = QStringLiteral("1");
            p->FTPInfo.Tls = 0;
            p->Modified = true;
            ASSERT_TRUE(p->SaveData());
            ASSERT_TRUE(p->SaveParams());
        }
        projects.Clear();
    }
    // Creates the window with every dialog answered by code, then waits until the stored sites are
    // loaded. m_answer, m_files and the m_on... callbacks are read when a hook is called and may
    // change during a test; m_realGenerationDialog and m_generationHooks are read here and must be
    // set before.
    void open()
    {
        TSiteMapFormNew::THooks hooks;
        // Records every text in order. A question gets the test's m_answer, a plain message counts
        // as confirmed.
        hooks.message = [this](const QString &text, bool question) {
            m_messages << text;
            return question ? m_answer : true;
        };
        // Stands in for running a dialog modally. Viewers have their title and text recorded, the
        // site and generation dialogs go to the test's callback if one is set, and any other case
        // returns 0, which is QDialog::Rejected.
        hooks.execDialog = [this](QDialog *dialog) {
            if (auto *viewer = qobject_cast<THtmlTextViewForm *>(dialog))
                m_viewers << qMakePair(viewer->windowTitle(), viewer->Lines().join(QLatin1Char('\n')));
            if (auto *site = qobject_cast<TAddSiteMapURLNewForm *>(dialog); site && m_onSiteDialog)
                return m_onSiteDialog(site);
            if (auto *g = qobject_cast<TSiteMapNewGenerateParamsForm *>(dialog); g && m_onGenerationDialog)
                return m_onGenerationDialog(g);
            return 0;
        };
        // No entry is picked from a popup menu, which would otherwise wait for a user.
        hooks.popup = [](QMenu *, const QPoint &) -> QAction * { return nullptr; };
        hooks.siteDialog.message = [this](const QString &text) { m_messages << text; };
        // m_files is empty unless a test fills it, and an empty list stands for a cancelled file
        // choice; the recorded title shows that the question was put.
        hooks.chooseFiles = [this](const QString &title, const QString &) {
            m_fileTitles << title;
            return m_files;
        };
        // By default the generation dialog is replaced by a counter that answers "cancelled".
        // Leaving this hook unset lets the real dialog come up through execDialog.
        if (!m_realGenerationDialog)
            hooks.generationDialog = [this](TSiteMapItemNew *, TSiteMapGenerateFileObj::DialogChoice &) {
                ++m_generationDialogs;
                return false;
            };
        hooks.generationDialogHooks = m_generationHooks;
        hooks.waitShown = [this](TWaitForStopedForm *form) {
            if (m_onWait)
                m_onWait(form);
        };
        m_window = std::make_unique<TSiteMapFormNew>(nullptr, hooks, m_root);
        m_window->resize(900, 700);
        m_window->show();
        // The loader fills the site list after the window is shown. Before it ends site() might
        // not find a row, and the tests dereference its result without a check.
        ASSERT_TRUE(qx::test::WaitFor([this] { return !m_window->LoaderRunning(); }));
        // One scan thread keeps the requests of a crawl in order, and the one-minute timeout
        // leaves a held start page pending long enough for a test to stop the crawl itself.
        m_window->Projects()->Options.MaxScanThreads = 1;
        m_window->Projects()->Options.TimeoutMs = 60000;
        QApplication::processEvents();
    }
    // Looks the site up by its exact URL, port included, and gives nullptr for a host that has no
    // row.
    TSiteMapItemNew *site(const QString &host) const
    {
        for (int r = 0; r < m_window->Rows()->rowCount(); ++r)
            if (m_window->Rows()->Site(r)->URL == host)
                return m_window->Rows()->Site(r);
        return nullptr;
    }
    // Selects the hosts' rows in the order given: the first replaces any selection, the others add
    // to it, and the last one becomes the current row.
    void select(const QStringList &hosts)
    {
        QItemSelectionModel *sel = m_window->uList->selectionModel();
        sel->clear();
        for (int i = 0; i < hosts.size(); ++i) {
            const QModelIndex index = m_window->Rows()->index(m_window->Rows()->RowOf(site(hosts[i])));
            sel->setCurrentIndex(index, i == 0 ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
        }
        // Brings the actions and buttons in line with the new selection, since a disabled action
        // ignores trigger() and a disabled button ignores click().
        m_window->UpdateButtonState();
    }
    // Needs both signs of rest: no site reports a job and the shared count of running jobs is down
    // to zero. A test that sets Busy by hand has to clear it before waiting for this.
    bool idle() const
    {
        for (int r = 0; r < m_window->Rows()->rowCount(); ++r)
            if (m_window->Rows()->Site(r)->FInProcess())
                return false;
        return m_window->Projects()->RunningCount.load() <= 0;
    }
    void waitIdle() { ASSERT_TRUE(qx::test::WaitFor([this] { return idle(); }, std::chrono::minutes(5))); }
    // What a failed wait saw: each site's job state and status, the count of running jobs, the requests.
    std::string state() const
    {
        QString text = QStringLiteral("running jobs %1").arg(m_window->Projects()->RunningCount.load());
        for (int r = 0; r < m_window->Rows()->rowCount(); ++r) {
            const TSiteMapItemNew *s = m_window->Rows()->Site(r);
            text += QStringLiteral("; %1 %2 \"%3\"").arg(s->URL, s->FInProcess() ? QStringLiteral("busy") : QStringLiteral("idle"), s->StatusText());
        }
        for (const TFakeHttpService *s : {&m_a, &m_b}) {
            text += QStringLiteral("; asked");
            for (const auto &q : s->requests())
                text += QLatin1Char(' ') + QString::fromLatin1(q.path);
        }
        return text.toStdString();
    }
    // Counts requests whose path matches exactly. One for "/p1" means that the crawl has read the
    // start page and followed its link.
    int asked(const TFakeHttpService &s, const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // A held start page: the crawl runs until it is stopped. Called before make(), which routes the
    // answering start pages: the service answers with the first route that matches.
    static void hold(TFakeHttpService &s)
    {
        // The service takes the request and then stalls, so the crawl stays busy until something
        // stops it.
        TFakeHttpService::Route held;
        held.target = "/";
        held.stall = true;
        s.addRoute(held);
    }
    // Drops `data` on a view's viewport at a row's centre (-1: below the rows).
    static void drop(QAbstractItemView *view, const QString &mime, int row)
    {
        // The payload is the same "1" for every drop. What gets moved depends on the rows selected
        // beforehand, and the MIME type tells whether they come from the site list or from the
        // queue.
        QMimeData data;
        data.setData(mime, "1");
        // For -1 the point lies three pixels above the viewport's bottom edge, which is below the
        // rows as long as they do not fill the view.
        const QPoint at = row >= 0 ? view->visualRect(view->model()->index(row, 0)).center()
                                   : QPoint(5, view->viewport()->height() - 3);
        // The enter event goes before the drop, as in a real drag, so the view can take up the
        // drag first. Both are sent straight to the viewport and need no pointer or window system.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropped);
    }
    // The queued sites' URLs from top to bottom, for comparing the whole order at once.
    QStringList queue() const
    {
        QStringList out;
        for (int r = 0; r < m_window->Queue()->rowCount(); ++r)
            out << m_window->Queue()->Site(r)->URL;
        return out;
    }

    QTemporaryDir m_dir;
    QString m_root;
    TFakeHttpService m_a;
    // A second loopback address makes the two sites differ in their host and not just in their
    // port.
    TFakeHttpService m_b{"127.0.0.2"};
    QStringList m_messages;
    QList<QPair<QString, QString>> m_viewers;
    QStringList m_fileTitles;
    QStringList m_files;
    int m_generationDialogs = 0;
    bool m_answer = true;
    std::function<void(TWaitForStopedForm *)> m_onWait;
    // Answers the site dialog: what it does to the dialog, then the dialog's result.
    std::function<int(TAddSiteMapURLNewForm *)> m_onSiteDialog;
    // The real generation dialog instead of the counting stand-in, with its answers.
    bool m_realGenerationDialog = false;
    TSiteMapNewGenerateParamsForm::THooks m_generationHooks;
    std::function<int(TSiteMapNewGenerateParamsForm *)> m_onGenerationDialog;
    // Declared last and therefore destroyed first, ahead of the members that its hooks refer to.
    std::unique_ptr<TSiteMapFormNew> m_window;
};

// --- starting and stopping -------------------------------------------------------------------------

TEST_F(SitemapRuns, StartReachesTheIdleSiteOnlyAndBothBusyGiveTheMessage)
{
    make({hostA(), hostB()});
    open();
    select({hostA(), hostB()});
    site(hostB())->Generator.Busy = true; // a job of its own
    m_window->Action("Action_start_scan")->trigger();
    // One site that can start is enough for the command to stay silent; the busy one is passed
    // over without a message.
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked(m_a, "/p1") == 1; }));
    EXPECT_EQ(m_b.requestCount(), 0);
    // waitIdle() would not do here: the Busy flag set by hand on the second site is still on, and
    // idle() looks at every row.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !site(hostA())->FInProcess() && m_window->Projects()->RunningCount == 0; }));
    site(hostB())->Generator.Busy = false;

    site(hostA())->Generator.Busy = true;
    site(hostB())->Generator.Busy = true;
    m_window->Action_start_scanExecute(0);
    // The flags are cleared before the ASSERT below, which would leave the test at once and take
    // the window down with sites that still look busy.
    site(hostA())->Generator.Busy = false;
    site(hostB())->Generator.Busy = false;
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], qx::str::smw_sites_busy.Text());
    EXPECT_EQ(m_b.requestCount(), 0);
}

// Another crawl of the site (a console crawl, another copy of the program on the same data folder)
// holds its lock: the window's start crawls nothing and says why, naming the site.
TEST_F(SitemapRuns, ASiteAnotherCrawlHoldsIsNotCrawledAndTheMessageNamesIt)
{
    make({hostA()});
    open();
    select({hostA()});
    // A separate QLockFile object on the same path plays the other crawl, because a second lock on
    // a file is refused even within one process. The name has to be the one the crawl uses: the
    // database file's name plus ".crawl.lock".
    QLockFile other(site(hostA())->GetDbFileName() + QStringLiteral(".crawl.lock"));
    ASSERT_TRUE(other.tryLock(0));
    m_window->Action("Action_start_scan")->trigger();
    ASSERT_EQ(m_messages, QStringList{qx::SmFormat(qx::str::sm_scan_site_busy, {hostA()})});
    EXPECT_FALSE(site(hostA())->FInProcess());
    EXPECT_EQ(m_a.requestCount(), 0);
    // The same command now goes through, so the refusal left nothing behind that blocks the site.
    other.unlock();
    m_window->Action("Action_start_scan")->trigger();
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked(m_a, "/p1") == 1; }));
    waitIdle();
    // Still the one message from the refused start; the successful one adds none.
    EXPECT_EQ(m_messages.size(), 1);
}

// "Use the proxy server list" on while the service's list has no ticked proxy server: a scan asks
// first; cancel starts nothing, OK scans without a proxy.
TEST_F(SitemapRuns, AScanToldToUseAnEmptyProxyListAsksFirst)
{
    make({hostA()});
    qx::TSettingsStore store(m_root + QStringLiteral("dataparam.ini"));
    // The store is installed for the whole process and has to be in place, with the setting on,
    // before the window and its scans ask for it.
    qx::TSettingsStore::SetInstance(&store);
    store.SetBool(QStringLiteral("SMServNewLib"), QStringLiteral("SM7"), true);
    open();
    select({hostA()});
    m_answer = false;
    // First round with the question answered by cancel: the question appears, but no job starts
    // and no request goes out.
    m_window->Action("Action_start_scan")->trigger();
    ASSERT_EQ(m_messages, QStringList{qx::NoProxiesQuestion()});
    EXPECT_FALSE(site(hostA())->FInProcess());
    EXPECT_EQ(m_a.requestCount(), 0);
    m_answer = true;
    m_window->Action("Action_start_scan")->trigger();
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked(m_a, "/p1") == 1; }));
    waitIdle();
    // The store is a local and is gone before TearDown() runs, so the window is closed here while
    // the store still exists, and the store is then taken out of its global place.
    m_window.reset();
    qx::TSettingsStore::SetInstance(nullptr);
}

TEST_F(SitemapRuns, RestartAsksFirstAndCancelStartsNothing)
{
    make({hostA()});
    open();
    select({hostA()});
    m_answer = false;
    // The number selects the command's variant: 1 restarts and asks first, whereas the start with
    // 0 begins without a question.
    m_window->RunCommand(QStringLiteral("Action_start_scanExecute"), 1);
    ASSERT_EQ(m_messages, QStringList({qx::str::smw_ask_restart.Text()}));
    EXPECT_FALSE(site(hostA())->FInProcess());
    EXPECT_EQ(m_a.requestCount(), 0);

    m_answer = true;
    // The same command with the question confirmed, to show that the answer alone made the
    // difference.
    m_window->RunCommand(QStringLiteral("Action_start_scanExecute"), 1);
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked(m_a, "/p1") == 1; }));
    waitIdle();
}

TEST_F(SitemapRuns, GenerationIntoAFileWantsOneRowAndItsDialog)
{
    make({hostA(), hostB()});
    open();
    select({hostA(), hostB()});
    // With two sites selected the command stops before the dialog, since one chosen file can serve
    // one site.
    m_window->RunCommand(QStringLiteral("Action_run_createSM_fileExecute"), 3);
    EXPECT_EQ(m_generationDialogs, 0);
    EXPECT_TRUE(idle());
    select({hostA()});
    m_window->RunCommand(QStringLiteral("Action_run_createSM_fileExecute"), 3);
    EXPECT_EQ(m_generationDialogs, 1); // cancelled: nothing runs
    EXPECT_TRUE(idle());
    // Not even a finished run is left on the site, which idle() alone could not tell from a run
    // that ended quickly.
    EXPECT_EQ(site(hostA())->Generator.CurrentRun(), nullptr);
}

TEST_F(SitemapRuns, PanelStopEndsTheSitesCrawlAndResetsTheCompletionAction)
{
    // Must come before make(): the first matching route answers, so a stalled page added later
    // would not be reached.
    hold(m_a);
    make({hostA()});
    open();
    select({hostA()});
    // A completion action other than 0, so that the reset by the stop button can be seen.
    m_window->Projects()->SetFCompliteAction(5);
    QToolButton *start = m_window->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    QToolButton *stop = m_window->findChild<QToolButton *>(QStringLiteral("SpeedButton2"));
    ASSERT_TRUE(start && stop);
    ASSERT_TRUE(start->isEnabled());
    start->click();
    // The request shows that the crawl has reached the held page, and FInProcess() that it is
    // still running there, so the stop really meets a live job.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_a.requestCount() >= 1 && site(hostA())->FInProcess(); })) << state();
    // The buttons follow the state at the last update; stop becomes usable once the running crawl
    // has been taken into account.
    m_window->UpdateButtonState();
    ASSERT_TRUE(stop->isEnabled());
    stop->click();
    // Read straight after the click, without waiting for the crawl to end: the reset belongs to
    // the stop command itself.
    EXPECT_EQ(m_window->Projects()->CompliteAction.load(), 0);
    // Without this flag the loop would pass silently if the panel had no line with that caption.
    bool found = false;
    for (const auto &[caption, value] : m_window->PanelTexts())
        if (caption == qx::str::smw_on_finish.Text()) {
            found = true;
            EXPECT_EQ(value, GetCompliteActionDescription(0));
        }
    EXPECT_TRUE(found);
    waitIdle();
}

TEST_F(SitemapRuns, MenuStopEndsEverySelectedSitesJobs)
{
    hold(m_a);
    hold(m_b);
    make({hostA(), hostB()});
    open();
    select({hostA(), hostB()});
    m_window->Action("Action_start_scan")->trigger();
    // Both jobs have to be running before the stop, or the command would be tried on one site
    // only.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_window->Projects()->RunningCount.load() == 2; })) << state();
    m_window->Projects()->SetFCompliteAction(9);
    m_window->RunCommand(QStringLiteral("Action_stop_all_action_sel_urlsExecute"), 0);
    EXPECT_EQ(m_window->Projects()->CompliteAction.load(), 0);
    waitIdle();
    EXPECT_EQ(asked(m_a, "/p1") + asked(m_b, "/p1"), 0); // both crawls were held at their start pages
}

// --- uploads ---------------------------------------------------------------------------------------

TEST_F(SitemapRuns, UploadMessagesNameTheirCounts)
{
    make({hostA(), hostB()});
    open();
    select({hostA(), hostB()});
    // make() left FTP off for both sites, so nothing is uploaded and the message counts 2.
    m_window->Action_upload_filesExecute(0);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], qx::SmFormat(qx::str::smw_no_ftp_sites, {QStringLiteral("2")}));

    m_messages.clear();
    site(hostA())->Generator.Busy = true;
    site(hostB())->Generator.Busy = true;
    // Neither site has FTP here either, yet the busy message is the only one: running jobs are
    // checked before the upload settings.
    m_window->Action_upload_filesExecute(0);
    site(hostA())->Generator.Busy = false;
    site(hostB())->Generator.Busy = false;
    EXPECT_EQ(m_messages, QStringList({qx::str::smw_sites_busy.Text()}));

    // Mixed: the site with FTP is uploaded to, the other one is named by the message.
    m_messages.clear();
    // Changed in memory only. The upload goes to port 1 of the loopback address, where make()
    // pointed it, so it starts, fails quickly and lets waitIdle() return.
    site(hostA())->FTPInfo.UseFTP = true;
    m_window->Action_upload_filesExecute(0);
    EXPECT_NE(site(hostA())->FTPInfo.CurrentUpload(), nullptr);
    EXPECT_EQ(site(hostB())->FTPInfo.CurrentUpload(), nullptr);
    EXPECT_EQ(m_messages, QStringList({qx::SmFormat(qx::str::smw_no_ftp_sites, {QStringLiteral("1")})}));
    waitIdle();
}

TEST_F(SitemapRuns, UploadOfChosenFilesAsksForThemAndCancelStartsNothing)
{
    make({hostA()}, true);
    open();
    select({hostA()});
    // Variant 1 asks for files first. m_files is empty, which means cancelled, so the site's
    // upload settings are on and still no upload is created.
    m_window->RunCommand(QStringLiteral("Action_upload_filesExecute"), 1);
    EXPECT_EQ(m_fileTitles, QStringList({qx::str::smw_upload_files_title.Text()}));
    EXPECT_EQ(site(hostA())->FTPInfo.CurrentUpload(), nullptr);
    EXPECT_TRUE(m_messages.isEmpty());
}

// --- robots.txt and errors -------------------------------------------------------------------------

TEST_F(SitemapRuns, RobotsTxtIsShownOrTheClientsErrorTold)
{
    const QByteArray robots = "User-agent: *\nDisallow: /private/\nSitemap: http://x.test/sitemap.xml\n";
    m_a.routeBody("/robots.txt", "text/plain", robots);
    // The second site is port 1 of the loopback address, where nothing listens; it is there to
    // bring about a client error.
    make({hostA(), QStringLiteral("127.0.0.1:1")});
    open();
    select({hostA()});
    m_window->Action("Action_get_robotsfile")->trigger();
    ASSERT_EQ(m_viewers.size(), 1);
    const QString address = QStringLiteral("http://") + hostA() + QStringLiteral("/robots.txt");
    EXPECT_EQ(m_viewers[0].first, qx::SmFormat(qx::str::smw_view_file, {address}));
    // Both sides are trimmed because the viewer's lines are joined with line feeds and need not
    // end in one as the served text does.
    EXPECT_EQ(m_viewers[0].second.trimmed(), QString::fromUtf8(robots).trimmed());
    EXPECT_EQ(asked(m_a, "/favicon.ico"), 0);
    EXPECT_TRUE(m_messages.isEmpty());

    select({QStringLiteral("127.0.0.1:1")});
    m_window->RunCommand(QStringLiteral("Action_get_robotsfileExecute"), 0);
    // The count stays at the first site's viewer: a failed request brings a message and no empty
    // window.
    EXPECT_EQ(m_viewers.size(), 1);
    ASSERT_EQ(m_messages.size(), 1);
    // The wording comes from the client and the system and can differ, so the test asks only that
    // there is some text.
    EXPECT_FALSE(m_messages[0].isEmpty());
}

TEST_F(SitemapRuns, SiteErrorsAreShownUpToTheFirstEmptyOne)
{
    make({hostA()});
    open();
    select({hostA()});
    site(hostA())->AddCriticalError(QStringLiteral("first"));
    site(hostA())->AddCriticalError(QStringLiteral("second"));
    // The empty entry ends the list: "after" was added behind it and must not show up in the
    // viewer.
    site(hostA())->AddCriticalError(QString());
    site(hostA())->AddCriticalError(QStringLiteral("after"));
    m_window->UpdateButtonState(); // as the menu does when it opens
    m_window->Action("criticalerrorslist")->trigger();
    ASSERT_EQ(m_viewers.size(), 1);
    EXPECT_EQ(m_viewers[0].first, qx::SmFormat(qx::str::smw_site_errors, {hostA()}));
    EXPECT_EQ(m_viewers[0].second, QStringLiteral("first\nsecond"));
}

TEST_F(SitemapRuns, PreviousSessionsErrorsAreOfferedOnceAfterTheLoader)
{
    make({hostA()});
    // Written before open(), as a session that ended earlier would have left it; the window looks
    // for it once its loader is done.
    QFile log(m_root + QStringLiteral("projects/sitemap/session_log.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("a.test: [Сканирование] one\r\nb.test: two\r\n");
    log.close();
    open();
    // The offer comes from a timer after the loading, so it may not be there yet when open()
    // returns. m_answer is true by default, and so the viewer follows the question.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !m_viewers.isEmpty(); }));
    EXPECT_EQ(m_messages, QStringList({qx::str::smw_ask_previous_errors.Text()}));
    EXPECT_EQ(m_viewers[0].first, qx::str::smw_previous_errors.Text());
    // The file's CRLF line ends and its final empty line are gone from the viewer's lines.
    EXPECT_EQ(m_viewers[0].second, QStringLiteral("a.test: [Сканирование] one\nb.test: two"));
    EXPECT_FALSE(m_window->LogScanerListener.isActive());
    // Calls the timer's handler once more by hand: even then the question is not repeated.
    m_window->LogScanerListenerTimer();
    EXPECT_EQ(m_messages.size(), 1);
}

TEST_F(SitemapRuns, WithoutAnErrorLogNothingIsAsked)
{
    make({hostA()});
    open();
    // Waits until the timer has done its check. Looking at the messages right after open() would
    // pass even if the question were still to come.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !m_window->LogScanerListener.isActive(); }));
    EXPECT_TRUE(m_messages.isEmpty());
}

// --- the scan queue --------------------------------------------------------------------------------

TEST_F(SitemapRuns, QueueTakesDroppedSitesOnceMovesAndGivesThemBack)
{
    make({hostA(), hostB(), QStringLiteral("127.0.0.3:7")});
    open();
    // The action is a switch: this first use shows the queue panel, the second one near the end
    // hides it.
    m_window->Action("Action_wait_list_panel")->trigger();
    ASSERT_TRUE(m_window->QueueShown());
    ASSERT_TRUE(m_window->wList->isVisible());
    QAbstractItemView *q = m_window->wList;

    // Selected as B, A on purpose, so the expected A, B cannot come from the order of selection.
    select({hostB(), hostA()});
    drop(q, TSiteMapQueueModel::kSiteRowsMime, -1);
    EXPECT_EQ(queue(), QStringList({hostA(), hostB()})); // in display order
    // Dropped again: no second entry, the existing one selected.
    select({hostB()});
    drop(q, TSiteMapQueueModel::kSiteRowsMime, -1);
    EXPECT_EQ(queue(), QStringList({hostA(), hostB()}));
    EXPECT_EQ(q->selectionModel()->selectedRows().size(), 1);
    // Row 1 is hostB, the entry that was already queued.
    EXPECT_EQ(q->currentIndex().row(), 1);
    // Before the entry under the pointer.
    select({QStringLiteral("127.0.0.3:7")});
    drop(q, TSiteMapQueueModel::kSiteRowsMime, 0);
    EXPECT_EQ(queue(), QStringList({QStringLiteral("127.0.0.3:7"), hostA(), hostB()}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m_window->Queue()->data(m_window->Queue()->index(r), Qt::CheckStateRole).toInt(), Qt::Checked);

    // Inside the queue: the selected entry to the end; on itself it stays.
    q->selectionModel()->setCurrentIndex(m_window->Queue()->index(0), QItemSelectionModel::ClearAndSelect);
    drop(q, TSiteMapQueueModel::kQueueMime, -1);
    EXPECT_EQ(queue(), QStringList({hostA(), hostB(), QStringLiteral("127.0.0.3:7")}));
    q->selectionModel()->setCurrentIndex(m_window->Queue()->index(1), QItemSelectionModel::ClearAndSelect);
    drop(q, TSiteMapQueueModel::kQueueMime, 1);
    EXPECT_EQ(queue(), QStringList({hostA(), hostB(), QStringLiteral("127.0.0.3:7")}));

    // Rows dragged inside the site list are refused; queue entries dropped there leave the queue.
    drop(m_window->uList, TSiteMapQueueModel::kSiteRowsMime, 0);
    // The refused drop leaves the site list as it was, with neither a lost nor a doubled row.
    EXPECT_EQ(m_window->Rows()->rowCount(), 3);
    q->selectionModel()->setCurrentIndex(m_window->Queue()->index(0), QItemSelectionModel::ClearAndSelect);
    // Entry 0 is hostA; dropping it on the site list takes it out of the queue while its site
    // stays in the list.
    drop(m_window->uList, TSiteMapQueueModel::kQueueMime, 0);
    EXPECT_EQ(queue(), QStringList({hostB(), QStringLiteral("127.0.0.3:7")}));

    // Header clicks sort by URL and turn the order round.
    m_window->wList->header()->sectionClicked(0);
    EXPECT_EQ(queue(), QStringList({hostB(), QStringLiteral("127.0.0.3:7")}));
    m_window->wList->header()->sectionClicked(0);
    EXPECT_EQ(queue(), QStringList({QStringLiteral("127.0.0.3:7"), hostB()}));

    // Deleting a site drops its entry; the chain sees the queue and its visibility.
    select({hostB()});
    // The deletion asks for confirmation, which the default m_answer gives.
    m_window->deleteurlExecute();
    EXPECT_EQ(queue(), QStringList({QStringLiteral("127.0.0.3:7")}));
    // The project list reaches the queue through this pointer, and so learns which site comes next
    // and whether the panel is shown.
    ASSERT_EQ(m_window->Projects()->Window, m_window->Queue());
    EXPECT_TRUE(m_window->Projects()->Window->QueueShown());
    m_window->Action("Action_wait_list_panel")->trigger();
    EXPECT_FALSE(m_window->Projects()->Window->QueueShown());
    TMemIniFile pow(m_root + QStringLiteral("projects/sitemap/pow.ini"));
    // The fallback is true, so a missing key would fail the check; false has to have been written
    // when the panel was hidden.
    EXPECT_FALSE(pow.ReadBool(QStringLiteral("hts"), QStringLiteral("ControlWaitListPanelV"), true));
}

TEST_F(SitemapRuns, QueuedSitesRunInTurnAfterACrawl)
{
    make({hostA(), hostB()});
    open();
    m_window->Action("Action_wait_list_panel")->trigger();
    select({hostA(), hostB()});
    drop(m_window->wList, TSiteMapQueueModel::kSiteRowsMime, -1);
    ASSERT_EQ(queue(), QStringList({hostA(), hostB()}));
    // The queue's own start on its first entry; the chain goes on with the second.
    m_window->wList->selectionModel()->setCurrentIndex(m_window->Queue()->index(0), QItemSelectionModel::ClearAndSelect);
    // The key press below is sent to the queue view, which is given the focus first as it would
    // have under a user's hands.
    m_window->wList->setFocus();
    // Ctrl+Enter in the queue starts the current entry.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(m_window->wList, &press);
    // Waiting for the second site alone is enough: it was not started by hand, so its "/p1" is
    // asked for only if the chain went on after the first.
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked(m_b, "/p1") == 1; }, std::chrono::minutes(5)));
    // Exactly one request: the first site was crawled to its link and was not started again by the
    // chain.
    EXPECT_EQ(asked(m_a, "/p1"), 1);
    waitIdle();
}

// --- closing ---------------------------------------------------------------------------------------

TEST_F(SitemapRuns, ClosingWithoutJobsClosesAtOnce)
{
    make({hostA()});
    open();
    bool waited = false;
    m_onWait = [&](TWaitForStopedForm *) { waited = true; };
    // close() returns true when the window accepted it, and with no job running the wait window is
    // skipped.
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(waited);
}

TEST_F(SitemapRuns, ClosingStopsRunningCrawls)
{
    hold(m_a);
    hold(m_b);
    make({hostA(), hostB()});
    open();
    select({hostA(), hostB()});
    m_window->Action("Action_start_scan")->trigger();
    // Both crawls sit at their held pages, so they cannot end by themselves while the window
    // closes.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_a.requestCount() >= 1 && m_b.requestCount() >= 1; }));
    m_window->Projects()->SetFCompliteAction(5);
    EXPECT_TRUE(m_window->close());
    // No waiting here: close() must not return before the jobs have stopped. The window object
    // lives on until TearDown(), so its list can still be asked.
    EXPECT_TRUE(idle());
    EXPECT_EQ(m_window->Projects()->CompliteAction.load(), 0);
}

TEST_F(SitemapRuns, ClosingWaitsInTheWaitWindowForJobsThatEndLate)
{
    make({hostA(), hostB()});
    open();
    // Two jobs that end only when released, one by one, once the wait window is up.
    TSiteMapItemsNew *list = m_window->Projects();
    site(hostA())->Generator.Busy = true;
    site(hostB())->Generator.Busy = true;
    // The flags and the count are set together, as real jobs would leave them, and the release
    // below lowers both together too. A count out of step would keep the close waiting.
    list->RunningCount = 2;
    QStringList texts;
    bool refused = false, beeped = true;
    m_onWait = [&](TWaitForStopedForm *form) {
        // A child of the form, so the timer ends with it. It has to be a timer because close()
        // does not return until the wait window is done, and the test can act only from inside
        // that wait.
        auto *tick = new QTimer(form);
        // `form` is captured by value, since the hook's parameter is gone by the time the timer
        // fires; the test's locals outlive the close and are taken by reference.
        QObject::connect(tick, &QTimer::timeout, form, [&, form] {
            // Collects each text once, before a job is released in the same tick, so that no count
            // is missed between two ticks.
            if (!texts.contains(form->Label1->text()) && !form->Label1->text().isEmpty())
                texts << form->Label1->text();
            if (texts.isEmpty())
                return;
            // Done once while jobs are still running: neither close() nor Alt+F4 may get rid of
            // the form. The key must also come back accepted, which means the form has consumed
            // it.
            if (!refused) {
                refused = !form->close() && form->isVisible();
                QKeyEvent alt(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
                QApplication::sendEvent(form, &alt);
                beeped = alt.isAccepted() && form->isVisible();
            }
            // Releases one job per new text. With "2 of 2" collected the size is 1 and A is freed,
            // the count falling to 1; "1 of 2" makes the size 2 and frees B, the count falling to
            // 0; the text for 0 is then the last one.
            for (TSiteMapItemNew *s : {site(hostA()), site(hostB())})
                if (s->Generator.Busy && texts.size() == (s == site(hostA()) ? 1 : 2)) {
                    s->Generator.Busy = false;
                    --list->RunningCount;
                }
        });
        tick->start(50);
    };
    EXPECT_TRUE(m_window->close());
    EXPECT_TRUE(refused);
    EXPECT_TRUE(beeped);
    EXPECT_EQ(texts, QStringList({qx::SmFormat(qx::str::smw_wait_stop, {QStringLiteral("2"), QStringLiteral("2")}),
                                  qx::SmFormat(qx::str::smw_wait_stop, {QStringLiteral("1"), QStringLiteral("2")}),
                                  qx::SmFormat(qx::str::smw_wait_stop, {QStringLiteral("0"), QStringLiteral("2")})}));
    EXPECT_EQ(list->RunningCount.load(), 0);
}

// --- the site dialog --------------------------------------------------------------------------------

// Types into the dialog and presses OK as the user does; the dialog's result.
int pressOk(TAddSiteMapURLNewForm *d)
{
    d->UpdateButtonState();
    // -1 tells a disabled OK button from a refusal, which leaves the result at 0; an accepted
    // dialog gives 1.
    if (!d->Button2->isEnabled())
        return -1;
    d->Button2->click();
    return d->result();
}

TEST_F(SitemapRuns, SitesAreAddedThroughTheDialogAndRefusedWithItsMessages)
{
    m_a.routeBody("/favicon.ico", "image/x-icon", QByteArray("ICON"));
    make({hostB()});
    open();
    // One entry for each time the dialog opens: an address cut down to its host, the same host
    // again, a name that is refused and a port where nothing answers.
    QStringList typed = {QStringLiteral("HTTP://") + hostA() + QStringLiteral("/some/page"), hostA().toUpper(),
                         QStringLiteral("http://localhost/"), QStringLiteral("127.0.0.1:1")};
    QList<int> results;
    m_onSiteDialog = [&](TAddSiteMapURLNewForm *d) {
        EXPECT_TRUE(d->Edit1->isEnabled());
        // A new site's upload needs TLS; plain FTP is there to choose, saying what it costs.
        EXPECT_EQ(d->FtpTls->currentIndex(), 2);
        EXPECT_EQ(d->FtpTls->itemText(0), QStringLiteral("Без шифрования (пароль передаётся открытым текстом)"));
        d->Edit1->setText(typed.takeFirst());
        results << pressOk(d);
        return d->result();
    };
    m_window->RunCommand(QStringLiteral("AddBClick"), 0);
    // Checked before the refusals so that a failure of the plain case is not mixed up with theirs.
    ASSERT_EQ(results, QList<int>({QDialog::Accepted}));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(site(hostA()), nullptr);
    TMemIniFile ini(m_root + QStringLiteral("projects/sitemap/mUlList.ini"));
    // The stored URL is the bare host, without the scheme in capitals and without "/some/page".
    EXPECT_EQ(ini.ReadString(site(hostA())->Id(), QStringLiteral("URL"), QString()), hostA());
    EXPECT_EQ(ini.ReadString(site(hostA())->Id(), QStringLiteral("FtpTls"), QString()), QStringLiteral("2"));
    // "Working links only" as a site the console adds has it.
    EXPECT_TRUE(site(hostA())->Params.UseOnlyWorkLinks);
    // Compared with freshly constructed parameters as well, so the dialog's default and the type's
    // default cannot drift apart unnoticed.
    EXPECT_EQ(site(hostA())->Params.UseOnlyWorkLinks, TSiteMapItemNewParams().UseOnlyWorkLinks);
    EXPECT_EQ(ini.ReadString(site(hostA())->Id(), QStringLiteral("UseOnlyWorkLinks"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(m_root + QStringLiteral("projects/sitemap/mUl/") + site(hostA())->Id() + QStringLiteral(".bin")));

    // Each refusal leaves the dialog open with its message; nothing is added.
    for (int i = 0; i < 3; ++i)
        m_window->RunCommand(QStringLiteral("AddBClick"), 0);
    // The first result, the accepted one, is skipped; the three zeros show that OK was enabled
    // each time and the dialog still did not close.
    EXPECT_EQ(results.mid(1), QList<int>({0, 0, 0}));
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_EQ(m_messages[0], qx::SmFormat(qx::str::sms_duplicate, {hostA()}));
    EXPECT_EQ(m_messages[1], qx::str::sms_only_host.Text());
    // Formatted with an empty cause, this is the fixed beginning of the message; the cause that
    // follows depends on the system.
    EXPECT_TRUE(m_messages[2].startsWith(qx::SmFormat(qx::str::sms_request_failed, {QStringLiteral("127.0.0.1:1"), QString()})));
    // hostB from make() and the one accepted site.
    EXPECT_EQ(m_window->Rows()->rowCount(), 2);
}

TEST_F(SitemapRuns, ChangingASiteKeepsItsHostAndMendsEmptiedNamesAndLowPriorities)
{
    make({hostA()});
    open();
    select({hostA()});
    // Set in memory only, so the dialog has to take it from the site, and the value read back from
    // the ini file at the end was written by the dialog's OK.
    site(hostA())->FTPInfo.Tls = 1; // stored before: TLS when the server offers it
    m_onSiteDialog = [&](TAddSiteMapURLNewForm *d) {
        EXPECT_EQ(d->windowTitle(), qx::SmFormat(qx::str::sms_change_caption, {hostA()}));
        EXPECT_EQ(d->FtpTls->currentIndex(), 1);
        EXPECT_FALSE(d->Edit1->isEnabled());
        EXPECT_FALSE(d->ComboBox1->isEnabled());
        d->ComboBox3->setCurrentIndex(1); // "0.1": nothing lower to go to
        // Ticked although priority 0.1 leaves no room below it. UpdateButtonState() then disables
        // the box, and the saved site must have lowering off in spite of the tick.
        d->CheckBox2->setChecked(true);
        d->UpdateButtonState();
        EXPECT_FALSE(d->CheckBox2->isEnabled());
        EXPECT_FALSE(d->ComboBox4->isEnabled());
        d->FtpUse->setChecked(true);
        // The blanks around the name have to be cut off; further down the stored host is
        // "ftp.test".
        d->FtpHost->setText(QStringLiteral(" ftp.test "));
        // The two emptied names must not be stored empty; they come back as "sitemap" and
        // "sitemap-index".
        d->FtpFileName->clear();
        d->FtpIndexName->clear();
        // The first box is "working links only", as the check of UseOnlyWorkLinks below shows.
        d->ParamBoxes[0]->setChecked(false);
        return pressOk(d);
    };
    m_window->RunCommand(QStringLiteral("modyfyurlExecute"), 0);
    TSiteMapItemNew *s = site(hostA());
    EXPECT_EQ(s->URL, hostA());
    EXPECT_EQ(s->Params.IntPriority, 1);
    EXPECT_FALSE(s->Params.AutoDownPriorityOnSubPath);
    EXPECT_FALSE(s->Params.UseOnlyWorkLinks);
    EXPECT_TRUE(s->FTPInfo.UseFTP);
    EXPECT_EQ(s->FTPInfo.Host, QStringLiteral("ftp.test"));
    EXPECT_EQ(s->FTPInfo.RemoteFileName, QStringLiteral("sitemap"));
    EXPECT_EQ(s->FTPInfo.IndexFileName, QStringLiteral("sitemap-index"));
    EXPECT_EQ(s->FTPInfo.Tls, 1);
    TMemIniFile ini(m_root + QStringLiteral("projects/sitemap/mUlList.ini"));
    EXPECT_EQ(ini.ReadString(s->Id(), QStringLiteral("UseOnlyWorkLinks"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(s->Id(), QStringLiteral("FtpTls"), QString()), QStringLiteral("1"));

    // A running site is not changed.
    s->Generator.Busy = true;
    int opened = 0;
    // The comma expression counts the opening and returns 0. The counter has to stay at 0, because
    // a busy site does not even get the dialog.
    m_onSiteDialog = [&](TAddSiteMapURLNewForm *) { return ++opened, 0; };
    m_window->modyfyurlExecute();
    s->Generator.Busy = false;
    EXPECT_EQ(opened, 0);
}

TEST_F(SitemapRuns, RememberedDefaultsComeBackAndGarbageInThemIsIgnored)
{
    make({});
    open();
    {
        // In a block of its own, so the first dialog is gone before the next one is created and
        // the values can travel only through the saved settings.
        TAddSiteMapURLNewForm d(m_window->Projects(), nullptr, m_root, QString(), m_window.get());
        d.RememberBox->setChecked(true);
        d.ComboBox2->setCurrentIndex(6);
        d.ComboBox3->setCurrentIndex(8);
        d.CheckBox2->setChecked(true);
        d.ComboBox4->setCurrentText(QStringLiteral("0.3"));
        d.ParamBoxes[8]->setChecked(false);
        // A leap day, which comes back only if day, month and year are each read from their own
        // place; it is stored as "29.02.2024".
        d.DateTimePicker1->setDate(QDate(2024, 2, 29));
        d.SaveParams();
    }
    TMemIniFile pow(m_root + QStringLiteral("projects/sitemap/pow.ini"));
    EXPECT_EQ(pow.ReadString(QStringLiteral("ADDDEF"), QStringLiteral("dateupdate"), QString()), QStringLiteral("29.02.2024"));
    EXPECT_EQ(pow.ReadString(QStringLiteral("ADDDEF"), QStringLiteral("usedefault"), QString()), QStringLiteral("1"));
    {
        TAddSiteMapURLNewForm d(m_window->Projects(), nullptr, m_root, QString(), m_window.get());
        EXPECT_EQ(d.ComboBox2->currentIndex(), 6);
        EXPECT_EQ(d.ComboBox3->currentIndex(), 8);
        EXPECT_TRUE(d.CheckBox2->isChecked());
        EXPECT_EQ(d.ComboBox4->currentText(), QStringLiteral("0.3"));
        EXPECT_FALSE(d.ParamBoxes[8]->isChecked());
        EXPECT_EQ(d.DateTimePicker1->date(), QDate(2024, 2, 29));
    }
    // Garbage: each control keeps its own default; a stored step of "0.0" opens with lowering off.
    for (const auto &[key, value] : {std::pair{"changefreq", "zz"}, {"priority", "99"}, {"autodownpriority", "1"},
                                      {"autodownpriorityon", "0.0"}, {"dateupdate", "yesterday"}, {"separeteto", "-5"},
                                      {"assigndbdefore", "lots"}, {"typefileline", "7"}})
        pow.WriteString(QStringLiteral("ADDDEF"), QLatin1String(key), QLatin1String(value));
    // The changes live in memory until this call writes them; without it the next dialog would
    // still read the good values.
    ASSERT_TRUE(pow.UpdateFile());
    TAddSiteMapURLNewForm d(m_window->Projects(), nullptr, m_root, QString(), m_window.get());
    EXPECT_EQ(d.ComboBox2->currentIndex(), 3);
    EXPECT_EQ(d.ComboBox3->currentIndex(), 5);
    // Lowering is stored as on with a step of "0.0", and a step of nothing counts as off.
    EXPECT_FALSE(d.CheckBox2->isChecked());
    EXPECT_EQ(d.DateTimePicker1->date(), QDate::currentDate());
    // "-5" is a number but not a usable count, so the default stays, just as it does for text that
    // is no number.
    EXPECT_EQ(d.SplitCount->text(), QStringLiteral("10000"));
    EXPECT_EQ(d.WriteEvery->currentText(), QStringLiteral("0"));
    EXPECT_EQ(d.FormatBox->currentIndex(), 0);
    d.Edit1->setText(QStringLiteral("x.test"));
    d.UpdateButtonState();
    // Garbage in the settings must not lock the dialog: with a host typed in, OK is available.
    EXPECT_TRUE(d.Button2->isEnabled());
}

TEST_F(SitemapRuns, FormatsBringTheirTemplatesAndRecentFoldersAreKept)
{
    make({});
    open();
    TAddSiteMapURLNewForm d(m_window->Projects(), nullptr, m_root, QString(), m_window.get());
    d.FormatBox->setCurrentIndex(2);
    // Qt emits activated() when a user picks an entry but not for setCurrentIndex(), so the signal
    // that brings in the format's template is sent by hand.
    emit d.FormatBox->activated(2);
    EXPECT_EQ(d.TemplateEdit->text(), QStringLiteral("[URL_DATA],[MODIFY_DATE_DATA]"));
    EXPECT_FALSE(d.TemplateEdit->isEnabled()); // the automatic template
    d.AutoTemplate->setChecked(false);
    EXPECT_TRUE(d.TemplateEdit->isEnabled());
    d.FolderBox->setEditText(QStringLiteral("/TMP/Out/"));
    // The typed folder is turned to lower case as soon as it is set.
    EXPECT_EQ(d.FolderBox->currentText(), QStringLiteral("/tmp/out/"));
    d.SaveListaths();
    QFile list(m_root + QStringLiteral("projects/list/vexlorpaths.inc"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The standard folder stands first and the new one follows. Splitting gives exactly two parts,
    // so there is no line end after the last entry.
    EXPECT_EQ(QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n")),
              QStringList({QStringLiteral("$quorvexpath$\\projects\\sitemap\\sitemapstemp\\"), QStringLiteral("/tmp/out/")}));
}

// The remembered lists and the recent folders on a disk that takes none of them: every old file stays
// whole, and one message names each file not saved with the system's cause.
TEST_F(SitemapRuns, RememberedListsOnAFullDiskKeepTheirOldFilesAndSayWhy)
{
    make({});
    open();
    // The order matters for the checks below: SaveListaths() writes the first file, SaveParams()
    // the other two.
    const QStringList files = {m_root + QStringLiteral("projects/list/vexlorpaths.inc"),
                               m_root + QStringLiteral("projects/sitemap/mimesdef.inc"),
                               m_root + QStringLiteral("projects/sitemap/ignhrefsdef.inc")};
    for (const QString &f : files)
        ASSERT_TRUE(qx::SaveTextAtomic(f, QStringLiteral("old line 1\r\nold line 2")));
    QStringList told;
    TAddSiteMapURLNewForm::THooks hooks;
    hooks.message = [&](const QString &text) { told << text; };
    TAddSiteMapURLNewForm d(m_window->Projects(), nullptr, m_root, QString(), m_window.get(), hooks);
    d.FolderBox->setEditText(QStringLiteral("/tmp/a/new/folder/"));
    d.RememberBox->setChecked(true);
    // Long enough to push the new list past the 12-byte limit; a shorter one might fit and be
    // saved.
    d.MimeList->addItem(QStringLiteral("application/x-a-rather-long-mime-type-name"));
    d.IgnoreList->addItem(QStringLiteral("a-rather-long-ignored-link-prefix:"));
    {
        // Lets no file grow beyond 12 bytes while it exists, so writing fails partway with EFBIG.
        // The old files hold 22 bytes and were written before; the limit is lifted at the end of
        // the block.
        qx::test::ScopedFileSizeLimit full(12);
        d.SaveParams();
        d.SaveListaths();
    }
    for (const QString &f : files) {
        QString text;
        ASSERT_TRUE(qx::ReadTextFile(f, text));
        // An unchanged old text shows that the failed write did not touch the file itself: neither
        // cut at 12 bytes nor emptied.
        EXPECT_EQ(text, QStringLiteral("old line 1\r\nold line 2")) << qPrintable(f);
    }
    const QString cause = QString::fromLocal8Bit(strerror(EFBIG));
    // One message per save call: SaveParams() gathers its two lists and pow.ini into the first,
    // SaveListaths() gives the second.
    ASSERT_EQ(told.size(), 2) << qPrintable(told.join(u'\n'));
    EXPECT_TRUE(told[0].contains(QStringLiteral("Файл ") + files[1] + QStringLiteral(" не сохранён: ") + cause))
        << qPrintable(told[0]);
    EXPECT_TRUE(told[0].contains(QStringLiteral("Файл ") + files[2] + QStringLiteral(" не сохранён: ") + cause));
    EXPECT_TRUE(told[0].contains(QStringLiteral("pow.ini не сохранён: ") + cause));
    EXPECT_EQ(told[1], QStringLiteral("Файл ") + files[0] + QStringLiteral(" не сохранён: ") + cause);
}

// --- the generation dialog -----------------------------------------------------------------------------

TEST_F(SitemapRuns, GenerationIntoAChosenFileThroughItsDialog)
{
    make({hostA()});
    const QString target = m_root + QStringLiteral("out/map");
    QDir().mkpath(m_root + QStringLiteral("out"));
    m_realGenerationDialog = true;
    m_generationHooks.chooseFile = [&](const QString &, const QString &filter, const QString &) {
        // The filter follows from format 3, chosen in the dialog before its button is clicked.
        EXPECT_EQ(filter, QStringLiteral("TXT files (*.txt)"));
        return target;
    };
    m_generationHooks.ask = [](const QString &) { return true; };
    m_onGenerationDialog = [](TSiteMapNewGenerateParamsForm *d) {
        d->FormatBox->setCurrentIndex(3); // its template: "[URL_DATA]"
        d->AutoTemplate->setChecked(false);
        d->Button1->click();
        return d->result();
    };
    open();
    select({hostA()});
    // A crawl first, so that the site has stored pages to write out.
    m_window->Action("Action_start_scan")->trigger();
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked(m_a, "/p1") == 1; }));
    waitIdle();
    m_window->RunCommand(QStringLiteral("Action_run_createSM_fileExecute"), 3);
    waitIdle();
    // The chosen name had no extension; the dialog adds the one of the format.
    QFile out(target + QStringLiteral(".txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("http://") + hostA() + QStringLiteral("/p1"))) << text.toStdString();
    // The plain template is in force, so no XML element may appear around the addresses.
    EXPECT_FALSE(text.contains(QStringLiteral("<url>")));
}

TEST(SitemapGenerationDialog, EnablingFileTypesOverwriteAndRememberedChoices)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("projects/sitemap"));
    QStringList filters;
    // The hooks hold this, the counter and `overwrite` by reference, so changing them between
    // clicks changes what the next click meets.
    QString answer = root + QStringLiteral("map");
    int asked = 0;
    bool overwrite = false;
    TSiteMapNewGenerateParamsForm::THooks hooks;
    hooks.chooseFile = [&](const QString &, const QString &filter, const QString &) {
        filters << filter;
        return answer;
    };
    hooks.ask = [&](const QString &) { return ++asked, overwrite; };
    {
        TSiteMapNewGenerateParamsForm d(QStringLiteral("ExportSiteMapSuspendFormatWND"), root, nullptr, hooks);
        EXPECT_EQ(d.TemplateEdit->text(), TSiteMapNewGenerateParamsForm::CreationTemplate());
        EXPECT_FALSE(d.TemplateEdit->isEnabled());
        EXPECT_TRUE(d.Button1->isDefault());
        d.AutoTemplate->setChecked(false);
        EXPECT_TRUE(d.TemplateEdit->isEnabled());
        EXPECT_FALSE(d.Button1->isDefault());
        d.TemplateEdit->setText(QStringLiteral("edited"));
        // A new format replaces the template even after it was edited by hand, and here setting
        // the index is enough to bring that about.
        d.FormatBox->setCurrentIndex(2);
        EXPECT_EQ(d.TemplateEdit->text(), QStringLiteral("[URL_DATA],[MODIFY_DATE_DATA]"));
        // Split with a count that is no number: OK is off until split is off again.
        d.SplitBox->setChecked(true);
        d.SplitCount->setText(QStringLiteral("ten"));
        EXPECT_FALSE(d.Button1->isEnabled());
        // The count still reads "ten"; a field that is not in use is not checked.
        d.SplitBox->setChecked(false);
        EXPECT_TRUE(d.Button1->isEnabled());
        EXPECT_FALSE(d.SplitCount->isEnabled());
        // The site's settings: its file type, not the disabled controls'.
        TSiteMapItemsNew list(root);
        TSiteMapItemNew *site = list.AddURL(QStringLiteral("site.test"));
        // Gzip on the site against format 2 in the dialog: the filter tells which of the two was
        // used.
        site->Generator.Gzip = true;
        d.Site = site;
        d.UseSite->setChecked(true);
        EXPECT_FALSE(d.FormatBox->isEnabled());
        d.RememberBox->setChecked(true);
        d.Button1->click();
        // The archive filter comes from the site, though the disabled format box still stands at
        // 2, whose files are .csv.
        EXPECT_EQ(filters, QStringList({QStringLiteral("Archive GZ (*.gz)")}));
        EXPECT_TRUE(d.Confirmed());
        EXPECT_EQ(d.TargetFile, root + QStringLiteral("map.gz"));
        // Nothing named map.gz exists yet, so the overwrite question is not put.
        EXPECT_EQ(asked, 0);
    }
    {
        // Remembered; an existing target is asked about and Cancel keeps the dialog open.
        TSiteMapNewGenerateParamsForm d(QStringLiteral("ExportSiteMapSuspendFormatWND"), root, nullptr, hooks);
        // The first dialog was accepted with "remember" ticked, so a new one under the same
        // section name opens with its choices, including the format that was disabled.
        EXPECT_TRUE(d.UseSite->isChecked());
        EXPECT_EQ(d.FormatBox->currentIndex(), 2);
        // Back to the dialog's own format 2, so the chosen "map" becomes map.csv, which the next
        // lines create as an existing file.
        d.UseSite->setChecked(false);
        QFile existing(root + QStringLiteral("map.csv"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        existing.close();
        d.Button1->click();
        EXPECT_EQ(asked, 1);
        // `overwrite` is still false: the refusal leaves the dialog unconfirmed and open for
        // another try.
        EXPECT_FALSE(d.Confirmed());
        // An empty name from the chooser means cancelled, and the click ends without a target.
        answer.clear(); // the save dialog cancelled
        d.Button1->click();
        EXPECT_FALSE(d.Confirmed());
        answer = root + QStringLiteral("map.CSV");
        overwrite = true;
        d.Button1->click();
        EXPECT_TRUE(d.Confirmed());
        // The extension is recognised in capitals too; otherwise the name would have become
        // map.CSV.csv.
        EXPECT_EQ(d.TargetFile, root + QStringLiteral("map.CSV"));
    }
    TMemIniFile pow(root + QStringLiteral("projects/sitemap/pow.ini"));
    EXPECT_EQ(pow.ReadString(QStringLiteral("ExportSiteMapSuspendFormatWND"), QStringLiteral("typefilexmlcreate_qw"), QString()),
              QStringLiteral("2"));
    // The fallback "none" comes back, which shows that the template has no key of its own among
    // the remembered choices.
    EXPECT_EQ(pow.ReadString(QStringLiteral("ExportSiteMapSuspendFormatWND"), QStringLiteral("template"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST(SitemapWaitWindow, ShapeColourAndAnEmptyCountCloseIt)
{
    int count = 0;
    // The form asks this function for the number of jobs still running; here the answer is 0 from
    // the start.
    TWaitForStopedForm form(0, [&] { return count; }, nullptr);
    EXPECT_EQ(form.size(), QSize(363, 53));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // The point lies at mid-height near the left edge. The mask drops the alpha byte, so only red,
    // green and blue are compared.
    EXPECT_EQ(form.grab().toImage().pixelColor(20, 26).rgb() & 0xFFFFFF, QColor(255, 255, 232).rgb() & 0xFFFFFF);
    // Nobody closes the form here: exec() returns because the form accepts itself when it finds
    // the count at 0, and it would block the test if it did not.
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(form.Done());
}

} // namespace
