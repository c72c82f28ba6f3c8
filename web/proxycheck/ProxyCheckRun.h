#pragma once
// The options of a check run as the check-run dialog holds them, and the result-file line of a checked
// proxy. Tests and the console driver fill the options without any window.
#include <QString>

class TProxyCheckerItem;

namespace qx {

inline constexpr char16_t kDefaultProxyLineTemplate[] = u"{host}:{port}:{user}:{pass}";

struct ProxyCheckRunOptions {
    bool writeFiles = false;   // write checked proxies to result files
    QString folder;            // the folder of the result files
    QString lineTemplate = QString::fromUtf16(kDefaultProxyLineTemplate);
    bool removeEmptySeparators = true;
    int delayMs = 200;         // pause between one thread's checks
    int threads = 1;           // proxies checked at once
};

// The line of a checked proxy: the template filled, trimmed; with the separator rule, "::" collapsed
// (while the first "::" stands after the first character) and one trailing ":" removed.
QString ProxyResultLine(const TProxyCheckerItem &item, const QString &lineTemplate, bool removeEmptySeparators);

// The result file of a checked proxy: <folder>/succesfuly/ or wrong/, then HTTP.txt, SOCKS4.txt or
// SOCKS5.txt. `folder` ends with '/'.
QString ProxyResultFile(const TProxyCheckerItem &item, const QString &folder);

// Appends the item's line with CR LF to its result file, making the folders. False with the file and
// the system's words in `error` (chproxy_result_not_written) when the line could not be written whole;
// the file then keeps what it had before.
[[nodiscard]] bool AppendProxyResult(const TProxyCheckerItem &item, const QString &folder, const QString &lineTemplate,
                                     bool removeEmptySeparators, QString *error = nullptr);

} // namespace qx
