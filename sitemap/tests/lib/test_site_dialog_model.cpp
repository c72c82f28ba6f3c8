// The site dialog's decisions without its widgets: the OK rule, the recent output folders, the host of
// a typed address and adding a new site against loopback hosts.
#include "TestFiles.h"

#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapRunModel.h"
#include "sitemap/lib/SiteMapSiteDialogModel.h"
#include "sitemap/lib/SitemapStrings.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QTemporaryDir>

namespace {

struct OkCase {
    const char *name;
    void (*change)(qx::TSiteDialogState &);
    bool ok;
};

qx::TSiteDialogState goodState()
{
    qx::TSiteDialogState s;
    s.url = QStringLiteral("site.test");
    s.step = QStringLiteral("0.1");
    s.ftpPort = QStringLiteral("21");
    s.folder = QStringLiteral("/tmp/x");
    s.splitCount = QStringLiteral("10000");
    s.writeEvery = QStringLiteral("0");
    return s;
}

const OkCase kOkCases[] = {
    {"defaults", [](qx::TSiteDialogState &) {}, true},
    {"blank_url", [](qx::TSiteDialogState &s) { s.url = QStringLiteral("  "); }, false},
    {"step_0_1", [](qx::TSiteDialogState &s) { s.stepEnabled = true; }, true},
    {"step_1_0", [](qx::TSiteDialogState &s) { s.stepEnabled = true; s.step = QStringLiteral(" 1.0 "); }, true},
    // "0.0" would be read as the default item and lower by 0.5 a level.
    {"step_0_0", [](qx::TSiteDialogState &s) { s.stepEnabled = true; s.step = QStringLiteral("0.0"); }, false},
    {"step_above_one", [](qx::TSiteDialogState &s) { s.stepEnabled = true; s.step = QStringLiteral("1.1"); }, false},
    {"step_two_decimals", [](qx::TSiteDialogState &s) { s.stepEnabled = true; s.step = QStringLiteral("0.15"); }, false},
    {"step_ignored_when_off", [](qx::TSiteDialogState &s) { s.step = QStringLiteral("x"); }, true},
    {"ftp_without_host", [](qx::TSiteDialogState &s) { s.ftp = true; }, false},
    {"ftp_port_text", [](qx::TSiteDialogState &s) { s.ftp = true; s.ftpHost = QStringLiteral("h"); s.ftpPort = QStringLiteral("21a"); }, false},
    {"ftp_complete", [](qx::TSiteDialogState &s) { s.ftp = true; s.ftpHost = QStringLiteral("h"); }, true},
    {"no_folder", [](qx::TSiteDialogState &s) { s.folder = QStringLiteral(" "); }, false},
    {"missing_folder_not_created", [](qx::TSiteDialogState &s) { s.createFolder = false; }, false},
    {"existing_folder_not_created", [](qx::TSiteDialogState &s) { s.createFolder = false; s.folderExists = true; }, true},
    {"index_split_zero", [](qx::TSiteDialogState &s) { s.indexFile = true; s.splitCount = QStringLiteral("0"); }, false},
    {"index_split_text", [](qx::TSiteDialogState &s) { s.indexFile = true; s.splitCount = QStringLiteral("many"); }, false},
    {"index_split_positive", [](qx::TSiteDialogState &s) { s.indexFile = true; }, true},
    {"manual_template_empty", [](qx::TSiteDialogState &s) { s.autoTemplate = false; s.templateText = QStringLiteral("\r\n"); }, false},
    {"manual_template", [](qx::TSiteDialogState &s) { s.autoTemplate = false; s.templateText = QStringLiteral("[URL_DATA]"); }, true},
    {"write_every_text", [](qx::TSiteDialogState &s) { s.writeEvery = QStringLiteral("5k"); }, false},
};

class SiteDialogOkRule : public ::testing::TestWithParam<OkCase> {};

TEST_P(SiteDialogOkRule, FollowsTheState)
{
    qx::TSiteDialogState s = goodState();
    GetParam().change(s);
    EXPECT_EQ(qx::SiteDialogOkEnabled(s), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, SiteDialogOkRule, ::testing::ValuesIn(kOkCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SiteDialogFolders, DefaultStaysFirstUsedComesSecondAndThirteenAtMost)
{
    const QString def = QStringLiteral("$quorvexpath$\\projects\\sitemap\\sitemapstemp\\");
    QStringList list = {def};
    for (int i = 0; i < 20; ++i)
        list = qx::PushRecentFolder(list, QStringLiteral("/f%1/").arg(i), def);
    ASSERT_EQ(list.size(), 13);
    EXPECT_EQ(list[0], def);
    EXPECT_EQ(list[1], QStringLiteral("/f19/"));
    EXPECT_EQ(list[12], QStringLiteral("/f8/"));
    // Used again: moved, not doubled; the default or nothing changes no order.
    list = qx::PushRecentFolder(list, QStringLiteral("/f10/"), def);
    EXPECT_EQ(list[1], QStringLiteral("/f10/"));
    EXPECT_EQ(list.count(QStringLiteral("/f10/")), 1);
    EXPECT_EQ(qx::PushRecentFolder(list, def, def), list);
    EXPECT_EQ(qx::PushRecentFolder(list, QStringLiteral("  "), def), list);
}

TEST(SiteDialogFolders, ListFileOfFortyLinesGivesThirteenAndABinaryFileNone)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/vexlorpaths.inc");
    QByteArray forty;
    for (int i = 0; i < 40; ++i)
        forty += "/folder" + QByteArray::number(i) + "/\r\n\r\n";
    writeFile(path, forty);
    const QStringList read = qx::ReadRecentFolders(path);
    ASSERT_EQ(read.size(), 13);
    EXPECT_EQ(read.first(), QStringLiteral("/folder0/"));
    writeFile(path, QByteArray("\x7f" "ELF\0\0\x01\x02", 8));
    EXPECT_TRUE(qx::ReadRecentFolders(path).isEmpty());
    EXPECT_TRUE(qx::ReadRecentFolders(dir.path() + QStringLiteral("/none.inc")).isEmpty());
}

struct HostCase {
    const char *text;
    const char *host; // "" refused
};

class SiteDialogHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(SiteDialogHost, OfTypedText)
{
    EXPECT_EQ(qx::SiteHostOfText(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().host));
}

INSTANTIATE_TEST_SUITE_P(Cases, SiteDialogHost,
                         ::testing::Values(HostCase{"Site.TEST", "site.test"},
                                           HostCase{"  http://site.test/path/page.html?x=1#top ", "site.test"},
                                           HostCase{"https://user:secret@Site.test:8443/a", "site.test:8443"},
                                           HostCase{"http://site.test:80/", "site.test"},
                                           HostCase{"xn--80akhbyknj4f.test", "испытание.test"},
                                           HostCase{"localhost", ""}, HostCase{"http://localhost:8080/", ""},
                                           HostCase{"", ""}, HostCase{"   ", ""}, HostCase{"http:///x", ""}));

class SiteDialogAdd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_list = std::make_unique<TSiteMapItemsNew>(m_dir.path() + QStringLiteral("/"));
        m_site.routeBody("/", "text/html",
                         "<html><head><title>t</title><link rel=\"icon\" href=\"/i.ico\"></head><body></body></html>");
        m_site.routeBody("/i.ico", "image/x-icon", QByteArray("ICONBYTES"));
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_site.port()); }
    QTemporaryDir m_dir;
    qx::TFakeHttpService m_site;
    std::unique_ptr<TSiteMapItemsNew> m_list;
};

TEST_F(SiteDialogAdd, TypedAddressBecomesTheHostWithItsIconAndTwiceIsRefused)
{
    const qx::TNewSiteResult r =
        qx::AddNewSite(*m_list, QStringLiteral("HTTP://") + host() + QStringLiteral("/some/page"), QString(), 20000);
    ASSERT_NE(r.site, nullptr) << r.error.toStdString();
    EXPECT_EQ(r.site->URL, host());
    EXPECT_EQ(r.site->Favicon, QByteArray("ICONBYTES"));
    EXPECT_EQ(m_site.requestCount() >= 1, true);

    const qx::TNewSiteResult again = qx::AddNewSite(*m_list, host(), QString(), 20000);
    EXPECT_EQ(again.site, nullptr);
    EXPECT_EQ(again.error, qx::SmFormat(qx::str::sms_duplicate, {host()}));
    EXPECT_EQ(m_list->GetCount(), 1);
}

TEST_F(SiteDialogAdd, LocalhostAndASilentHostAreRefusedAndNothingIsAdded)
{
    EXPECT_EQ(qx::AddNewSite(*m_list, QStringLiteral("http://localhost/"), QString(), 20000).error,
              qx::str::sms_only_host.Text());
    const qx::TNewSiteResult r = qx::AddNewSite(*m_list, QStringLiteral("127.0.0.1:1"), QString(), 20000);
    EXPECT_EQ(r.site, nullptr);
    EXPECT_TRUE(r.error.startsWith(qx::SmFormat(qx::str::sms_request_failed, {QStringLiteral("127.0.0.1:1"), QString()})))
        << r.error.toStdString();
    EXPECT_EQ(m_list->GetCount(), 0);
}

} // namespace

namespace {

TEST(GenerationSaveTarget, SplitZipBeforeGzipBeforeTheFormatAndExtensionsAppendedOnce)
{
    const auto t = [](bool split, bool gzip, int format) {
        const qx::TSiteMapSaveTarget r = qx::SiteMapSaveTarget(split, gzip, format);
        return (r.filter + QLatin1Char('|') + r.extension + QLatin1Char('|') + r.name).toStdString();
    };
    EXPECT_EQ(t(true, true, 2), "Archive ZIP (*.zip)|.zip|sitemap_list");
    EXPECT_EQ(t(false, true, 2), "Archive GZ (*.gz)|.gz|sitemap");
    EXPECT_EQ(t(false, false, 0), "XML files (*.xml)|.xml|sitemap");
    EXPECT_EQ(t(false, false, 1), "HTML files (*.html)|.html|sitemap");
    EXPECT_EQ(t(false, false, 2), "CSV files (*.csv)|.csv|sitemap");
    EXPECT_EQ(t(false, false, 3), "TXT files (*.txt)|.txt|sitemap");
    EXPECT_EQ(t(false, false, 9), "XML files (*.xml)|.xml|sitemap");

    EXPECT_EQ(qx::WithSaveExtension(QStringLiteral("/t/map"), QStringLiteral(".xml")), QStringLiteral("/t/map.xml"));
    EXPECT_EQ(qx::WithSaveExtension(QStringLiteral("/t/map.XML"), QStringLiteral(".xml")), QStringLiteral("/t/map.XML"));
    EXPECT_EQ(qx::WithSaveExtension(QStringLiteral("/t/map.txt"), QStringLiteral(".xml")), QStringLiteral("/t/map.txt.xml"));
    EXPECT_EQ(qx::WithSaveExtension(QStringLiteral("/t.d/map"), QStringLiteral(".gz")), QStringLiteral("/t.d/map.gz"));
}

} // namespace
