// Complex-analysis scans of loopback sites with the fake services: catalogue values, favicons, cache
// hits and writes, script items and their errors, an unreachable site, a duplicate site, a .gif picture,
// and pauses on a fake clock with a stop inside one.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexCheckScaner.h"
#include "audits/complex/ComplexStrings.h"
#include "audits/complex/ComplexTreeModels.h"
#include "audits/complex/ComplexWindowLogic.h"
#include "audits/masscheck/StopPause.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/tests/scan/ScanFixture.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/http/ProxyPeers.h"

#include <QRegularExpression>

#include <atomic>
#include <mutex>

namespace {

// Runs whole scans of an in-process site and checks the results tree, log, history, messages and
// cache they leave. SetUp puts fixtures in place of the outside services and resolves each host
// name to loopback. item() adds a ticked entry to the set; scan() rebuilds the parameter tree from
// it, starts a job and waits for its end; value() and logTexts() then read the window. Tests that
// stop a job or give it proxies repeat the steps of scan() themselves. Results stay between scans
// of one test, so a site scanned again must first be cleared, by hand or through clearOnNextCheck.
class LoopbackNames : public qx::NameLookup {
public:
    QString IPv4Of(const QString &) override { return "127.0.0.1"; }
    QString NameOf(const QString &ip) override { return ip == "127.0.0.1" ? "localhost" : QString(); }
};

// The lock covers labels alone, and tests take it for each read of them. finished is atomic
// because the waits poll it while the job is still running.
struct RecordingView : qx::ComplexScanView {
    std::mutex lock;
    QStringList messages, labels;
    std::atomic<bool> finished{false};
    bool running = false;
    bool paramsVisible = true;
    QList<bool> visibility;
    int icons = 0;
    QByteArray lastIcon;
    void SetRunning(bool r, TComplexCheckScaner *) override { running = r; }
    void SetStatusLabel(const QString &t) override
    {
        std::lock_guard g(lock);
        labels << t;
    }
    void ShowEndMessage(const QString &t) override { messages << t; }
    bool ParamsVisible() const override { return paramsVisible; }
    void SetParamsVisible(bool v) override
    {
        paramsVisible = v;
        visibility << v;
    }
    int AddIcon(const QByteArray &icon) override
    {
        lastIcon = icon;
        // The first icon gets 20, the next 21. A node whose image is 20 therefore took its number
        // from this call.
        return 20 + icons++;
    }
    void ScanFinished() override { finished = true; }
};

class ComplexScan : public ScanFixture {
protected:
    void SetUp() override
    {
        ParamsFixture::SetUp();
        qx::RegisterWebEndpoints(*m_store);
        const QString fixtures = m_tmp.path() + "/fixtures";
        // The fixtures are copied because the routes file is edited below, and the source tree
        // must stay as it is.
        ASSERT_TRUE(CopyFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", fixtures));
        {
            QFile routes(fixtures + "/yandex.toolbar/routes");
            ASSERT_TRUE(routes.open(QIODevice::ReadOnly));
            const QByteArray old = routes.readAll();
            routes.close();
            ASSERT_TRUE(routes.open(QIODevice::WriteOnly | QIODevice::Truncate));
            routes.write("GET ~/u\\?ver=2&url=.*127\\.0\\.0\\.1.*&show=0 local.xml\n" + old);
            QFile xml(fixtures + "/yandex.toolbar/local.xml");
            ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
            // The tests expect the value attribute, 4321, and not the rang: it is shown as "4,321"
            // and cached as "4321".
            xml.write("<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"4321\"/></urlinfo>");
        }
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(fixtures, &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
        qx::SetNameLookup(&m_loopback);
        qx::RegisterSiteParameterFetches();
        m_folder = m_tmp.path() + "/projects/full_c_analiz/";
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/icons"));
        m_items = std::make_unique<TComplexCheckItems>(m_folder, "");
        m_site.routeBody("/", "text/html",
                         "<html><head><title>t</title><link rel=\"icon\" href=\"/favicon.ico\"></head><body>x</body></html>");
        m_site.routeBody("/favicon.ico", "image/x-icon", icon());
        m_window.view = &m_view;
        m_settings.sleepConnect = "0";
    }
    void TearDown() override
    {
        // The clock hook is static and may hold a lambda that captured locals of a finished test,
        // so it is cleared before anything else.
        qx::StopPause::SetClockForTests({});
        m_items.reset();
        ScanFixture::TearDown();
    }
    // The length 14 has to be given: the literal begins with a zero byte, and as a plain C string
    // it would be empty. With the filler the icon is 54 bytes long.
    static QByteArray icon() { return QByteArray("\0\0\1\0\1\0\1\1\0\0\1\0\x18\0", 14) + QByteArray(40, 'i'); }
    TComplexCheckItem *item(const char *name, bool numeric, uint8_t id, const char *section = "Main",
                            const char *script = "")
    {
        // The id goes into one of two fields, depending on numeric: id 2 means one value for a
        // numeric item and another for a text item, as the first test shows with "Яндекс ТиЦ" and
        // "IP сайта". The script items in these tests use id 1 in either field.
        TComplexCheckItem *i = m_items->AddComplexItem(QString::fromUtf8(name), true);
        i->FNumeric = numeric;
        (numeric ? i->FAction : i->FStringAction) = id;
        i->FSection = QString::fromUtf8(section);
        i->FChecked = true;
        i->SetfScript(QString::fromUtf8(script));
        return i;
    }
    // Runs one scan of `url` to its end.
    void scan(const QString &url)
    {
        // Left over as true from an earlier scan, the flag would end the wait below at once.
        m_view.finished = false;
        // Rebuilt for each scan, so ticks changed since the last one take effect and the count
        // handed to the job matches the tree.
        m_window.params = qx::RecreatParamsTree(*m_items);
        // Nothing here deletes the job, which goes away by itself once done, so w must not be used
        // after the finish has been reported.
        auto *w = new TComplexCheckScaner(url, m_window.params.size(), nullptr, &m_window, m_settings);
        w->ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished.load(); }));
        // The finish is reported while the job may still exist. Waiting for the worker count to
        // reach zero keeps it from overlapping the next scan or the teardown.
        ASSERT_TRUE(qx::test::WaitFor([] { return qx::LiveWorkers() == 0; }));
    }
    qx::ComplexResultNode *value(const QString &site, const char *name)
    {
        // Searches site, then section, then value name, and returns the first match. A null means
        // either that the site has no node or that the value was not added, so tests check the
        // site separately where the difference matters. The pointer is good only until the results
        // are cleared.
        qx::ComplexResultNode *s = m_window.results.FindSite(site);
        if (!s)
            return nullptr;
        for (const auto &section : s->children)
            for (const auto &v : section->children)
                if (v->name == QString::fromUtf8(name))
                    return v.get();
        return nullptr;
    }
    QStringList logTexts(const QString &site)
    {
        QStringList out;
        if (qx::ComplexLogNode *n = m_window.log.FindSite(site))
            for (const auto &e : n->entries)
                out << e.text.section(": ", 1) + "#" + QString::number(e.image);
        return out;
    }
    LoopbackNames m_loopback;
    qx::TFakeHttpService m_site;
    std::unique_ptr<TComplexCheckItems> m_items;
    // Declared before m_window, which keeps a pointer to it, so the view is destroyed later than
    // the window.
    RecordingView m_view;
    qx::ComplexScanWindow m_window;
    qx::ComplexScanSettings m_settings;
};

TEST_F(ComplexScan, CatalogueValuesFaviconAndTheSiteName)
{
    item("Яндекс ТиЦ", true, 2, "Figures");
    item("IP сайта", false, 2, "Info");
    item("Сервер сайта", false, 5, "Info");
    // Added last and not ticked: it must give no value, and the percent still has to end at 100.
    TComplexCheckItem *off = item("Not ticked", true, 8);
    off->FChecked = false;
    const QString site = m_site.url();
    scan(site + "/some/page");
    EXPECT_EQ(m_view.messages, QStringList{QString::fromUtf8("Анализ сайта завершен!")});
    ASSERT_NE(m_window.results.FindSite(site), nullptr) << "the node keeps scheme and port";
    qx::ComplexResultNode *node = m_window.results.FindSite(site);
    EXPECT_EQ(node->state, qx::ComplexResultNode::Finished);
    EXPECT_EQ(node->image, 20);
    EXPECT_EQ(m_view.lastIcon, icon());
    // Two sections, Figures and Info. The third, Main, holds just the item that is not ticked and
    // so gets no node.
    ASSERT_EQ(node->children.size(), 2u);
    EXPECT_EQ(node->children[0]->name, "Figures");
    EXPECT_EQ(node->children[0]->image, 11);
    ASSERT_NE(value(site, "Яндекс ТиЦ"), nullptr);
    EXPECT_EQ(value(site, "Яндекс ТиЦ")->value, "4,321");
    EXPECT_FALSE(value(site, "Яндекс ТиЦ")->link.isEmpty());
    EXPECT_FALSE(value(site, "Яндекс ТиЦ")->text);
    EXPECT_EQ(value(site, "IP сайта")->value, "127.0.0.1");
    EXPECT_EQ(value(site, "Сервер сайта")->value, "localhost");
    EXPECT_EQ(value(site, "Not ticked"), nullptr);
    EXPECT_EQ(logTexts(site), (QStringList{QString::fromUtf8("Начало анализа сайта...#6"),
                                           QString::fromUtf8("Анализ сайта завершен!#6")}));
    // The parameter list was hidden for the scan and shown again; the history holds the site.
    EXPECT_EQ(m_view.visibility, (QList<bool>{false, true}));
    // The scan was given a page below the root, but the history keeps the bare site name.
    EXPECT_EQ(m_window.history.urls, QStringList{site});
    EXPECT_FALSE(m_view.running);
    // The percent never passes 100, and the end reads 100 although the last nodes are not ticked.
    {
        std::lock_guard g(m_view.lock);
        ASSERT_FALSE(m_view.labels.isEmpty());
        EXPECT_TRUE(m_view.labels.last().endsWith(" [100%]")) << m_view.labels.last().toStdString();
        // Anchored to the end of the label, so brackets elsewhere in it are not taken for the
        // percent.
        static const QRegularExpression percent(" \\[(\\d+)%\\]$");
        for (const QString &label : m_view.labels) {
            const QRegularExpressionMatch m = percent.match(label);
            if (m.hasMatch())
                EXPECT_LE(m.captured(1).toInt(), 100) << label.toStdString();
        }
    }

    // The favicon file is named by the MD5 of the site name (md5sum agrees) and holds the icon.
    const auto md5 = qx::test::RunChild("md5sum", {}, site.toUtf8(), 60000);
    ASSERT_TRUE(md5.Ok());
    // md5sum prints the digest in lower case followed by a file mark, so the first field is cut
    // out and raised to the upper case used in the file name.
    const QString digest = QString::fromUtf8(md5.out).section(' ', 0, 0).toUpper();
    EXPECT_EQ(qx::ComplexFaviconFile(site), m_tmp.path() + "/projects/icons/" + digest + ".ico");
    QFile saved(qx::ComplexFaviconFile(site));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), icon());
    // The rules for the name: scheme and host in lower case, the path cut, a port dropped when it
    // is the scheme's default (80 for http, 443 for https) and kept otherwise, and http assumed
    // when no scheme is given.
    EXPECT_EQ(qx::ComplexSiteName("HTTP://Www.Site.ru:80/x"), "http://www.site.ru");
    EXPECT_EQ(qx::ComplexSiteName("https://site.ru:443"), "https://site.ru");
    EXPECT_EQ(qx::ComplexSiteName("site.ru:8080/a"), "http://site.ru:8080");

    // The same site again without clearing: the duplicate message, nothing new.
    m_view.messages.clear();
    // The first scan was given /some/page and this one the bare address; both reduce to the same
    // site name, so this counts as a duplicate.
    scan(site);
    EXPECT_EQ(m_view.messages, QStringList{QString::fromUtf8("Сайт [%1] уже находится в списке сайтов!").arg(site)});
    EXPECT_EQ(m_window.results.sites.size(), 1u);
}

TEST_F(ComplexScan, CacheHitsAreShownWithoutAFetchAndWrittenOnlyAfterOne)
{
    TComplexCheckItem *tic = item("Яндекс ТиЦ", true, 2);
    // The item and the cache option are tied by this key, which has to equal the one passed to
    // AddNewOptionUser.
    tic->FCash = "COMPLEXTIC";
    ASSERT_NE(m_cache->AddNewOptionUser("Complex TIC", "COMPLEXTIC", 5), nullptr);
    // Without this the second scan of the same site would end with the duplicate message and never
    // look at the cache.
    m_settings.clearOnNextCheck = true;
    const QString site = m_site.url();
    scan(site);
    ASSERT_NE(value(site, "Яндекс ТиЦ"), nullptr);
    EXPECT_EQ(value(site, "Яндекс ТиЦ")->value, "4,321");
    // Remembered after the fetching scan; the next one must leave the count unchanged.
    const int asked = m_fakes.Http("yandex.toolbar").requestCount();
    // Built only to obtain the host hash, so that the test looks in the cache under the key of
    // this site.
    TValParameterClass probe(site);
    const QString hostMd5 = probe.HostMd5;
    QString cached;
    ASSERT_TRUE(m_cache->GetFromCash(hostMd5, "COMPLEXTIC", cached, false));
    EXPECT_EQ(cached, "4321");

    // The pause counts only fetched values: a fake clock records none for the cache hit.
    std::vector<int64_t> pauses;
    // Returning true reports the pause as waited out, so the scan goes on at once while the
    // requested length is recorded.
    qx::StopPause::SetClockForTests([&](int64_t ms, qx::StopPause &) {
        pauses.push_back(ms);
        return true;
    });
    m_settings.sleepConnect = "700";
    scan(site);
    EXPECT_EQ(m_fakes.Http("yandex.toolbar").requestCount(), asked);
    ASSERT_NE(value(site, "Яндекс ТиЦ"), nullptr);
    EXPECT_EQ(value(site, "Яндекс ТиЦ")->value, "4,321");
    // A fetched value carries a link, as the catalogue test checks; one taken from the cache has
    // none.
    EXPECT_TRUE(value(site, "Яндекс ТиЦ")->link.isEmpty());
    // Had the value been fetched again, a second 700 would follow the first.
    EXPECT_EQ(pauses, std::vector<int64_t>{700}); // the availability test's only

    // A failed fetch is not cached: a fresh option on a value the catalogue cannot give.
    TComplexCheckItem *pr = item("Google PageRank", true, 8);
    pr->FCash = "COMPLEXPR";
    // A new key with nothing stored under it, so a hit after the scan could come only from the
    // failed fetch.
    ASSERT_NE(m_cache->AddNewOptionUser("Complex PR", "COMPLEXPR", 5), nullptr);
    tic->FChecked = false;
    scan(site);
    ASSERT_NE(value(site, "Google PageRank"), nullptr);
    QString none;
    EXPECT_FALSE(m_cache->GetFromCash(hostMd5, "COMPLEXPR", none, false));

    // Its row shows a failure with the cause as its tip, never a red "0" a user takes for a real one;
    // a value that came shows as itself.
    qx::ComplexResultNode *failed = value(site, "Google PageRank");
    EXPECT_FALSE(failed->failure.isEmpty());
    qx::ComplexResultsModel model(&m_window.results);
    // Column 2 holds the value. It shows a fixed failure text, while the cause is in the tip and
    // at the end of the details.
    const QModelIndex cell = model.IndexOf(failed, 2);
    EXPECT_EQ(cell.data().toString(), qx::str::fc_value_failed.Text());
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), failed->failure);
    EXPECT_TRUE(qx::ComplexDetailsText(failed, false).endsWith(qx::str::fc_value_failed.Text() + ": " + failed->failure));
    tic->FChecked = true;
    pr->FChecked = false;
    // Set back before the real clock returns, otherwise the next scan would really wait 700 ms at
    // each pause.
    m_settings.sleepConnect = "0";
    qx::StopPause::SetClockForTests({});
    scan(site);
    qx::ComplexResultNode *got = value(site, "Яндекс ТиЦ");
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->failure.isEmpty());
    // The scan cleared the old tree, so the node pointers and the model made for it are stale;
    // both are taken anew.
    qx::ComplexResultsModel fresh(&m_window.results);
    EXPECT_EQ(fresh.IndexOf(got, 2).data().toString(), "4,321");
}

TEST_F(ComplexScan, ScriptErrorsWithAndWithoutAbortOnErrorAndAGifPicture)
{
    const QString gif = m_tmp.path() + "/pic.gif";
    {
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    }
    // The divisor is a variable set to zero, so the error arises while the script runs.
    item("Broken", false, 1, "Scripts", "uses FullCheckList;\nvar i: Integer; begin i := 0; i := 10 div i; end.");
    // A script item with no script text is an error too, and its message names the item.
    item("Empty", true, 1, "Scripts", "");
    // SetResultData takes a text, a number and a picture path. This text item shows the first; the
    // numeric item below leaves it empty and shows the second, with thousands separators.
    item("Picture", false, 1, "Scripts",
         QString("uses FullCheckList;\nbegin SetResultData(fCheckHostUrl, 0, '%1'); end.").arg(gif).toUtf8().constData());
    item("Number", true, 1, "Scripts", "uses FullCheckList;\nbegin SetResultData('', 1234567, ''); end.");
    const QString site = m_site.url();
    m_settings.abortOnError = false;
    m_settings.clearOnNextCheck = true;
    scan(site);
    qx::ComplexResultNode *node = m_window.results.FindSite(site);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->state, qx::ComplexResultNode::Finished);
    const QStringList log = logTexts(site);
    // Start, two errors and the end: with abortOnError off, both failures are logged and the
    // remaining items still run.
    ASSERT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_TRUE(log[1].startsWith(QString::fromUtf8("Ошибка выполнения анализа [[Ошибка выполнения скрипта]")));
    EXPECT_TRUE(log[1].endsWith("#9"));
    EXPECT_EQ(log[2], QString::fromUtf8("Ошибка выполнения анализа [Невозможно выполнить пользовательский обработчик [Empty]]#9"));
    ASSERT_NE(value(site, "Picture"), nullptr);
    EXPECT_EQ(value(site, "Picture")->value, "127.0.0.1");
    QFile g(gif);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // Compared with the file's bytes, because the node holds the picture itself and not its path.
    EXPECT_EQ(value(site, "Picture")->picture, g.readAll());
    EXPECT_EQ(value(site, "Number")->value, "1,234,567");

    // Abort on error: the first error ends the scan.
    m_settings.abortOnError = true;
    m_view.messages.clear();
    // clearOnNextCheck is still set, so the results of the first scan are gone and what is found
    // below belongs to this one.
    scan(site);
    node = m_window.results.FindSite(site);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->state, qx::ComplexResultNode::Stopped);
    EXPECT_EQ(node->status, QString::fromUtf8("Анализ сайта прерван по принуждению"));
    ASSERT_EQ(m_view.messages.size(), 1);
    EXPECT_TRUE(m_view.messages[0].startsWith(QString::fromUtf8("Ошибка выполнения анализа [[Ошибка выполнения скрипта]")));
    // Picture comes after Broken in the list, so the abort kept it from running.
    EXPECT_EQ(value(site, "Picture"), nullptr);
    EXPECT_TRUE(logTexts(site).last().endsWith("#10"));
}

TEST_F(ComplexScan, AStopEndsAnEndlessScript)
{
    // The loop has no exit of its own, so the scan can end only if the stop reaches a running
    // script.
    item("Endless", true, 1, "Scripts", "uses FullCheckList;\nbegin while true do begin end; end.");
    m_window.params = qx::RecreatParamsTree(*m_items);
    auto *w = new TComplexCheckScaner(m_site.url(), m_window.params.size(), nullptr, &m_window, m_settings);
    w->ProcessAction();
    // The label carries the item's name once its turn has come. Waiting for it keeps the stop from
    // landing in the earlier availability test.
    ASSERT_TRUE(qx::test::WaitFor([&] {
        std::lock_guard g(m_view.lock);
        return !m_view.labels.isEmpty() && m_view.labels.last().startsWith("Endless");
    }));
    // The job is still alive here, since the script cannot finish by itself.
    w->StopClicked(nullptr);
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished.load(); }));
    ASSERT_TRUE(qx::test::WaitFor([] { return qx::LiveWorkers() == 0; }));
    EXPECT_EQ(m_view.messages, QStringList{QString::fromUtf8("Выполнение прервано по принуждению..")});
    EXPECT_EQ(value(m_site.url(), "Endless"), nullptr);
}

TEST_F(ComplexScan, AProxyListCarriesTheRequestsAndReachesScripts)
{
    ProxyPeer peer(ProxyPeer::Http, m_site.url("/"));
    ASSERT_TRUE(peer.Ready()) << peer.Problem().toStdString();
    TProxySwitcherList proxies(m_tmp.path() + "/proxies.ini");
    ASSERT_NE(proxies.AddNewProxy("127.0.0.1", QString::number(peer.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, true),
              nullptr);
    // The script returns the proxy settings it sees as one text, host:port:type; the type 0 is the
    // number given to AddNewProxy above.
    item("Proxy", false, 1, "Scripts",
         "uses FullCheckList;\nbegin SetResultData(fCheckProxyHost + ':' + fCheckProxyPort + ':' + "
         "IntToStr(fCheckProxyType), 0, ''); end.");
    m_settings.useProxy = true;
    m_window.params = qx::RecreatParamsTree(*m_items);
    // Taken after the peer is ready, so its own requests to the site are not counted as the
    // scan's.
    const int before = m_site.requestCount();
    auto *w = new TComplexCheckScaner(m_site.url(), m_window.params.size(), &proxies, &m_window, m_settings);
    w->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished.load(); }));
    ASSERT_TRUE(qx::test::WaitFor([] { return qx::LiveWorkers() == 0; }));
    ASSERT_NE(value(m_site.url(), "Proxy"), nullptr) << m_view.messages.join("|").toStdString();
    EXPECT_EQ(value(m_site.url(), "Proxy")->value, QString("127.0.0.1:%1:0").arg(peer.Port()));
    EXPECT_GT(m_site.requestCount(), before);

    // The same scan through a proxy that is gone does not reach the site: the requests take the proxy.
    const qx::test::ClosedPort gone;
    const int closed = gone.Port();
    TProxySwitcherList dead(m_tmp.path() + "/dead.ini");
    ASSERT_NE(dead.AddNewProxy("127.0.0.1", QString::number(closed), 0, "", "", true), nullptr);
    // The site already has a node from the first scan and would be refused as a duplicate. The
    // finish flag is reset by hand as well, because scan() is not used here.
    m_window.results.Clear();
    m_view.messages.clear();
    m_view.finished = false;
    const int reached = m_site.requestCount();
    w = new TComplexCheckScaner(m_site.url(), m_window.params.size(), &dead, &m_window, m_settings);
    w->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished.load(); }));
    ASSERT_TRUE(qx::test::WaitFor([] { return qx::LiveWorkers() == 0; }));
    ASSERT_EQ(m_view.messages.size(), 1);
    EXPECT_TRUE(m_view.messages[0].startsWith(QString::fromUtf8("Ошибка обращения к сайту"))) << m_view.messages[0].toStdString();
    // An unchanged count shows that the job did not fall back to a direct connection when the
    // proxy failed.
    EXPECT_EQ(m_site.requestCount(), reached);
}

TEST_F(ComplexScan, UnreachableSiteAndNoTickedItem)
{
    const qx::test::ClosedPort gone;
    const int closed = gone.Port();
    const QString down = QString("http://127.0.0.1:%1").arg(closed);
    scan(down);
    ASSERT_EQ(m_view.messages.size(), 1);
    EXPECT_TRUE(m_view.messages[0].startsWith(QString::fromUtf8("Ошибка обращения к сайту %1\r\n").arg(down)));
    // A site that fails the availability test gets no node at all, not even a stopped one.
    EXPECT_TRUE(m_window.results.sites.empty());
    {
        std::lock_guard g(m_view.lock);
        // The message above names the full address with its port, the status label just the host.
        EXPECT_TRUE(m_view.labels.last().startsWith(QString::fromUtf8("Сайт 127.0.0.1 не дал положительного ответа (код: ")));
    }

    // Nothing ticked: the site node and the two log entries at once.
    m_view.messages.clear();
    // No items were added, so the parameter tree is empty; the scan still tests the site and logs
    // its start and end.
    scan(m_site.url());
    ASSERT_NE(m_window.results.FindSite(m_site.url()), nullptr);
    EXPECT_TRUE(m_window.results.FindSite(m_site.url())->children.empty());
    EXPECT_EQ(logTexts(m_site.url()).size(), 2);
}

TEST_F(ComplexScan, StopDuringAPauseAndTinyPauses)
{
    item("Яндекс ТиЦ", true, 2);
    item("IP сайта", false, 2);
    // 3 ms: no wait and no waiting status.
    m_settings.sleepConnect = "3";
    // Atomic because the hook runs on the job's thread while the test reads the counter from its
    // own.
    std::atomic<int> waits{0};
    qx::StopPause::SetClockForTests([&](int64_t, qx::StopPause &) {
        ++waits;
        return true;
    });
    scan(m_site.url());
    EXPECT_EQ(waits.load(), 0);
    {
        std::lock_guard g(m_view.lock);
        for (const QString &l : m_view.labels)
            EXPECT_FALSE(l.contains(QString::fromUtf8("Ожидание..."))) << l.toStdString();
    }

    // A stop inside the second value's pause.
    m_window.results.Clear();
    m_view.messages.clear();
    m_settings.sleepConnect = "60000";
    std::atomic<int> entered{0};
    // The pauses come in a fixed order: the availability test, the first value, the second value.
    // The first two pass at once; the third blocks until the stop arrives and returns false to
    // report the pause as cut short.
    qx::StopPause::SetClockForTests([&](int64_t, qx::StopPause &pause) {
        if (++entered < 3)
            return true;
        pause.WaitStopped();
        return false;
    });
    m_window.params = qx::RecreatParamsTree(*m_items);
    m_view.finished = false;
    auto *w = new TComplexCheckScaner(m_site.url(), m_window.params.size(), nullptr, &m_window, m_settings);
    w->ProcessAction();
    // Only when the count is 3 is the job known to be inside the pause, so the stop cannot come
    // too early.
    ASSERT_TRUE(qx::test::WaitFor([&] { return entered.load() == 3; }));
    w->StopClicked(nullptr);
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished.load(); }));
    ASSERT_TRUE(qx::test::WaitFor([] { return qx::LiveWorkers() == 0; }));
    EXPECT_EQ(m_view.messages, QStringList{QString::fromUtf8("Выполнение прервано по принуждению..")});
    const QStringList log = logTexts(m_site.url());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.join("|").contains(QString::fromUtf8("Анализ сайта завершен!")));
    // The entry that was waiting is the one marked as stopped, with image 10, and no closing entry
    // follows it.
    EXPECT_TRUE(log.last().endsWith("#10"));
    EXPECT_TRUE(log.last().contains(QString::fromUtf8("Ожидание..."))) << log.last().toStdString();
    // The first value was finished before the stop and stays; the second was still in its pause
    // and is not added.
    ASSERT_NE(value(m_site.url(), "Яндекс ТиЦ"), nullptr);
    EXPECT_EQ(value(m_site.url(), "IP сайта"), nullptr);
}

} // namespace
