#pragma once
// The sitemap announcer: the user's engine list (projects/engines/index.ini with an icon per engine),
// the robots.txt line of a site box, and the worker that checks a site's sitemap answers and then
// sends each engine one request with the sitemap's address in its link.
#include "foundation/threads/ThreadObject.h"
#include "foundation/locale/ProgramString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class THttpClass;

namespace qx::str {
extern TProgramString smp_waiting;
extern TProgramString smp_sending;
extern TProgramString smp_not_determined;
extern TProgramString smp_sent;
extern TProgramString smp_not_found;
extern TProgramString smp_done;
extern TProgramString smp_stopped;
extern TProgramString smp_enter_site;
extern TProgramString smp_ask_delete;
extern TProgramString smp_enter_url;
extern TProgramString smp_edit_caption; // the engine dialog's title when it edits an engine
extern TProgramString smp_enter_name;
extern TProgramString smp_enter_host;
extern TProgramString smp_host_unknown;
extern TProgramString smp_engine_exists;
extern TProgramString smp_adding_wait;
extern TProgramString smp_getting_page;
extern TProgramString smp_site_error;
extern TProgramString smp_engine_added;
} // namespace qx::str

// One engine of the list: the row data of the engine view.
struct TEngineItem {
    enum State { Waiting = 0, Sending = 1, Failed = 2, NotDetermined = 3, Sent = 4 };
    QString Name;
    QString SucessResultStr;
    QString Link;
    QString Host;
    QString Method = QStringLiteral("GET");
    QString Status;
    QString Id; // the section of index.ini
    int32_t ImageIndex = 0;
    int32_t State = Waiting;
};

namespace qx {

// The engine list file and the engines' icons under `dataRoot` (with its trailing '/').
class SiteMapEngineList {
public:
    explicit SiteMapEngineList(const QString &dataRoot);

    // "projects/engines/" under the data root, and its index.ini.
    QString Folder() const { return m_folder; }
    QString IndexFile() const { return m_folder + QStringLiteral("index.ini"); }
    // Creates the folder when it is missing; false (with the reason) when that failed.
    bool EnsureFolder(QString *error = nullptr) const;

    // Every section with Name, Link and Host, in file order.
    QVector<TEngineItem> Load() const;
    // Writes the engine's keys into its section (Host only with `withHost`).
    bool Write(const TEngineItem &engine, bool withHost, QString *error = nullptr) const;
    // Deletes the engine's icon file and erases its section.
    bool Erase(const TEngineItem &engine, QString *error = nullptr) const;

    // An id is the upper-case MD5 of "http://" + host: 32 hex digits. Anything else names no file.
    static bool ValidId(const QString &id);
    // The engine's icon file, empty for an id that names no file.
    QString IconPath(const QString &id) const;
    // Saves the icon as id + ".ico" atomically, or deletes an old one when `icon` is empty.
    bool StoreIcon(const QString &id, const QByteArray &icon, QString *error = nullptr) const;
    // The bundled icon of the big engines ("temp/google.ico" ...) for a host, empty for others.
    QString BundledIcon(const QString &host) const;

private:
    QString m_folder;
};

// The file name of a sitemap kind: 1 "sitemap.xml.gz", 2 "sitemap-index.xml", 3 "sitemap-index.xml.gz",
// else "sitemap.xml".
QString SiteMapFileOfKind(int kind);
// The robots.txt line for the site box and sitemap kind.
QString SiteMapRobotsLine(const QString &siteBox, int kind);
// The site the sitemap is announced for: scheme, host and a port other than the scheme's default from
// the lower-cased site box ("https://example.com:8443"). Empty when the box names no host, names
// "localhost" or uses a scheme other than http and https.
QString SiteMapAnnouncedSite(const QString &siteBox);
// The engine's request link with every "[url_data]" replaced by the sitemap address, percent-encoded
// as a query component.
QString SiteMapRequestLink(const QString &link, const QString &sitemapAddress);
// Whether an answer page counts as taken: no success text, or the text found ignoring case.
bool SiteMapSuccessMatches(const QString &page, const QString &successText);
// The host (and a port other than 80) an engine's host box gives; empty when it names none.
QString SiteMapEngineHost(const QString &hostBox);

} // namespace qx

// What the announcer asks of its window, in the GUI thread.
class TSiteMapPosterHost {
public:
    virtual ~TSiteMapPosterHost() = default;
    // The run begins: every engine waiting, the controls of the list disabled.
    virtual void UpdateEnginesStatus() = 0;
    // The engine at `index` changed its state and status text.
    virtual void EngineChanged(int index, int state, const QString &status) = 0;
    // The run ended with `result` (a message when not empty).
    virtual void CompliteProcessing(const QString &result) = 0;
};

// One announcement run over a snapshot of the engine list.
class TSiteMapPoster : public TThreadObject {
public:
    // `site` as SiteMapAnnouncedSite gives it; `mimeTypes` those of the settings.
    TSiteMapPoster(TSiteMapPosterHost *host, int kind, const QStringList &mimeTypes, const QString &site,
                   const QVector<TEngineItem> &engines);
    ~TSiteMapPoster() override;

    static QString GetSiteMapType(int kind) { return qx::SiteMapFileOfKind(kind); }
    QString SiteMapAddress() const { return m_sitemap; }

    void ProcessPost() { ProcessAction(); }
    void Stop(bool normal) override;
    // The window's stop button: the run ends with the forced-stop text.
    void StopClicked();
    // The timeout of each request (tests shorten it).
    void SetTimeout(int milliseconds);

protected:
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    bool CheckForExistsSiteMap();
    void SendToEngine(int index);
    void post(int index, int state, const QString &status);

    TSiteMapPosterHost *const m_host;
    QString m_site, m_sitemap;
    QVector<TEngineItem> m_engines;
    std::unique_ptr<THttpClass> m_http;
    std::mutex m_stopLock;
    std::stop_source m_stop;
    std::atomic<bool> m_stopClicked{false};
};

// Adding an engine: a GET of its home page for the favicon (the bundled icon for the big engines) and
// the id. The result is read in the finish step.
class TSiteMapEngineAdder : public TThreadObject {
public:
    TSiteMapEngineAdder(const qx::SiteMapEngineList &list, const QString &host, std::function<void()> finished);
    ~TSiteMapEngineAdder() override;

    const QString Host;
    bool Ok = false;
    QString Error;
    QString Id;
    QByteArray Icon;
    void Stop(bool normal) override;

protected:
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    qx::SiteMapEngineList m_list;
    std::function<void()> m_finished;
    std::unique_ptr<THttpClass> m_http;
};
