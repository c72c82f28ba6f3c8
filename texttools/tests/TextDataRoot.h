/*
 * Each test gets its own temporary folder, reached through an environment variable and a settings
 * store that SetUp installs process-wide. TearDown uninstalls the store before the members are
 * destroyed, and the store goes before the folder its file lies in.
 */
#pragma once
// A data folder for the text tools' tests (projects/list and projects/content_analiz made) with a
// settings store installed, and its files written and read by relative path.
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TextDataRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/content_analiz"));
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
    }
    void TearDown() override
    {
        // A worker still running here could ask for the store that the next step takes away.
        EXPECT_EQ(qx::LiveWorkers(), 0);
        qx::TSettingsStore::SetInstance(nullptr);
    }
    QString path(const QString &relative) const { return m_tmp.path() + "/" + relative; }
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(path(relative));
        // The marker tells a file that cannot be opened from an empty one, which gives no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
};
