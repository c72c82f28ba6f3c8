#pragma once
// One complex-analysis scan of one site: tests that the site answers, takes its favicon, then walks the
// ticked items of the parameter tree in display order and gets each value from the item's cache option,
// the parameter catalogue or the item's script. Values go to the window's results tree, every step to
// its log tree; both change in GUI-thread steps only. The worker runs one job and frees itself.
//
// The site keeps its scheme and a port other than the scheme's default in the availability request,
// the site node's name and the favicon's key (for plain http on port 80 that is "http://" + host).
#include "ComplexScanModels.h"
#include "audits/masscheck/StopPause.h"
#include "foundation/threads/ThreadObject.h"
#include "script/host/ScriptRunRecords.h"
#include "settings/SettingsStore.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>

class TValParameterClass;
class THttpClass;
namespace qx {
class TScriptExecClass;
}
class TProxySwitcherList;

namespace qx {

struct ComplexScanSettings {
    bool useProxy = false;
    bool abortOnError = true;
    bool clearOnNextCheck = false;
    bool rememberCheckSite = true;
    bool autoHideParams = true;
    QString sleepConnect = QStringLiteral("1500");
    QString timeOut = QStringLiteral("15000");
    QStringList usesPaths;
    QStringList mimeTypes;
    TxmlApiPackeg xmlApi;

    static ComplexScanSettings FromSnapshot(const TSettingsSnapshot &snapshot);
    // From the program's store (the defaults without one).
    static ComplexScanSettings FromStore();
};

// "scheme://host[:port]" of a site URL (lower case; a missing scheme is http; the scheme's default port
// left out).
QString ComplexSiteName(const QString &url);
// The favicon file of a site name: projects/icons/<MD5 of the name>.ico.
QString ComplexFaviconFile(const QString &siteName);

} // namespace qx

class TComplexCheckScaner : public TThreadObject {
    Q_OBJECT
public:
    // GUI thread. `total`: the parameter tree's node count; `proxies` is used only with `useproxy`.
    TComplexCheckScaner(const QString &siteUrl, int64_t total, TProxySwitcherList *proxies,
                        qx::ComplexScanWindow *window, const qx::ComplexScanSettings &settings);
    ~TComplexCheckScaner() override;

    // Stops the fetcher, the script host, the HTTP client and the pause, then the worker.
    void Stop(bool normal) override;

    const qx::TSetSeoScanItem &SetItem() const { return m_set; }
    int64_t PauseMs() const { return m_pause; }
    const QString &SiteName() const { return m_siteName; }
    QString StatusText() const;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    // GUI-thread steps.
    void GetNexNodeDataAnaliz();
    bool AddHostNode();
    // `failure`: why the value could not be had (empty when it was).
    void AddToHistory(const TComplexCheckItem *item, const qx::TGetSeoScanItem &value, bool text, const QString &link,
                      const QString &failure = QString());
    void ShowStatusData();
    void addLog(int image, const QString &text);
    // Worker thread.
    [[nodiscard]] bool SetSleep();
    void SetProxy();
    void setStatus(const QString &text);
    void siteStatus(const QString &text, int state = -1);
    [[nodiscard]] bool stopped() const;
    void scanItems();

    qx::ComplexScanWindow *m_window;
    qx::ComplexScanSettings m_settings;
    int64_t m_position = 0;
    std::unique_ptr<TValParameterClass> m_fetcher;
    TProxySwitcherList *m_proxies = nullptr;
    std::unique_ptr<qx::TScriptExecClass> m_script;
    std::unique_ptr<THttpClass> m_http;
    int64_t m_pause = 1000;
    int64_t m_total = 0;
    qx::TSetSeoScanItem m_set;
    QString m_proxyPassProblem; // why the leased proxy's password could not be read back
    bool m_abortOnError = true;
    bool m_treeWasVisible = false;
    QString m_siteName;
    QByteArray m_favicon;
    qx::ComplexResultNode *m_siteNode = nullptr;
    qsizetype m_current = -1; // index of the current parameter node; -1 none
    bool m_first = true;
    mutable std::mutex m_statusLock;
    std::stop_source m_stop;
    qx::StopPause m_sleep;
};
