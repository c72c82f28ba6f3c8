/*
 * Turns the addresses of the quick-start page into actions and builds the addresses of its welcome
 * pages. QuickStartLinkAction checks the "gotolink:" prefix first, then looks the whole address up
 * in kRows, and leaves what it doesn't find for the page to follow. GetWelcomePage answers
 * "klink:welcome" when there is no online page, and that word leads back through the table to
 * LocalWelcome.
 */
#include "QuickStartLinks.h"

#include "ServiceTypes.h"

#include <QStringList>

namespace qx {

namespace {

// A row with neither a type nor an item means the local welcome page.
struct Row {
    const char *word;
    int type;         // a service, or 0
    const char *item; // a menu command, or null
};

// The main window's items: N14 "&Посетить сайт программы", N28 settings, N13 updates, N9 About,
// N16 help, N127 proxy checker, N151 link checker.
constexpr Row kRows[] = {
    {"klink:welcome", 0, nullptr},
    {"klink:gotosite", 0, "N14"},
    {"klink:sitemapscan", kServiceSiteMap, nullptr},
    {"klink:sitemappost", kServiceSiteMapPoster, nullptr},
    {"klink:fullchekinfo", kServiceFullSeoAnaliz, nullptr},
    {"klink:contentanaliz", kServiceContentAnaliz, nullptr},
    {"klink:checkposfindcon", kServiceFindConcurent, nullptr},
    {"klink:createkeywords", kServiceKeyWordsGen, nullptr},
    {"klink:options", 0, "N28"},
    {"klink:updates", 0, "N13"},
    {"klink:about", 0, "N9"},
    {"klink:help", 0, "N16"},
    {"klink:fullurlmonitor", kServiceParamsMonitor, nullptr},
    {"klink:positionenginemonitor", kServicePositionMonitor, nullptr},
    {"klink:proxycheckservise", 0, "N127"},
    {"klink:checkbacklinkserv", 0, "N151"},
    {"klink:masspcheckservice", kServiceMassCheck, nullptr},
    {"klink:createsinonimizertext", kServiceSynonimizer, nullptr},
};

} // namespace

TQuickStartLink QuickStartLinkAction(const QString &address)
{
    TQuickStartLink link;
    if (address.startsWith(QLatin1String("gotolink:"))) {
        link.kind = TQuickStartLink::OpenAddress;
        // "gotolink:" is 9 characters long, so the rest is the target; a longer or shorter prefix
        // needs this number changed too.
        link.address = address.mid(9);
        return link;
    }
    for (const Row &row : kRows) {
        if (address != QLatin1String(row.word))
            continue;
        // The type is tested before the item, so a row that had both would open the service. Codes
        // start at 1, which leaves 0 free for "no service".
        if (row.type) {
            link.kind = TQuickStartLink::OpenService;
            link.type = row.type;
        } else if (row.item) {
            link.kind = TQuickStartLink::RunItem;
            link.item = QLatin1String(row.item);
        } else {
            link.kind = TQuickStartLink::LocalWelcome;
        }
        return link;
    }
    // Kind is still Browse here, its default.
    link.address = address;
    return link;
}

const QStringList &QuickStartLinkWords()
{
    // Built from kRows on the first call and kept until the program ends, so the returned
    // reference stays valid and a new row shows up by itself.
    static const QStringList words = [] {
        QStringList out;
        for (const Row &row : kRows)
            out << QLatin1String(row.word);
        return out;
    }();
    return words;
}

QString GetWelcomePage(bool online, const QString &languageSuffix, bool hideVitrinaLinks, const QString &makerSite)
{
    QString site = makerSite.trimmed();
    // The path added below starts with '/', so trailing ones go first. A site of nothing but
    // slashes becomes empty and counts as unknown.
    while (site.endsWith(u'/'))
        site.chop(1);
    if (!online || site.isEmpty())
        return QStringLiteral("klink:welcome");
    QString page = site + QStringLiteral("/quorvex/firststart/welcome") + languageSuffix + QStringLiteral(".php");
    if (hideVitrinaLinks)
        page += QStringLiteral("?nsh=1");
    return page;
}

QString LocalWelcomePage(const QString &root, const QString &languageSuffix)
{
    QString base = root;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + QStringLiteral("projects/welcome") + languageSuffix + QStringLiteral(".html");
}

} // namespace qx
