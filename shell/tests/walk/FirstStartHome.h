#pragma once
// The walk's data folder: the program's folders of a first start (the shipped projects tree copied in,
// the settings store over its dataparam.ini) and a runtime folder for the main window's local server.
#include "foundation/core/DataFolder.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class FirstStartHome {
public:
    // In a fixture's SetUp (it asserts).
    void Install()
    {
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        ASSERT_TRUE(qx::CopyTreeNoOverwrite(QStringLiteral(QX_SOURCE_DIR "/projects"),
                                            m_home.path() + QStringLiteral("/projects")));
        m_store = std::make_unique<qx::TSettingsStore>(m_home.path() + QStringLiteral("/dataparam.ini"));
        qx::TSettingsStore::SetInstance(m_store.get());
    }
    ~FirstStartHome() { qx::TSettingsStore::SetInstance(nullptr); }
    QString Path(const QString &rel) const { return m_home.filePath(rel); }

private:
    QTemporaryDir m_home, m_runtime;
    std::unique_ptr<qx::TSettingsStore> m_store;
};
