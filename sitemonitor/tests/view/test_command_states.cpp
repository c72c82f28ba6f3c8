// The monitor window's enabled-state table and the sites each update or history tag works on.
#include "sitemonitor/view/MonitorCommandStates.h"
#include "sitemonitor/view/SiteHost.h"

#include <gtest/gtest.h>

namespace {

// Every command is checked in every case, the disabled ones too, so one that is wrongly enabled
// fails as well.
TEST(MonitorCommandStates, NoneOneTwoSelectedAndNotLoaded)
{
    struct Case {
        const char *name;
        // In order: whether the sites are loaded, how many are selected, how many the current tab
        // shows, and how many there are in all.
        qx::MonitorGridCounts counts;
        QStringList enabled;
    };
    const QStringList all{"AddB", "UpdateB", "UpdateB2", "N8", "N18", "N9", "N19", "N13", "N23", "N11", "N21",
                          "N14", "DelB", "graphB", "HistoryB", "URL1", "N15", "ToolButton5", "N31", "N32", "N34"};
    // Two selected sites lose graphB, HistoryB and URL1, which work on a single site. With none
    // selected N8 and N18 stay enabled as long as the tab shows sites; in a section without sites
    // they go off, although there are two sites in all.
    const Case cases[] = {
        {"none selected", {true, 0, 2, 2}, {"AddB", "UpdateB", "N8", "N18", "N13", "N23", "N11", "N21", "N15", "ToolButton5"}},
        {"one selected", {true, 1, 2, 2}, all},
        {"two selected: deleted together", {true, 2, 2, 2},
         {"AddB", "UpdateB", "UpdateB2", "N8", "N18", "N9", "N19", "N13", "N23", "N11", "N21", "N14", "DelB", "N15",
          "ToolButton5", "N31", "N32", "N34"}},
        {"section without sites", {true, 0, 0, 2}, {"AddB", "UpdateB", "N13", "N23", "N11", "N21", "N15", "ToolButton5"}},
        {"still loading", {false, 0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QHash<QString, bool> states = qx::MonitorCommandStates(c.counts);
        // A name missing from the table counts as disabled, so the result for a grid that is still
        // loading may be an empty table.
        for (const QString &name : all)
            EXPECT_EQ(states.value(name, false), c.enabled.contains(name)) << name.toStdString();
    }
}

// Tags -1 to -3 and -4 to -6 repeat one pattern: visible sites, visible and selected sites, all
// sites. The first three are valid for updates and history alike, the last three for history only.
TEST(MonitorCommandStates, SitesOfEachTag)
{
    struct Case {
        int tag;
        bool update, history, visibleOnly, selectedOnly, loadOnly;
    };
    // 0 and -7 lie just outside the valid range on either side and must be refused by both
    // functions.
    const Case cases[] = {
        {-1, true, true, true, false, true},   {-2, true, true, true, true, true},
        {-3, true, true, false, false, true},  {-4, false, true, true, false, false},
        {-5, false, true, true, true, false},  {-6, false, true, false, false, false},
        {0, false, false, false, false, false}, {-7, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(qx::UpdateSitesOfTag(c.tag).valid, c.update);
        const qx::MonitorTagSites h = qx::HistorySitesOfTag(c.tag);
        EXPECT_EQ(h.valid, c.history);
        // The flags mean something only for a valid tag, so they are not compared for a refused
        // one.
        if (h.valid) {
            EXPECT_EQ(h.visibleOnly, c.visibleOnly);
            EXPECT_EQ(h.selectedOnly, c.selectedOnly);
            EXPECT_EQ(qx::HistoryTagLoadsOnly(c.tag), c.loadOnly);
        }
        if (c.update) {
            EXPECT_EQ(qx::UpdateSitesOfTag(c.tag).visibleOnly, c.visibleOnly);
            EXPECT_EQ(qx::UpdateSitesOfTag(c.tag).selectedOnly, c.selectedOnly);
        }
    }
}

} // namespace

TEST(MonitorCommandStates, ThreadCountFallsBackToFive)
{
    // Blanks around the number are allowed, but it must be whole and above zero: " 12 " gives 12,
    // while "0", "-2" and "2.5" fall back to 5.
    const std::pair<const char *, int> cases[] = {{"3", 3}, {" 12 ", 12}, {"abc", 5}, {"0", 5}, {"-2", 5}, {"", 5}, {"2.5", 5}};
    for (const auto &[text, threads] : cases)
        EXPECT_EQ(qx::MonitorThreadCount(text), threads) << text;
}

TEST(MonitorSiteHost, AnAddressIsReducedToItsHost)
{
    struct Case {
        const char *typed;
        const char *host;
        bool accepted;
    };
    // Scheme, user, path, query and fragment go, and letters become small. A port is dropped only
    // when it is the usual one of its scheme, 80 for http and 443 for https, so 8080 after https
    // stays.
    const Case cases[] = {
        {"site.ru", "site.ru", true},
        {"  WWW.Site.RU  ", "www.site.ru", true},
        {"http://Site.ru/path/page.html?q=1#top", "site.ru", true},
        {"https://user:pw@site.ru:8080/x", "site.ru:8080", true},
        {"http://127.0.0.1:8871/", "127.0.0.1:8871", true}, // the port stays (it was dropped)
        {"127.0.0.1:8871", "127.0.0.1:8871", true},
        {"http://site.ru:80/", "site.ru", true},
        {"https://site.ru:443/", "site.ru", true},
        {"https://site.ru/", "site.ru", true},
        {"http://[::1]:8080/", "[::1]:8080", true},
        {"site.ru/catalog", "site.ru", true},
        {"localhost", "localhost", false},
        {"http://localhost:8080/", "localhost:8080", false},
        {"", "", false},
        {"http://", "", false},
        {"xn--80aswg.xn--p1ai", "", true}, // the host as QUrl shows it; the dialog decodes it afterwards
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString host = qx::MonitorSiteHost(QString::fromUtf8(c.typed));
        // An empty expected host is not compared as such. If the case is accepted, the host only
        // has to be non-empty; if it is refused, the acceptance check below is the only one.
        if (*c.host)
            EXPECT_EQ(host, QString::fromUtf8(c.host));
        else if (c.accepted)
            EXPECT_FALSE(host.isEmpty());
        EXPECT_EQ(qx::MonitorHostAccepted(host), c.accepted);
    }
    EXPECT_EQ(qx::SplitSiteHost("127.0.0.1:8871").name, "127.0.0.1");
    EXPECT_EQ(qx::SplitSiteHost("127.0.0.1:8871").port, ":8871");
    // Colons inside the brackets belong to the IPv6 address and must not be taken for the start of
    // a port.
    EXPECT_EQ(qx::SplitSiteHost("[::1]").name, "[::1]");
    EXPECT_EQ(qx::SplitSiteHost("site.ru").port, "");
}
