#pragma once
// What a test of the competitor search from the main window sets up around it: a data root (filled by
// the caller first when it likes, as a first start fills it), the settings store with every endpoint
// at the fake services, the parameter cache, no name lookups, the parameter fetchers and the window's
// registration. All of it is undone when the object goes.
#include "positions/tests/competitors/CompetitorFixture.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeServices.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace qx::test {

class CompetitorShell {
public:
    explicit CompetitorShell(const std::function<void(const QString &home)> &prepare = {})
    {
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        if (prepare)
            prepare(m_home.path());
        m_store = std::make_unique<TSettingsStore>(m_home.path() + "/dataparam.ini");
        TSettingsStore::SetInstance(m_store.get());
        RegisterWebEndpoints(*m_store);
        QString error;
        m_ready = m_fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error);
        EXPECT_TRUE(m_ready) << error.toStdString();
        m_fakes.Apply(*m_store);
        QDir().mkpath(m_home.path() + "/projects/cash");
        m_cache = std::make_unique<TCashClass>(m_home.path() + "/projects/cash/");
        m_cache->LoadOptList();
        m_cache->LoadCash();
        m_cache->WaitLoaded();
        TCashClass::SetInstance(m_cache.get());
        SetNameLookup(&m_names);
        RegisterSiteParameterFetches();
        RegisterFindConcurentWindow();
    }
    ~CompetitorShell()
    {
        SetCompetitorWindowDialogs({});
        SetNameLookup(nullptr);
        TCashClass::SetInstance(nullptr);
        TSettingsStore::SetInstance(nullptr);
    }
    CompetitorShell(const CompetitorShell &) = delete;
    CompetitorShell &operator=(const CompetitorShell &) = delete;

    bool Ready() const { return m_ready; }
    QString Home() const { return m_home.path(); }
    TSettingsStore &Store() { return *m_store; }

private:
    QTemporaryDir m_home, m_runtime;
    std::unique_ptr<TSettingsStore> m_store;
    TFakeServices m_fakes;
    std::unique_ptr<TCashClass> m_cache;
    NoNames m_names;
    bool m_ready = false;
};

} // namespace qx::test
