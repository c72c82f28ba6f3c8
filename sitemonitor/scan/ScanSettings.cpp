/*
 * Builds a scan's settings from the store's named entries, parsing the pause from free text.
 */
#include "ScanSettings.h"

#include "foundation/core/DataFolder.h"

namespace qx {

// " 250 " is trimmed to 250 and "-5" becomes 0, while an empty text, "1.5" or a number too large
// for 64 bits gives 1500.
int64_t ScanSettings::PauseFromText(const QString &text)
{
    bool ok = false;
    const int64_t v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 1500;
    return v < 0 ? 0 : v;
}

ScanSettings ScanSettings::FromStore()
{
    ScanSettings s;
    TSettingsStore *store = TSettingsStore::Instance();
    if (!store)
        return s;
    s.pauseMs = PauseFromText(store->ValueOf(QStringLiteral("Edit4")));
    s.skipHidden = store->BoolOf(QStringLiteral("CheckBox31"));
    s.useProxies = store->BoolOf(QStringLiteral("CheckBox29"));
    s.checkUpdates = store->BoolOf(QStringLiteral("CheckBox36"));
    s.usesPaths = store->GetUsesPaths(DataRoot());
    store->GetYandexApiKeyInfo(s.xmlApi);
    return s;
}

} // namespace qx
