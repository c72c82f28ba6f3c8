// Link databases made by the sqlite3 shell with the file format's own statements, and a site project
// over them, for the link-database editor's tests.
#pragma once

#include "sitemap/tests/lib/SqliteCli.h"
#include "sitemap/tests/lib/TestFiles.h"
#include "sitemap/lib/SiteMapDBEditModel.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"

#include "foundation/testsupport/WaitFor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace dbedit {

inline const char *kPagesSql =
    "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT,"
    "[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
    "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);"
    "CREATE INDEX urlindex ON [dumptable]([urlid]);";
inline const char *kOutsideSql =
    "CREATE TABLE dumpouturl ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[urlsize] REAL, "
    "[datescan] VARCHAR(12), [isbreakurl] INTEGER, [errorurl] TEXT, [targeturl] TEXT);"
    "CREATE INDEX outurlindex ON [dumpouturl]([urlid]);";
inline const char *kImagesSql =
    "CREATE TABLE dumpimages ([imgid] INTEGER PRIMARY KEY,[imgurl] TEXT,[imglowerurl] TEXT,[imgoriginalurl] TEXT,"
    "[imgtargeturl] TEXT,[datescan] VARCHAR(12), [isbreakimg] INTEGER, [errorimg] TEXT);"
    "CREATE INDEX imgindex ON [dumpimages]([imgid]);";

// A wait window that records what a worker tells it.
class RecordingWaitWindow : public TSiteMapWaitWindow {
public:
    void SetPercent(int32_t p) override { percent = p; }
    void SetStatusText(const QString &t) override
    {
        if (statuses.isEmpty() || statuses.last() != t)
            statuses << t;
    }
    void WorkerPrepared(TThreadObject *) override { ++prepared; }
    void WorkerFinished(const QString &error) override
    {
        ++finished;
        finishedError = error;
    }
    std::atomic<int> percent{0};
    int prepared = 0, finished = 0;
    QStringList statuses;
    QString finishedError;
};

// A site "example.test" whose database file the sqlite3 shell fills before the editor opens it.
class EditorFixture : public OneSiteTest {
protected:
    void SetUp() override
    {
        OneSiteTest::SetUp();
        m_db = m_site->GetDbFileName();
    }
    void TearDown() override
    {
        m_editor.reset();
        m_site->CloseDb();
    }
    // Runs statements with the shell; its output.
    QString shell(const QString &sql) { return cli(m_db, sql); }
    // Loads the three lists the way the editor does.
    void load()
    {
        m_editor = std::make_unique<qx::SiteMapDBEditor>(m_site);
        auto loader = qx::MakeWorker<TSiteMapDBLoaderNew>(&m_wait, m_site, m_editor.get());
        loader->ProcessAction();
        ASSERT_TRUE(loader->WaitFor(120000));
        m_loadError = loader->ResultText();
    }
    qx::SiteMapDBEditList &list(int tab) { return m_editor->List(tab); }

    QString m_db;
    RecordingWaitWindow m_wait;
    std::unique_ptr<qx::SiteMapDBEditor> m_editor;
    QString m_loadError;
};

} // namespace dbedit
