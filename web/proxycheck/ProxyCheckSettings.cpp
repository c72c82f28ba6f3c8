/*
 * Reads the checker page's stored values and copies them into a checker list. The check target
 * depends on the CONNECT test: when that is ticked with a host and a whole-number port, both serve
 * as target, otherwise the configured endpoint does.
 */
#include "ProxyCheckSettings.h"

#include "ProxyCheckerList.h"
#include "settings/SettingsStore.h"

namespace {

// On failure, empty text included, *value becomes 0, so callers must test the result before using
// it.
bool wholeNumber(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

int qx::CheckThreads(const TSettingsStore &store)
{
    int threads = 0;
    if (!wholeNumber(store.ValueOf(QStringLiteral("ComboBox8")), &threads))
        threads = kDefaultCheckThreads;
    // A stored 0 becomes 1 and 900 becomes 500, while unreadable text has already become 50.
    return qBound(1, threads, kMaxCheckThreads);
}

void qx::SetCheckOptions(TProxyCheckerList &list, const TSettingsStore &store, TProxySwitcherList *geoProxies)
{
    int timeout = 0;
    if (wholeNumber(store.ValueOf(QStringLiteral("Edit10")), &timeout))
        list.SetfTimeOut(timeout);
    list.FUseGeoLocation = store.BoolOf(QStringLiteral("CheckBox40"));
    // The location proxies apply only when both boxes are ticked; otherwise any list set earlier
    // is cleared.
    list.FGeoProxyList = list.FUseGeoLocation && store.BoolOf(QStringLiteral("CheckBox41")) ? geoProxies : nullptr;
    const QString host = store.ValueOf(QStringLiteral("Edit8"));
    QString marker = store.ValueOf(QStringLiteral("Edit17"));
    const QString port = store.ValueOf(QStringLiteral("Edit9"));
    int portNumber = 0;
    if (store.BoolOf(QStringLiteral("CheckBox39")) && !host.isEmpty() && wholeNumber(port, &portNumber)) {
        list.FUseConnectTest = true;
        list.FConnectHost = host;
        list.FConnectPort = port;
        list.SetCheckTarget({host, port.trimmed(), QStringLiteral("/"), marker});
    } else {
        list.FUseConnectTest = false;
        const QString named = store.Endpoint(QLatin1String(kProxyCheckTargetEndpoint));
        std::optional<ProxyCheckTarget> target = ProxyCheckTarget::FromUrl(named);
        if (!target) {
            // The default target's page is known by its title.
            target = ProxyCheckTarget::FromUrl(QLatin1String(kProxyCheckTargetDefault));
            // A marker the user entered wins even on the default target.
            if (marker.isEmpty())
                marker = QLatin1String(kProxyCheckTargetDefaultMarker);
        }
        target->marker = marker;
        list.SetCheckTarget(*target);
    }
}
