/*
 * These probes answer three questions: whether the machine has a default route, how large the
 * first block of a URL's body is, and which status code a URL answers with. The route check reads
 * the kernel's tables under /proc and sends nothing. The other two build a Probe, which holds a
 * configured curl handle, add a write callback that stops the transfer at the first block, and run
 * it blocking in the calling thread. CheckUrlExists is GetUrlStatusCode with its code judged.
 */
#include "InternetProbes.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <curl/curl.h>
#include <mutex>

namespace qx {

namespace {

// curl_global_init has to finish before any handle is used; call_once makes threads that arrive
// together wait for the one that runs it.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the handle and its header list for one request. When no handle could be created both
// pointers stay null, so callers test curl before they set further options.
struct Probe {
    CURL *curl = nullptr;
    curl_slist *headers = nullptr;
    Probe(const QString &url, const char *agent, int timeoutMs)
    {
        initCurl();
        curl = curl_easy_init();
        if (!curl)
            return;
        // curl copies string options, so this buffer may end with the constructor. The header list
        // is not copied and has to live as long as the handle uses it.
        const QByteArray u = url.toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, u.constData());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    ~Probe()
    {
        if (curl)
            curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

// Keeps the size of the first block and stops the transfer there.
size_t firstBlock(char *, size_t size, size_t count, void *userdata)
{
    *static_cast<size_t *>(userdata) = size * count;
    // Taking fewer bytes than offered makes curl end with CURLE_WRITE_ERROR, so the callers count
    // that result as success.
    return 0;
}

bool hasDefaultRoute()
{
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        // The first line holds the column titles.
        v4.readLine();
        while (!v4.atEnd()) {
            const QList<QByteArray> f = v4.readLine().simplified().split(' ');
            // Iface Destination Gateway Flags ...: destination 0, flags with RTF_UP (1).
            if (f.size() > 3 && f[0] != "lo" && f[1] == "00000000" && (f[3].toUInt(nullptr, 16) & 1))
                return true;
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        while (!v6.atEnd()) {
            const QList<QByteArray> f = v6.readLine().simplified().split(' ');
            // dest, dest prefix, ..., flags (9th), device (10th): ::/0 via an interface but lo.
            if (f.size() >= 10 && f[0] == QByteArray(32, '0') && f[1] == "00" && f[9] != "lo" &&
                (f[8].toUInt(nullptr, 16) & 1))
                return true;
        }
    }
    return false;
}

} // namespace

bool CheckInternetConnection()
{
    try {
        return hasDefaultRoute();
    } catch (...) {
        return false;
    }
}

int32_t GetUrlSize(const QString &url, int timeoutMs)
{
    Probe p(url, "Mozilla", timeoutMs);
    if (!p.curl)
        return 0;
    size_t first = 0;
    curl_easy_setopt(p.curl, CURLOPT_WRITEFUNCTION, firstBlock);
    curl_easy_setopt(p.curl, CURLOPT_WRITEDATA, &first);
    const CURLcode rc = curl_easy_perform(p.curl);
    if (rc != CURLE_OK && rc != CURLE_WRITE_ERROR)
        return 0;
    // Clamped before the cast, so a size past INT32_MAX cannot turn negative.
    return int32_t(std::min<size_t>(first, INT32_MAX));
}

QString UrlWithScheme(const QString &url)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString text = url.trimmed();
    return scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text;
}

int32_t GetUrlStatusCode(const QString &url, int timeoutMs, const std::atomic<bool> *running)
{
    Probe p(UrlWithScheme(url), "InetURL:/1.0", timeoutMs);
    if (!p.curl)
        return 0;
    size_t first = 0;
    curl_easy_setopt(p.curl, CURLOPT_WRITEFUNCTION, firstBlock);
    curl_easy_setopt(p.curl, CURLOPT_WRITEDATA, &first);
    // curl calls the progress function only with NOPROGRESS off. A non-zero return aborts the
    // request with a code other than the two accepted below, so a cancelled request gives 0. The
    // flag has to outlive the call.
    if (running) {
        curl_easy_setopt(p.curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(p.curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(running));
        curl_easy_setopt(p.curl, CURLOPT_XFERINFOFUNCTION,
                         +[](void *flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                             return static_cast<std::atomic<bool> *>(flag)->load() ? 0 : 1;
                         });
    }
    const CURLcode rc = curl_easy_perform(p.curl);
    if (rc != CURLE_OK && rc != CURLE_WRITE_ERROR)
        return 0;
    long code = 0;
    curl_easy_getinfo(p.curl, CURLINFO_RESPONSE_CODE, &code);
    return int32_t(code);
}

bool CheckUrlExists(const QString &url, int timeoutMs)
{
    const int32_t code = GetUrlStatusCode(url, timeoutMs);
    // Redirects are not followed, so a 302 arrives here as itself and its target is not checked.
    return code == 200 || code == 302;
}

} // namespace qx
