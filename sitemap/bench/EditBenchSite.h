#pragma once
// The link-database editor benchmarks' site: a project of its own data root whose pages the sqlite3
// program wrote (no code of ours), with many equal sizes, dates and flags, as a crawl leaves them.
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

struct EditBenchSite {
    explicit EditBenchSite(int rows)
    {
        root = dir.path() + "/";
        list = std::make_unique<TSiteMapItemsNew>(root);
        site = list->AddURL("bench.test");
        db = site->GetDbFileName();
        QProcess p;
        p.start("sqlite3",
                {db, QStringLiteral(
                         "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] "
                         "TEXT,[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
                         "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                         "INSERT INTO dumptable SELECT i,'http://bench.test/section-'||(i%97)||'/page-'||i||'.html',"
                         "'x','/page-'||i||'.html',(i%50)*0.75,CASE WHEN i%2 THEN '01.12.2026' ELSE '02.12.2026' END,"
                         "(i%13=0),'2026-11-'||(10+i%20),'weekly','0.'||(1+i%9),CASE WHEN i%13=0 THEN '404 Not Found' "
                         "ELSE '' END,'http://bench.test/section-'||(i%97)||'/' FROM n;")
                         .arg(rows)});
        p.waitForFinished(-1);
    }
    ~EditBenchSite() { site->CloseDb(); }
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<TSiteMapItemsNew> list;
    TSiteMapItemNew *site = nullptr;
    QString db;
};

} // namespace
