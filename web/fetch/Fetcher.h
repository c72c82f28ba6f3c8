#pragma once
// The one fetch flow: a request in, a FetchResult value out. A Fetcher belongs to one worker and owns
// one libcurl handle, so connections and cookies carry over between its fetches; it runs one fetch at a
// time on the calling thread.
//
// A fetch takes the run's stop token. A stop requested before the fetch, while a request waits on the
// network, between redirects or during the favicon probe ends it at once with FetchError::Aborted. The
// fetcher never resets a stop: only the owner of the run's stop source does.
//
// Redirects are followed here (a Location header is followed whatever the status); the body is limited,
// the MIME filter is applied as soon as the headers are in, and a proxy's tunnel answer (CONNECT) never
// stands for the page's. No proxy is taken from the environment. TLS peers are verified against the
// system's CA certificates; a request may name a CA file of its own (it takes the place of the system's
// bundle file, the system's certificate folder still counts).
#include "FetchProgress.h"
#include "FetchRequest.h"
#include "FetchResult.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <stop_token>

namespace qx {

class Fetcher {
public:
    // Called on the fetching thread when the headers of an answer are in ("HeadersLoaded") and for each
    // chunk of its body ("ReadCount"), with the chunk's or the body's byte count. Only for callers that
    // must see each step (the script-facing client's status event); everyone else reads progress().
    using StatusHook = std::function<void(const QString &reason, qint64 value)>;

    Fetcher();
    ~Fetcher();
    Fetcher(const Fetcher &) = delete;
    Fetcher &operator=(const Fetcher &) = delete;

    FetchResult fetch(const FetchRequest &request, std::stop_token stop);

    const FetchProgress &progress() const { return m_progress; }
    void setStatusHook(StatusHook hook) { m_statusHook = std::move(hook); }
    // The cookies the handle keeps (Netscape cookie-file lines).
    QStringList cookies() const;
    // Replaces every cookie of the handle with `lines` (as cookies() gave them).
    void setCookies(const QStringList &lines);

private:
    struct Hop;
    struct Handle;
    void transfer(const FetchRequest &request, const QString &url, FetchResult &result, const std::stop_token &stop,
                  bool probe);
    bool faviconAnswers(const FetchRequest &request, const QString &url, const std::stop_token &stop);

    std::unique_ptr<Handle> m_handle;
    FetchProgress m_progress;
    StatusHook m_statusHook;
};

} // namespace qx
