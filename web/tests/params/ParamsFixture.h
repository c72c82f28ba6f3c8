#pragma once
// A data folder with projects/cash/ and projects/freeTemp/, the program-wide cache and settings store
// over it, and a loopback server whose address every endpoint the tests use points at.
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/tests/http/TestHttpServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ParamsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/cash"));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/freeTemp"));
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
        restartCache();
    }
    void TearDown() override
    {
        TCashClass::SetInstance(nullptr);
        m_cache.reset();
        qx::TSettingsStore::SetInstance(nullptr);
    }
    void restartCache()
    {
        TCashClass::SetInstance(nullptr);
        m_cache.reset();
        m_cache = std::make_unique<TCashClass>(m_tmp.path() + "/projects/cash/", [] { return QDate(2024, 3, 10); });
        m_cache->LoadOptList();
        m_cache->LoadCash();
        m_cache->WaitLoaded();
        TCashClass::SetInstance(m_cache.get());
    }
    // Points an endpoint at the loopback server (`host` "127.0.0.1" or "localhost").
    void point(const char *endpoint, const QString &host = "127.0.0.1")
    {
        m_store->SetEndpoint(endpoint, QString("http://%1:%2").arg(host).arg(m_server.port()));
    }
    int requestsTo(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : m_server.requests())
            if (r.target == path || r.target.startsWith(path + "?"))
                ++n;
        return n;
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
    std::unique_ptr<TCashClass> m_cache;
    TestHttpServer m_server;
};
