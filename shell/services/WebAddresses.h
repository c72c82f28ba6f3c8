#pragma once
// The addresses the main window's web items open. The maker's pages (help, feedback, home, tools,
// engine updates, the support e-mail) hang off the endpoints entry "MakerSite"; with that entry empty
// they are empty too and their items are disabled.
#include <QString>

namespace qx {

inline constexpr char kMakerSiteEndpoint[] = "MakerSite";
// The update server (program updates, engine update dates, dictionaries); empty: no server.
inline constexpr char kUpdateServerEndpoint[] = "UpdateServer";

struct TWebAddresses {
    QString help, feedback, home, engineUpdates, email;
    QString tools[14];
    QString yandexWebmaster, googleWebmasters, yahooSiteExplorer;
    QString linkExchange, catalogueRegistration; // partner pages: none in this build
};

// From the maker's site address (e.g. "https://example.org"; a trailing '/' is ignored).
TWebAddresses MakeWebAddresses(const QString &makerSite);
// Only http, https and mailto addresses are opened.
bool IsOpenableWebAddress(const QString &address);

} // namespace qx
