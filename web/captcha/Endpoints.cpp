#include "Endpoints.h"

#include "settings/SettingsStore.h"

QString qx::EndpointAddress(const QString &name, const QString &defaultAddress)
{
    TSettingsStore *store = TSettingsStore::Instance();
    if (!store)
        return defaultAddress;
    store->RegisterEndpoint(name, defaultAddress);
    return store->Endpoint(name);
}
