/*
 * Builds the objects a console driver shares through static instance pointers, and withdraws them
 * at the end. Open must succeed before OpenCache is called: it prepares the data root and installs
 * the settings store.
 */
#include "ToolEnvironment.h"

#include "foundation/core/DataFolder.h"
#include "web/cache/CashClass.h"
#include "web/params/SiteParamRows.h"

#include <QDir>
#include <stdexcept>

namespace qx {

ToolEnvironment::ToolEnvironment() = default;

ToolEnvironment::~ToolEnvironment()
{
    // A pointer is cleared only while it still names this object's own instance, so a later
    // replacement stays installed. This runs before the members are destroyed.
    if (m_cache && TCashClass::Instance() == m_cache.get())
        TCashClass::SetInstance(nullptr);
    if (m_store && TSettingsStore::Instance() == m_store.get())
        TSettingsStore::SetInstance(nullptr);
}

bool ToolEnvironment::Open(QString *error)
{
    if (!PrepareDataRoot(error))
        return false;
    // Outside an installation (no shipped tree beside the tool) the parameter cache still gets its folder.
    QDir().mkpath(DataPath(QStringLiteral("projects/cash")));
    m_store = std::make_unique<TSettingsStore>(DataPath(QStringLiteral("dataparam.ini")));
    // The addresses are registered first so that LoadAll covers them.
    RegisterWebEndpoints(*m_store);
    m_store->LoadAll();
    TSettingsStore::SetInstance(m_store.get());
    m_language.InitLanguageFile();
    m_language.SetConstantValues();
    return true;
}

bool ToolEnvironment::OpenCache(QString *error)
{
    try {
        m_cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder());
        m_cache->LoadOptList();
        m_cache->LoadCash();
        m_cache->WaitLoaded();
        // Installed last, after loading has finished: an exception on the way leaves the new cache
        // uninstalled.
        TCashClass::SetInstance(m_cache.get());
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    RegisterSiteParameterFetches();
    return true;
}

} // namespace qx
