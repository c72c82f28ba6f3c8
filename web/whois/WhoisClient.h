#pragma once
// One whois question over a plain TCP connection: the question and CR LF are sent, the answer is read
// until the server closes (at most 1 MB), decoded as UTF-8 or else Windows-1251, and lower-cased. The
// connection ends at the time-out and when `stop` is requested.
#include <QString>
#include <stop_token>

namespace qx {

constexpr qsizetype kWhoisAnswerCap = 1024 * 1024;

// `address` is "host" or "host:port" (port 43 when none). False with `error` set when the server
// cannot be reached, does not answer within `timeoutMs`, or the question was stopped.
bool WhoisAsk(const QString &address, const QString &question, int timeoutMs, std::stop_token stop,
              QString &answer, QString *error = nullptr);

} // namespace qx
