// Reading and writing whole files in the sitemap tests, and a data root with one site.
#pragma once

#include "sitemap/lib/SiteMapItemsNew.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A data root of its own with the site "example.test"; m_out is a folder in it for generated files.
class OneSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_list = std::make_unique<TSiteMapItemsNew>(m_dir.path() + "/");
        m_site = m_list->AddURL("example.test");
        ASSERT_NE(m_site, nullptr);
        m_out = m_dir.path() + "/out/";
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TSiteMapItemsNew> m_list;
    TSiteMapItemNew *m_site = nullptr;
    QString m_out;
};
