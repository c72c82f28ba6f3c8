#pragma once
// The settings a parameter scan reads when its worker is created.
#include "settings/SettingsStore.h"

#include <QStringList>
#include <cstdint>

namespace qx {

struct ScanSettings {
    int64_t pauseMs = 1500;
    bool skipHidden = false;
    bool useProxies = false;
    bool checkUpdates = false;
    QStringList usesPaths;
    TxmlApiPackeg xmlApi;

    // From the program's settings store (the defaults when there is none).
    static ScanSettings FromStore();
    // The pause text: a whole number, else 1500; a negative pause is 0.
    static int64_t PauseFromText(const QString &text);
};

} // namespace qx
