/*
 * Runs fetches on one kept pair of libcurl handles and turns each outcome into a FetchResult.
 * fetch() prepares the URL and calls transfer() for each hop, following redirects itself; once an
 * answer is final it decodes the body, judges the status and reads title and favicon. The easy
 * handle keeps its options between requests, so transfer() sets or resets them every time. While
 * libcurl runs, its callbacks fill the result through a Hop and watch the stop token. Nothing here
 * locks the handles, so a fetcher runs one fetch at a time; only the progress counters are atomic.
 */
#include "Fetcher.h"

#include "FetchStrings.h"
#include "PageReading.h"
#include "foundation/idn/DomainConverter.h"
#include "web/charset/EncodeClass.h"
#include "web/html/HtmlTagParser.h"

#include <curl/curl.h>
#include <mutex>

namespace qx {

namespace {

// libcurl's global set-up is done once for the process, however many fetchers start at the same
// time.
std::once_flag g_curlInit;

// Bounds the favicon probe: an icon of more than 4194304 bytes ends as TooLarge and counts as not
// answering.
constexpr qint64 kProbeLimit = 4 * 1024 * 1024;

// "8 MB" for whole megabytes, else the bytes.
QString BodyLimitText(qint64 limit)
{
    constexpr qint64 mb = 1024 * 1024;
    // 8388608 divides evenly and reads as 8 megabytes; 1500000 does not and is given in bytes.
    return limit % mb == 0 ? ProgramText(str::fetch_size_mb, {QString::number(limit / mb)})
                           : ProgramText(str::fetch_size_bytes, {QString::number(limit)});
}

// Latin-1 maps each byte to one character, so odd bytes in a header cannot fail to decode. Only
// the line end goes, which turns the blank line after the headers into an empty string.
QString trimmedLine(const char *data, size_t size)
{
    QString line = QString::fromLatin1(data, qsizetype(size));
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Codes left out here are sorted by the later branches of transfer(), in the end as Network.
bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}

} // namespace

// Lives as long as the fetcher, so cookies and open connections carry over from one request to the
// next.
struct Fetcher::Handle {
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    THTMLTagParser titleParser;
    TEncodeClass encoder;
    // libcurl writes here while the buffer is set as its error buffer; transfer() empties it
    // before a run and detaches it after.
    char errors[CURL_ERROR_SIZE] = {};
    QByteArray systemCaFile; // the CA bundle libcurl was built to use
};

// The state of one request while libcurl runs it; the callbacks see only this.
struct Fetcher::Hop {
    Fetcher *self = nullptr;
    FetchResult *result = nullptr;
    const std::stop_token *stop = nullptr;
    const QStringList *mimeTypes = nullptr;
    qint64 limit = 0;
    // False for the favicon probe, whose traffic must not reach the status hook as if it were the
    // page's.
    bool reportStatus = true;
    // Set once the final answer's headers are complete; transfer() reads it to tell "no answer"
    // from "answer cut short".
    bool inBody = false;
    bool tooLarge = false;
    bool mimeRefused = false;

    void status(const char *reason, qint64 value) const
    {
        if (reportStatus && self->m_statusHook)
            self->m_statusHook(QString::fromLatin1(reason), value);
    }

    // Called by libcurl once per header line. Returning a count other than the one given ends the
    // transfer, so 0 serves for a stop and for a refused type; transfer() tells them apart by the
    // token and the flags.
    static size_t onHeader(char *data, size_t size, size_t n, void *user)
    {
        auto *hop = static_cast<Hop *>(user);
        FetchResult &r = *hop->result;
        const size_t bytes = size * n;
        if (hop->stop->stop_requested())
            return 0;
        const QString line = trimmedLine(data, bytes);
        if (line.startsWith(QLatin1String("HTTP/"))) {
            // A new answer (after an interim 1xx one): its header list starts afresh.
            r.headers.clear();
            r.headers.append(line);
            return bytes;
        }
        if (!line.isEmpty()) {
            r.headers.append(line);
            return bytes;
        }
        // An empty line ends a header block; the status code tells whether it was an interim
        // answer or the final one.
        long code = 0;
        curl_easy_getinfo(hop->self->m_handle->easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 100 && code < 200)
            return bytes; // interim answer: the real headers follow
        if (hop->inBody)
            return bytes; // trailers
        hop->inBody = true;
        r.status = int(code);
        r.mimeType = QStringLiteral("text/html");
        int64_t expected = -1;
        bool typed = false;
        // The first Content-Type counts and keeps its parameters, as in "text/html;
        // charset=utf-8". Of several Content-Length lines the last valid one counts; a negative or
        // unreadable length leaves the size as it was.
        for (const QString &h : r.headers) {
            if (!typed && h.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive)) {
                typed = true;
                const QString value = h.mid(13).trimmed();
                if (!value.isEmpty())
                    r.mimeType = value;
            } else if (h.startsWith(QLatin1String("content-length:"), Qt::CaseInsensitive)) {
                bool ok = false;
                const qlonglong length = h.mid(15).trimmed().toLongLong(&ok);
                if (ok && length >= 0)
                    expected = length;
            }
        }
        hop->self->m_progress.expected = expected;
        // The announced body in one allocation (within the body limit).
        if (expected > 0 && expected <= hop->limit)
            r.bytes.reserve(qsizetype(expected));
        hop->self->m_progress.phase = FetchPhase::Body;
        hop->status("HeadersLoaded", r.bytes.size());
        // The status hook just ran and may have asked for the stop.
        if (hop->stop->stop_requested())
            return 0;
        if (hop->mimeTypes && !MimeAccepted(r.mimeType, *hop->mimeTypes)) {
            // Not a wanted document: dropped before its body is read.
            hop->mimeRefused = true;
            return 0;
        }
        return bytes;
    }

    static size_t onBody(char *data, size_t size, size_t n, void *user)
    {
        auto *hop = static_cast<Hop *>(user);
        FetchResult &r = *hop->result;
        const size_t bytes = size * n;
        if (hop->stop->stop_requested())
            return 0;
        // Tested before appending, so the kept body never exceeds the limit: with a limit of 10
        // and 8 bytes held, 3 more are refused while 2 are taken.
        if (r.bytes.size() + qint64(bytes) > hop->limit) {
            hop->tooLarge = true;
            return 0;
        }
        r.bytes.append(data, qsizetype(bytes));
        hop->self->m_progress.bytes = r.bytes.size();
        // Unlike `bytes`, which transfer() sets back to 0, this sum grows over redirects and
        // probes.
        hop->self->m_progress.total += qint64(bytes);
        hop->status("ReadCount", qint64(bytes));
        return hop->stop->stop_requested() ? 0 : bytes;
    }

    // libcurl calls this even while no data arrives, so a silent connection can be stopped too; a
    // non-zero result aborts the transfer.
    static int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Hop *>(user)->stop->stop_requested() ? 1 : 0;
    }
};

Fetcher::Fetcher() : m_handle(std::make_unique<Handle>())
{
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_handle->easy = curl_easy_init();
    m_handle->multi = curl_multi_init();
    // Cookies live as long as the handle, scoped to their domain and path.
    curl_easy_setopt(m_handle->easy, CURLOPT_COOKIEFILE, "");
    // Read before any request can set a CA file of its own; transfer() puts this path back when a
    // request names none.
    char *systemCa = nullptr;
    if (curl_easy_getinfo(m_handle->easy, CURLINFO_CAINFO, &systemCa) == CURLE_OK && systemCa)
        m_handle->systemCaFile = QByteArray(systemCa);
}

Fetcher::~Fetcher()
{
    // transfer() takes the easy handle off the multi handle before it returns, so neither refers
    // to the other here.
    curl_multi_cleanup(m_handle->multi);
    curl_easy_cleanup(m_handle->easy);
}

// Gives one line per cookie in a form setCookies() takes back. The list libcurl hands out belongs
// to the caller and is freed here.
QStringList Fetcher::cookies() const
{
    QStringList out;
    curl_slist *cookies = nullptr;
    curl_easy_getinfo(m_handle->easy, CURLINFO_COOKIELIST, &cookies);
    for (curl_slist *c = cookies; c; c = c->next)
        out.append(QString::fromUtf8(c->data));
    curl_slist_free_all(cookies);
    return out;
}

void Fetcher::setCookies(const QStringList &lines)
{
    // "ALL" drops every cookie held, so the lines replace the old set and an empty list just
    // clears it.
    curl_easy_setopt(m_handle->easy, CURLOPT_COOKIELIST, "ALL");
    for (const QString &line : lines) {
        const QByteArray bytes = line.toUtf8();
        curl_easy_setopt(m_handle->easy, CURLOPT_COOKIELIST, bytes.constData());
    }
}

void Fetcher::transfer(const FetchRequest &request, const QString &url, FetchResult &r, const std::stop_token &stop,
                       bool probe)
{
    // Only what belongs to a single answer is reset; the redirects gathered by fetch() stay.
    r.headers.clear();
    r.bytes.clear();
    r.status = 0;
    r.proxyStatus = 0;
    r.mimeType = QStringLiteral("text/html");
    r.error = FetchError::None;
    r.message.clear();
    m_progress.bytes = 0;
    m_progress.expected = -1;
    if (stop.stop_requested()) {
        r.error = FetchError::Aborted;
        r.message = str::fetch_stopped.Text();
        return;
    }
    // Ends before any connection is made, so a request with an unreadable proxy password is
    // neither sent without it nor sent directly.
    if (!request.proxy.isDirect() && !request.proxy.passwordProblem.isEmpty()) {
        r.error = FetchError::Proxy;
        r.message = ProxyLease::UnreadablePasswordText(request.proxy.host, request.proxy.port,
                                                       request.proxy.passwordProblem);
        return;
    }
    ++m_progress.requests;

    Hop hop;
    hop.self = this;
    hop.result = &r;
    hop.stop = &stop;
    hop.mimeTypes = request.mimeTypes.isEmpty() ? nullptr : &request.mimeTypes;
    // A limit of 0 or less means no limit.
    hop.limit = request.bodyLimit > 0 ? request.bodyLimit : std::numeric_limits<qint64>::max();
    hop.reportStatus = !probe;

    CURL *e = m_handle->easy;
    m_handle->errors[0] = 0;
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray methodBytes = request.method.toLatin1();
    const QByteArray agent = request.userAgent.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_handle->errors);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    // fetch() follows redirects itself, so that it can check each target for loops and count it.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.isEmpty() ? nullptr : agent.constData());
    // No compression is asked for, so the limit and the counters deal with the bytes as they
    // arrive.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Hop::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Hop::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Hop::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &hop);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // A request's own CA file, else the system's bundle again (a request before may have named another).
    const QByteArray &caBundle = caFile.isEmpty() ? m_handle->systemCaFile : caFile;
    curl_easy_setopt(e, CURLOPT_CAINFO, caBundle.isEmpty() ? nullptr : caBundle.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // The tunnel's answer (CONNECT through an HTTP proxy) is the proxy's, never the page's.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // The time-out bounds each wait for the network, not the whole transfer.
    const long timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : 90000;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The time is in whole seconds, rounded up so that a short time-out never becomes 0, which
    // would switch the check off: 1500 ms gives 2, 200 ms gives 1. Staying below one byte per
    // second for that long ends the transfer as timed out.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));

    // Method and body.
    const QByteArray &body = request.body;
    // Takes back the method and body of the request before, which the handle would otherwise send
    // again.
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(e, CURLOPT_POST, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    if (!body.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size has to be set before the copy; without it libcurl would measure the body as a C
        // string and cut it at the first zero byte.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.constData());
    }
    // HEAD needs NOBODY, or libcurl would wait for a body that never comes. A GET with a body was
    // turned into a POST above, so its own method name is put back.
    if (request.method == QLatin1String("HEAD"))
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    else if (request.method != QLatin1String("GET") || !body.isEmpty())
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, methodBytes.constData());

    // A name with nothing after the colon removes the header libcurl would send by itself. Without
    // Expect, a large body goes out at once and does not wait for a 100 answer.
    QList<QByteArray> headerBytes = {"Keep-Alive: 300", "Connection: keep-alive", "Accept:", "Expect:"};
    if (!body.isEmpty())
        headerBytes.append("Content-Type: " + request.contentType.toLatin1());
    for (const QString &h : request.headers)
        headerBytes.append(h.toLatin1());
    curl_slist *headers = nullptr;
    // libcurl copies each line but not the list, which therefore has to live until the transfer is
    // over.
    for (const QByteArray &h : headerBytes)
        headers = curl_slist_append(headers, h.constData());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_slist *connectTo = nullptr;
    for (const QString &entry : request.connectTo)
        connectTo = curl_slist_append(connectTo, entry.toLatin1().constData());
    curl_easy_setopt(e, CURLOPT_CONNECT_TO, connectTo);
    QByteArray range;
    // Both ends are included: 1023 asks for "0-1023", which is 1024 bytes.
    if (request.rangeEnd > 0)
        range = "0-" + QByteArray::number(request.rangeEnd);
    curl_easy_setopt(e, CURLOPT_RANGE, range.isEmpty() ? nullptr : range.constData());

    // Proxy: an empty proxy text keeps libcurl from taking one from the environment.
    const ProxyLease &proxy = request.proxy;
    const bool viaProxy = !proxy.isDirect();
    const QByteArray proxyHost = proxy.host.trimmed().toUtf8();
    const QByteArray proxyUser = proxy.user.toUtf8();
    const QByteArray proxyPass = proxy.password.toUtf8();
    // Cleared first, so that the login of an earlier proxy is not offered to this one.
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, nullptr);
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, nullptr);
    curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 0L);
    if (!viaProxy) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(e, CURLOPT_PROXYPORT, long(proxy.port.trimmed().toInt()));
        // With SOCKS5 the proxy resolves the host name, so no local look-up of it takes place;
        // with SOCKS4 it is resolved locally.
        long type = CURLPROXY_HTTP;
        if (proxy.type == ProxyLease::Socks4)
            type = CURLPROXY_SOCKS4;
        else if (proxy.type == ProxyLease::Socks5)
            type = CURLPROXY_SOCKS5_HOSTNAME;
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, type);
        if (!proxy.user.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPass.constData());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
    }

    // Run on the multi handle, so that a stop wakes the wait at once.
    CURLM *multi = m_handle->multi;
    CURLcode code = CURLE_OK;
    CURLMcode multiCode = CURLM_OK;
    // `code` starts as CURLE_OK, so only this flag separates a transfer that succeeded from one
    // that left the loop without a result.
    bool finished = false;
    {
        // Waking the multi handle is allowed from another thread. The inner scope ends the
        // callback's registration before the result is judged.
        const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
        curl_multi_add_handle(multi, e);
        int running = 1;
        while (running && !stop.stop_requested()) {
            multiCode = curl_multi_perform(multi, &running);
            if (multiCode != CURLM_OK || !running)
                break;
            // Waits at most a second, and less when the network, one of libcurl's timers or the
            // stop wakes it.
            multiCode = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            if (multiCode != CURLM_OK)
                break;
        }
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                code = msg->data.result;
                finished = true;
            }
        }
        // Ends a transfer still running after a stop, and lets the next request add the handle
        // again.
        curl_multi_remove_handle(multi, e);
    }
    // The lists are freed only after the handle has left the multi handle, and the options are
    // cleared so that it keeps no pointer to them.
    curl_slist_free_all(headers);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_CONNECT_TO, nullptr);
    curl_slist_free_all(connectTo);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);

    const QString curlMessage = m_handle->errors[0] ? QString::fromUtf8(m_handle->errors)
                                                    : QString::fromUtf8(curl_easy_strerror(code));
    // A stop, a refused type and an oversized body all end the transfer from a callback, which
    // libcurl reports as a failure of its own. They are tested first, or they would pass for
    // network errors; the stop wins over the rest.
    if (stop.stop_requested()) {
        r.error = FetchError::Aborted;
        r.message = str::fetch_stopped.Text();
    } else if (hop.mimeRefused) {
        r.error = FetchError::MimeRefused;
        r.message = ProgramText(str::fetch_type_refused, {r.mimeType});
    } else if (hop.tooLarge) {
        r.error = FetchError::TooLarge;
        r.bytes.clear(); // a cut answer is no page: nothing of it is kept
        r.message = ProgramText(str::fetch_too_large, {BodyLimitText(request.bodyLimit)});
    } else if (!finished) {
        // The transfer ended without libcurl's word on it: name what ended it.
        r.error = FetchError::Network;
        r.message = multiCode != CURLM_OK
                        ? ProgramText(str::fetch_transfer_failed, {QString::fromUtf8(curl_multi_strerror(multiCode))})
                        : str::fetch_transfer_cut.Text();
    } else if (code != CURLE_OK) {
        long connectCode = 0;
        curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        r.message = curlMessage;
        // A proxy that answers the tunnel request with 407 gives Proxy and proxyStatus 407.
        // Further down, a failed connection through a proxy also counts as the proxy's fault, as
        // long as no page headers had come.
        if (viaProxy && connectCode >= 300) {
            r.error = FetchError::Proxy;
            r.proxyStatus = int(connectCode);
        } else if (isTlsFailure(code)) {
            r.error = FetchError::Tls;
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.error = FetchError::Timeout;
        } else if (viaProxy && !hop.inBody
                   && (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_PROXY)) {
            r.error = FetchError::Proxy;
        } else {
            r.error = FetchError::Network;
        }
    } else if (!hop.inBody) {
        // libcurl saw no error, yet no complete header block came; a status of 0 means there was
        // no answer at all.
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        r.status = int(status);
        if (r.status == 0) {
            r.error = FetchError::Network;
            r.message = str::fetch_no_answer;
        }
    }
    // Keeps the rule that status 0 means no answer: a failure before the headers were complete
    // leaves no status behind.
    if (!hop.inBody)
        r.status = r.error == FetchError::None ? r.status : 0;
}

// Sends a plain GET with the page's proxy and agent but without its extra headers, body or MIME
// filter. transfer() follows no redirect, so a 302 is taken as an answer too.
bool Fetcher::faviconAnswers(const FetchRequest &request, const QString &url, const std::stop_token &stop)
{
    FetchRequest probe;
    probe.url = url;
    probe.userAgent = request.userAgent;
    probe.proxy = request.proxy;
    probe.timeoutMs = request.timeoutMs;
    probe.bodyLimit = kProbeLimit;
    probe.caFile = request.caFile;
    probe.connectTo = request.connectTo;
    FetchResult answer;
    m_progress.phase = FetchPhase::Probe;
    transfer(probe, url, answer, stop, true);
    return answer.ok() && (answer.status == 200 || answer.status == 302);
}

FetchResult Fetcher::fetch(const FetchRequest &request, std::stop_token stop)
{
    FetchResult r;
    m_progress.phase = FetchPhase::Connecting;
    // Every way out passes here, so the phase always ends as Done. Once a stop was asked for, any
    // other error is reported as Aborted.
    auto finish = [&](FetchError error, const QString &message) {
        if (stop.stop_requested() && error != FetchError::None) {
            r.error = FetchError::Aborted;
            r.message = str::fetch_stopped.Text();
        } else if (error != FetchError::None) {
            r.error = error;
            r.message = message;
        }
        m_progress.phase = FetchPhase::Done;
        return r;
    };
    if (stop.stop_requested())
        return finish(FetchError::Aborted, str::fetch_stopped.Text());
    QString url;
    try {
        url = DomainConverter().EncodeURL(request.url);
    } catch (const std::exception &e) {
        return finish(FetchError::BadUrl, QString::fromUtf8(e.what()));
    }

    for (;;) {
        r.url = url;
        transfer(request, url, r, stop, false);
        if (!r.ok())
            return finish(r.error, r.message);
        QString target;
        if (!request.followRedirects || !LocationOf(r.headers, target))
            break;
        // A relative target is resolved against the URL just asked, not the first one.
        target = AbsoluteLink(url, target);
        if (target.isEmpty() || SameUrlKey(target) == SameUrlKey(url))
            break; // a redirect to the page itself: this answer is final
        // The target is compared with the first URL and all targets followed so far: with A to B
        // and back to A, the second redirect ends as RedirectLoop.
        const QString key = SameUrlKey(target);
        bool seen = SameUrlKey(request.url) == key;
        for (const QString &earlier : r.redirects)
            seen = seen || SameUrlKey(earlier) == key;
        if (seen)
            return finish(FetchError::RedirectLoop, ProgramText(str::fetch_redirect_loop, {target}));
        // Tested before appending, so a maximum of 20 follows twenty redirects and fails on the
        // next one.
        if (r.redirects.size() >= request.maxRedirects)
            return finish(FetchError::TooManyRedirects,
                          ProgramText(str::fetch_too_many_redirects, {QString::number(request.maxRedirects)}));
        r.redirects.append(target);
        url = target;
        m_progress.phase = FetchPhase::Redirect;
        if (stop.stop_requested())
            return finish(FetchError::Aborted, str::fetch_stopped.Text());
    }

    // Done before the status is judged, so a failing answer carries its text as well.
    if (request.decodeText && !r.bytes.isEmpty())
        r.text = request.stronglyUtf8 ? TEncodeClass::FromUtf8(r.bytes) : m_handle->encoder.ConvertCharsetData(r.bytes);

    const int code = r.status;
    // 404 is a failure. 503 becomes an answer only when the request accepts such bodies and this
    // one has at least 51 bytes.
    bool answered = code < 400 || code > 600;
    if (!answered && code >= 500 && code <= 599 && request.acceptServerErrorBody && r.bytes.size() > 50)
        answered = true;
    if (!answered)
        return finish(FetchError::HttpStatus, ProgramText(str::fetch_http_status, {QString::number(code)}));

    if (request.wantTitle && request.decodeText)
        r.title = PageTitle(m_handle->titleParser, r.text, r.bytes.size());
    if (request.wantFavicon && request.decodeText) {
        // Resolved against the last URL asked, since the page may have come from a redirect
        // target.
        r.favicon = FaviconCandidate(r.text, r.bytes.size(), r.url);
        if (!r.favicon.isEmpty() && !faviconAnswers(request, r.favicon, stop))
            r.favicon.clear();
    }
    // A stop during the favicon probe only made the probe fail; here it ends the whole fetch as
    // Aborted.
    if (stop.stop_requested())
        return finish(FetchError::Aborted, str::fetch_stopped.Text());
    return finish(FetchError::None, {});
}

} // namespace qx
