#pragma once
// TContentScaner: one content analysis of a page. The window creates it for a URL and releases it; the
// worker downloads the page (lower-cased) with the connection settings, runs the content analyser over
// it, looks up the site's IP and hands the results to its view in the GUI thread. Owned through
// qx::WorkerPtr; Stop (and ActionStop, the user's stop) may come at any moment from the GUI thread.
#include "ContentAnalizModel.h"
#include "foundation/threads/ThreadObject.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>

class TContentAnalizClass;
class THttpClass;
class TValParameterClass;
class TContentScaner;

namespace qx {

// The connection settings a run reads from the settings store.
struct ContentScanSettings {
    int timeOutMs = 15000;
    QString method = QStringLiteral("GET");
    QStringList mimeTypes;
    static ContentScanSettings FromStore();
};

// The window's side of a run; every call comes in the GUI thread.
class ContentScanView {
public:
    virtual ~ContentScanView() = default;
    // The run begins: buttons, URL box and history; the URL to analyse (the box's text, readable host).
    virtual QString StartBeginMake(TContentScaner *worker) = 0;
    // A status line with its progress; shows the status panel.
    virtual void SetStatus(const QString &text, int position, int maximum) = 0;
    virtual void ShowResults(const ContentResults &results) = 0;
    virtual void HideResults() = 0;
    // The run ended; `error` (empty: none) is to be shown.
    virtual void HideStatusBar(const QString &error) = 0;
};

// The host of a URL as the start check reads it (lower case, empty when there is none).
QString ContentUrlHost(const QString &url);
// Whether a URL names a site the analysis may ask: a host that is not "localhost".
bool ContentUrlUsable(const QString &url);

} // namespace qx

class TContentScaner : public TThreadObject {
    Q_OBJECT
public:
    explicit TContentScaner(qx::ContentScanView *view, const qx::ContentScanSettings &settings = {});
    ~TContentScaner() override;

    void Stop(bool normal) override;
    // The stop button: the button disabled, the forced-stop message, stop.
    void ActionStop(QObject *sender = nullptr);

    QString URL() const;
    long double LoadTime() const { return m_loadTime; }
    long double TotalTime() const { return m_totalTime; }

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    bool running() const;
    void status(const QString &text, int position);
    void onBytes(int64_t loaded);

    qx::ContentScanView *m_view;
    qx::ContentScanSettings m_settings;
    std::unique_ptr<TContentAnalizClass> m_analyser;
    std::unique_ptr<THttpClass> m_http;
    std::unique_ptr<TValParameterClass> m_fetcher;
    // Stops the requests even when the stop comes before a request has begun.
    std::stop_source m_stop;
    mutable std::mutex m_lock;
    QString m_url;
    QString m_error;
    std::atomic<bool> m_forced{false};
    std::atomic<bool> m_statusPending{false};
    long double m_loadTime = 0;
    long double m_totalTime = 0;
};
