/*
 * Splits a proxy list in one pass into the entries to check, in their old order, and a message
 * about the rest.
 */
#include "ProxyChecking.h"

#include "ProxyStrings.h"
#include "foundation/core/DelphiFormat.h"

namespace qx {

QVector<ProxyCheckEntry> CheckableProxies(const QVector<ProxyCheckEntry> &proxies, QString *refused)
{
    QVector<ProxyCheckEntry> out;
    int left = 0;
    QString why;
    for (const ProxyCheckEntry &p : proxies) {
        if (p.password.isEmpty() && !p.passwordProblem.isEmpty()) {
            // True only for the first refusal: with 3 left out, the message carries 3 and the
            // first one's reason.
            if (left++ == 0)
                why = p.passwordProblem;
            continue;
        }
        out.append(p);
    }
    if (refused)
        *refused = left == 0 ? QString()
                             : Format(str::proxycheckpassunreadable, {FormatArg::fromInt(left), FormatArg::fromStr(why)});
    return out;
}

} // namespace qx
