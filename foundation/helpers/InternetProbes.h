#pragma once
// Internet probes, safe on worker threads. Requests honour the usual proxy variables (http_proxy,
// https_proxy, no_proxy) and never follow redirects.
#include <QString>
#include <atomic>
#include <cstdint>

namespace qx {

// Whether the machine has a route to the outside (a default route on an interface that is up).
[[nodiscard]] bool CheckInternetConnection();
// The size of the first block of the body that GET `url` delivers (agent "Mozilla", no caches);
// 0 when nothing could be fetched.
int32_t GetUrlSize(const QString &url, int timeoutMs = 30000);
// True when GET `url` answers 200 or 302 (agent "InetURL:/1.0", no caches). A text without a
// scheme gets "http://" in front; one with a scheme ("https://x") keeps it. False on any error.
[[nodiscard]] bool CheckUrlExists(const QString &url, int timeoutMs = 30000);
// The status code GET `url` answers as CheckUrlExists asks it (0 when nothing answered); a cleared
// `running` ends the request within a second.
int32_t GetUrlStatusCode(const QString &url, int timeoutMs, const std::atomic<bool> *running = nullptr);
// The address CheckUrlExists asks for: `url` trimmed, with "http://" in front when it has no scheme.
QString UrlWithScheme(const QString &url);

} // namespace qx
