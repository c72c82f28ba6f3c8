#pragma once
// The start-up of a console driver, as the program does it without windows: the data root prepared (the
// shipped tree copied at first start), the settings store with every outside address loaded and
// installed, the language file read; then, separately, the parameter cache loaded and installed and the
// site-parameter fetches registered. The destructor uninstalls what it installed.
//
//     qx::ToolEnvironment env;
//     if (!env.Open(&error) || !env.OpenCache(&error)) { print error; return 1; }
#include "foundation/locale/LacaleAppObject.h"
#include "settings/SettingsStore.h"

#include <QString>
#include <memory>

class TCashClass;

namespace qx {

class ToolEnvironment {
public:
    ToolEnvironment();
    ~ToolEnvironment();
    ToolEnvironment(const ToolEnvironment &) = delete;
    ToolEnvironment &operator=(const ToolEnvironment &) = delete;

    // Data root, settings store (installed), language file. False with the reason when the data root
    // cannot be prepared.
    [[nodiscard]] bool Open(QString *error);
    // The parameter cache (installed) and the site-parameter fetches. False with the cache's reason.
    [[nodiscard]] bool OpenCache(QString *error);

    TSettingsStore &Store() { return *m_store; }
    TLacaleAppObject &Language() { return m_language; }
    bool Russian() const { return m_language.Language() == TLacaleAppObject::Russian; }

private:
    std::unique_ptr<TSettingsStore> m_store;
    TLacaleAppObject m_language;
    std::unique_ptr<TCashClass> m_cache;
};

} // namespace qx
