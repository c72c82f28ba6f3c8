#include "ProxyCheckSettings.h"

#include "ProxyCheckerList.h"
#include "settings/SettingsStore.h"

namespace {


bool wholeNumber(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

void qx::SetCheckOptions(TProxyCheckerList &list, const TSettingsStore &store, TProxySwitcherList *geoProxies)
{
    int timeout = 0;
    if (wholeNumber(store.ValueOf(QStringLiteral("Edit10")), &timeout))
        list.SetfTimeOut(timeout);
    list.FUseGeoLocation = store.BoolOf(QStringLiteral("CheckBox40"));
    list.FGeoProxyList = list.FUseGeoLocation && store.BoolOf(QStringLiteral("CheckBox41")) ? geoProxies : nullptr;
    const QString host = store.ValueOf(QStringLiteral("Edit8"));
    const QString port = store.ValueOf(QStringLiteral("Edit9"));
    int portNumber = 0;
    if (store.BoolOf(QStringLiteral("CheckBox39")) && !host.isEmpty() && wholeNumber(port, &portNumber)) {
        list.FUseConnectTest = true;
        list.FConnectHost = host;
        list.FConnectPort = port;
        list.SetCheckTarget({host, port.trimmed()});
    } else {
        list.FUseConnectTest = false;
        const QString named = store.Endpoint(QLatin1String(kProxyCheckTargetEndpoint));
        list.SetCheckTarget(ProxyCheckTarget::FromUrl(named).value_or(
            *ProxyCheckTarget::FromUrl(QLatin1String(kProxyCheckTargetDefault))));
    }
}
