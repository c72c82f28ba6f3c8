#pragma once
// The quick-start page's addresses: which page it shows first and what each of its program links
// ("klink:...", "gotolink:...") does. Each address is compared whole.
#include <QString>

namespace qx {

struct TQuickStartLink {
    enum Kind {
        Browse,      // not ours: the page follows it (http/https open in the desktop's browser)
        LocalWelcome, // "klink:welcome": the local welcome page
        OpenService, // a service window of `type`
        RunItem,     // a command of the main window's menus, by its objectName (`item`)
        OpenAddress, // "gotolink:" + address: the desktop's browser
    };
    Kind kind = Browse;
    int type = 0;
    QString item;
    QString address;
};

TQuickStartLink QuickStartLinkAction(const QString &address);
// The 18 "klink:" words in the page's table, for tests and the welcome pages.
const QStringList &QuickStartLinkWords();

// "klink:welcome" when offline; else the maker's page "/quorvex/firststart/welcome%s.php" with the
// language suffix ("" or "_en") and "?nsh=1" when the link showcase is hidden. Offline also when the
// maker's site is not known.
QString GetWelcomePage(bool online, const QString &languageSuffix, bool hideVitrinaLinks, const QString &makerSite);
// projects/welcome%s.html under the data root.
QString LocalWelcomePage(const QString &root, const QString &languageSuffix);

} // namespace qx
