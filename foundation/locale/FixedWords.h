#pragma once
// Fixed words and names of the program that the language file never changes.
#include <QString>

namespace qx::words {

// Command words exchanged with the companion monitor program.
inline constexpr char kRunPassiveMode[] = "run:passivemode"; // first command-line argument
inline constexpr char kAppDoExit[] = "app:doexit";
inline constexpr char kAppDoRun[] = "app:dorun";             // argument when starting the monitor
inline constexpr char kAppInitMonitor[] = "app:initmonitor";
inline constexpr char kAppFinalMonitor[] = "app:finalmonitor";
inline constexpr char kMessPrefix[] = "mess:";               // followed by a message for the user
inline constexpr char kAppShowWaitWindow[] = "app:showwaitwindow";
inline constexpr char kAppAbortOperations[] = "app:abortoperations";

// Titles of the receiver windows: this program's and the companion monitor program's.
inline constexpr char kAppWindowTitle[] = "TQuorvexAppForm_Hwnd";
inline constexpr char kMonitorWindowTitle[] = "TQuorvexMonitorListener_Hwnd";

// Link words of the quick-start page.
inline constexpr const char *kQuickStartLinks[] = {
    "klink:welcome", "klink:sitemapscan", "klink:sitemappost", "klink:fullchekinfo",
    "klink:contentanaliz", "klink:checkposfindcon", "klink:createkeywords", "klink:options",
    "klink:updates", "klink:about", "klink:help", "klink:fullurlmonitor",
    "klink:positionenginemonitor", "klink:proxycheckservise", "klink:checkbacklinkserv",
    "klink:masspcheckservice", "klink:createsinonimizertext"};
inline constexpr char kGoToSiteLink[] = "klink:gotosite";

// The line break of multi-line texts built by the program.
inline constexpr char kLineBreak[] = "\r\n";

inline constexpr char kProgramName[] = "Quorvex";
// Under the data root: the data of the mass check and the back-link checker.
inline constexpr char kMoreUtFolder[] = "projects/moreut/";

// Proxy type names for the proxy type codes 0, 1 and 2.
inline constexpr const char *kProxyTypeNames[] = {"HTTP", "SOCKS4", "SOCKS5"};

// Paths on the update server (its host is a setting).
inline constexpr char kWelcomePagePath[] = "/quorvex/firststart/welcome%s.php";
inline constexpr char kUpdateFolderPath[] = "/quorvex/update/";

} // namespace qx::words
