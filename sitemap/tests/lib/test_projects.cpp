#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SitemapProjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/";
        // Protected FTP secrets use a key of their own in this test's config folder.
        qputenv("XDG_CONFIG_HOME", (m_root + "config").toUtf8());
    }
    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(SitemapProjects, ProgramWrittenFileRoundTripsByteIdentical)
{
    QString binPath, id;
    {
        TSiteMapItemsNew list(m_root);
        TSiteMapItemNew *p = list.AddURL("Example.COM:8080");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->URL, "example.com:8080");
        id = p->Id();
        p->Note = QString::fromUtf8("Заметка\r\nвторая строка");
        p->Favicon = QByteArray("\x00\x00\x01\x00icon", 8);
        p->IgnoredPrefixes = {"/admin", "/tmp"};
        p->Stats.LinksFound = 42;
        p->Stats.LinksProcessed = 40;
        p->Stats.BrokenImages = 3;
        p->Stats.BytesLoaded = 1234567;
        p->Stats.SetCurrentURL("http://example.com:8080/a");
        p->Stats.CurrentPageMeta = 1;
        p->FTPInfo.UseFTP = true;
        p->FTPInfo.Host = "ftp.example.com";
        p->FTPInfo.UserName = "user";
        p->FTPInfo.Password = "p@ss";
        p->Generator.Gzip = true;
        p->Generator.EntriesPerPart = 500;
        p->Sections = {QString::fromUtf8("Мои"), "Work"};
        p->SectionsModified = true;
        p->Params.SetFIntChangeFreq(0, 0);
        ASSERT_TRUE(p->SaveParams());
        ASSERT_TRUE(p->SaveData());
        binPath = p->BinFileName();
        EXPECT_FALSE(p->Modified);
    }
    const QByteArray written = readFile(binPath);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_FALSE(written.contains("p@ss")); // never in the clear

    TSiteMapItemsNew list(m_root);
    list.LoadAll();
    ASSERT_EQ(list.GetCount(), 1);
    TSiteMapItemNew *p = list.GetURL(0);
    EXPECT_EQ(p->Id(), id);
    EXPECT_FALSE(p->Modified);
    EXPECT_EQ(p->WriteBinary(), written);
    EXPECT_EQ(p->FTPInfo.Password, "p@ss");
    EXPECT_EQ(p->Note, QString::fromUtf8("Заметка\r\nвторая строка"));
    EXPECT_EQ(p->Sections, QStringList({QString::fromUtf8("Мои"), "Work"}));
    EXPECT_EQ(p->Params.ChangeFreq, "");
    EXPECT_EQ(p->Params.IntChangeFreq, 0);
    EXPECT_EQ(p->MimeTypes, TSiteMapItemNew::DefaultMimeTypes());
}

TEST_F(SitemapProjects, CutOrDamagedFileKeepsWhatWasReadAndDefaultsForTheRest)
{
    TSiteMapItemsNew list(m_root);
    TSiteMapItemNew *p = list.AddURL("site.test");
    p->Stats.LinksFound = 7;
    p->Stats.BytesLoaded = 99;
    p->FTPInfo.UseFTP = true;
    p->FTPInfo.Host = "h";
    const QByteArray full = p->WriteBinary();
    // Up to the counters' record: cut before the bytes-loaded marker.
    const QByteArray marker(reinterpret_cast<const char *>(qx::typed::kMarker.data()), 10);
    int cut = -1;
    for (int n = 0; n < 5; ++n) // the fifth marker opens the bytes-loaded record
        cut = full.indexOf(marker, cut + 1);
    ASSERT_GT(cut, 0);
    const QString path = p->BinFileName();
    TSiteMapItemNew *q = list.AddURL("other.test");
    writeFile(q->BinFileName(), full.left(cut));
    ASSERT_TRUE(q->LoadData());
    EXPECT_EQ(q->Stats.LinksFound.load(), 7);
    EXPECT_EQ(q->Stats.BytesLoaded.load(), 0);
    EXPECT_FALSE(q->FTPInfo.UseFTP);
    EXPECT_FALSE(q->Modified);

    // A bad first marker: nothing read, the type list emptied as the file existed.
    QByteArray bad = full;
    bad[0] = 'X';
    writeFile(q->BinFileName(), bad);
    TSiteMapItemNew *r = list.AddURL("third.test", q->Id());
    ASSERT_TRUE(r->LoadData());
    EXPECT_TRUE(r->MimeTypes.isEmpty());
    EXPECT_EQ(r->Stats.LinksFound.load(), 1);
    Q_UNUSED(path);
}

// A file cut short inside its data (a value, an icon or a block begun and not ended) is not taken for
// a project with its figures gone: like an unreadable one it is left out, its file named in what the
// window tells, and the file stays for the user to put back. (An empty file holds no figures to lose:
// ListedSitesWithoutTheirFileAreShownNamedAndKept.)
TEST_F(SitemapProjects, AFileCutShortIsNamedAndLeftOutLikeAnUnreadableOne)
{
    QString id, bin;
    QByteArray full;
    {
        TSiteMapItemsNew list(m_root);
        TSiteMapItemNew *p = list.AddURL("site.test");
        p->Favicon = QByteArray(300, 'i');
        p->Stats.LinksFound = 70;
        p->Stats.LinksProcessed = 70;
        p->Stats.SetLastStart("01.12.2026 10:00:00");
        p->FTPInfo.UseFTP = true;
        p->FTPInfo.Host = "h";
        p->Modified = true;
        ASSERT_TRUE(p->SaveData());
        ASSERT_TRUE(p->SaveParams());
        id = p->Id();
        bin = p->BinFileName();
        full = readFile(bin);
    }
    const QByteArray marker(reinterpret_cast<const char *>(qx::typed::kMarker.data()), 10);
    const int counters = full.indexOf(marker, full.indexOf(marker, full.indexOf(marker, full.indexOf(marker) + 1) + 1) + 1);
    ASSERT_GT(counters, 0);
    const struct {
        const char *what;
        int size;
    } cases[] = {
        {"in the first marker", 5},
        {"in the icon", 40},
        {"in the counters", counters + 10 + 12},
        {"in the generation settings", int(full.size()) - 60},
        {"one byte short", int(full.size()) - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(bin, full.left(c.size));
        TSiteMapItemsNew list(m_root);
        const QList<TSiteMapItemsNew::TSkippedProject> skipped = list.LoadAll();
        ASSERT_EQ(skipped.size(), 1);
        EXPECT_EQ(skipped[0].Id, id);
        EXPECT_TRUE(skipped[0].Error.startsWith(bin + ": ")) << skipped[0].Error.toStdString();
        EXPECT_EQ(list.GetCount(), 0);
        list.Clear();
        EXPECT_EQ(readFile(bin), full.left(c.size));
    }
    // Whole, it loads with its figures.
    writeFile(bin, full);
    TSiteMapItemsNew list(m_root);
    EXPECT_TRUE(list.LoadAll().isEmpty());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetURL(0)->Stats.LinksProcessed.load(), 70);
}

// The window's loader reads the list in its own thread and keeps the GUI thread informed through
// queued steps. A project it leaves out (its file unreadable) goes in the GUI thread: the loader's
// thread never runs a step that was queued for the GUI thread (one would repaint a window there).
TEST_F(SitemapProjects, AProjectLeftOutByALoaderThreadGoesInTheGuiThread)
{
    QString brokenBin;
    {
        TSiteMapItemsNew list(m_root);
        for (const char *host : {"a.test", "broken.test", "c.test"}) {
            TSiteMapItemNew *p = list.AddURL(host);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->SaveParams());
            ASSERT_TRUE(p->SaveData());
            if (p->URL == "broken.test")
                brokenBin = p->BinFileName();
        }
    }
    ASSERT_TRUE(QFile::remove(brokenBin));
    ASSERT_TRUE(QDir().mkpath(brokenBin)); // a folder where the file should be

    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    std::atomic<int> served{0}, servedElsewhere{0};
    TSiteMapItemsNew list(m_root);
    QList<TSiteMapItemsNew::TSkippedProject> skipped;
    std::thread loader([&] {
        skipped = list.LoadAll([&](int, int) {
            // A status line for the GUI thread, queued before each project is read.
            queue.Post([&] {
                ++served;
                if (!queue.IsMainThread())
                    ++servedElsewhere;
            });
            return true;
        });
    });
    loader.join(); // the GUI thread serves nothing meanwhile: every step is still queued
    EXPECT_EQ(served.load(), 0);
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped[0].Error.contains(brokenBin)) << skipped[0].Error.toStdString();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(qx::test::WaitFor([&] { return served.load() == 3; }));
    EXPECT_EQ(servedElsewhere.load(), 0);
    EXPECT_TRUE(QFileInfo(brokenBin).isDir());
}

TEST_F(SitemapProjects, FailedSaveKeepsModifiedAndTheOldFile)
{
    TSiteMapItemsNew list(m_root);
    TSiteMapItemNew *p = list.AddURL("site.test");
    ASSERT_TRUE(p->SaveData());
    const QByteArray before = readFile(p->BinFileName());
    p->Note = "changed";
    p->URL = "renamed.test";
    p->Modified = true;
    // The list file's place is taken by a folder: the save cannot write it (also as root).
    const QString ini = list.Folder() + "mUlList.ini";
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini));
    QString why;
    EXPECT_FALSE(p->SaveData(&why));
    EXPECT_FALSE(why.isEmpty());
    // The parameters' save says why as well.
    why.clear();
    EXPECT_FALSE(p->SaveParams(&why));
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(strerror(EISDIR)))) << why.toStdString();
    EXPECT_TRUE(p->Modified);
    // The site's own file goes before the list that names it: it holds the change already, and the
    // next save writes the list.
    EXPECT_NE(readFile(p->BinFileName()), before);
    ASSERT_TRUE(QDir().rmdir(ini));
    EXPECT_TRUE(p->SaveData());
    EXPECT_FALSE(p->Modified);
}

TEST_F(SitemapProjects, AddUrlTakesOnlyHostsAndGetUrlIgnoresCase)
{
    TSiteMapItemsNew list(m_root);
    for (const char *bad : {"http://site.test", "site.test/path", "", "site.test:99999", "../x", "a b"})
        EXPECT_EQ(list.AddURL(bad), nullptr) << bad;
    TSiteMapItemNew *a = list.AddURL("Site.Test");
    TSiteMapItemNew *b = list.AddURL("site.test:8080");
    TSiteMapItemNew *c = list.AddURL("site.test");
    EXPECT_EQ(list.GetURL("SITE.test", -1), a);
    EXPECT_EQ(list.GetURL("site.test", a->Index), c);
    EXPECT_EQ(list.GetURL("site.test", c->Index), a);
    EXPECT_EQ(list.GetURL("site.test:8080", b->Index), nullptr);
    EXPECT_EQ(c->Index, 2);
}

TEST_F(SitemapProjects, DeleteRemovesDatabaseWithItsJournalFilesAndTheIniSection)
{
    TSiteMapItemsNew list(m_root);
    TSiteMapItemNew *p = list.AddURL("site.test");
    ASSERT_TRUE(p->SaveData());
    p->InitDB();
    p->Database().PrepareTables(false);
    const QString db = p->GetDbFileName();
    const QString bin = p->BinFileName();
    const QString id = p->Id();
    EXPECT_TRUE(QFile::exists(db + "-wal"));
    list.DeleteURL(0);
    EXPECT_EQ(list.GetCount(), 0);
    for (const QString &f : {db, db + "-wal", db + "-shm", bin})
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_FALSE(TMemIniFile(list.Folder() + "mUlList.ini").SectionExists(id));
}

TEST_F(SitemapProjects, SessionLogOfferedOnceAndWrittenInWholeLinesFromManyThreads)
{
    writeFile(m_root + "projects/sitemap/session_log.log", "old one\r\nold two\r\n");
    {
        TSiteMapItemsNew list(m_root);
        EXPECT_EQ(list.PreviousSessionLog, QStringList({"old one", "old two"}));
        EXPECT_FALSE(QFile::exists(list.SessionLogFile()));
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&list, t] {
                for (int i = 0; i < 200; ++i)
                    list.AddStringToLog(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(50, 'x'));
            });
        for (auto &th : threads)
            th.join();
        const QList<QByteArray> lines = readFile(list.SessionLogFile()).split('\n');
        EXPECT_EQ(lines.size(), 8 * 200 + 1);
        for (int i = 0; i + 1 < lines.size(); ++i)
            ASSERT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(QByteArray(50, 'x') + "\r")) << i;
        list.DeleteLogs();
        EXPECT_FALSE(QFile::exists(list.SessionLogFile()));
    }
    TSiteMapItemsNew again(m_root);
    EXPECT_TRUE(again.PreviousSessionLog.isEmpty());
}

TEST(SitemapStats, PercentOfAFreshProjectIsZero)
{
    TSiteMapNewStaticInfo s;
    EXPECT_EQ(s.PersentPosition(), 0.0);
    s.LinksFound = 0;
    s.LinksProcessed = 1;
    EXPECT_EQ(s.PersentPositionString(), "100.00 %");
    EXPECT_EQ(s.LinksFound.load(), 1);
}

TEST_F(SitemapProjects, SectionCountsFollowTheSites)
{
    TSiteMapItemsNew list(m_root);
    TSiteMapNewSections *sections = list.Sections();
    sections->AddNewItem("Work", 1, 0, 0, true);
    TSiteMapItemNew *a = list.AddURL("a.test");
    TSiteMapItemNew *b = list.AddURL("b.test");
    a->SetNewSectionList({"Work"});
    b->SetNewSectionList({"Work"});
    EXPECT_EQ(sections->SpecialItem()->fCount, 2);
    EXPECT_EQ(sections->GetExistsItem("Work", -1)->fCount, 2);
    list.DeleteURL(0);
    EXPECT_EQ(sections->SpecialItem()->fCount, 1);
    EXPECT_EQ(sections->GetExistsItem("Work", -1)->fCount, 1);
    list.RenameSection("Work", "Job");
    EXPECT_EQ(b->Sections, QStringList({"Job"}));
}

// A list file whose site address leads out of the data folder (edited, or copied from elsewhere): the
// site is not loaded, says why, and nothing of it is written anywhere; the name builders refuse such an
// address even when it is given to a project in memory.
TEST_F(SitemapProjects, AStoredAddressThatLeavesItsFolderNamesNoFile)
{
    const QString evil = "../../../escaped/evil";
    QString evilId;
    {
        TSiteMapItemsNew list(m_root);
        TSiteMapItemNew *p = list.AddURL("evil.test");
        evilId = p->Id();
        p->Generator.SiteSubfolder = true;
        p->InitDB();
        (void)p->Database().PrepareTables(true);
        qx::LinkPageRow r;
        r.url = r.lowerUrl = "http://evil.test/";
        p->Database().InsertPage(r);
        p->Database().Commit();
        p->CloseDb();
        ASSERT_TRUE(p->SaveData());
        ASSERT_TRUE(list.AddURL("good.test")->SaveData());
    }
    {
        TMemIniFile ini(m_root + "projects/sitemap/mUlList.ini");
        ini.WriteString(evilId, "URL", evil);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Where the address points: an existing folder with a file of the same pattern in it.
    const QString outside = m_root + "escaped/";
    writeFile(outside + "evil/evil_sitemap.xml", "kept");
    const auto outsideFiles = [&] {
        QStringList out;
        for (const QFileInfo &fi : QDir(outside).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            out << fi.fileName();
        out << QDir(outside + "evil").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return out;
    };
    const QStringList before = outsideFiles();

    TSiteMapItemsNew list(m_root);
    const auto skipped = list.LoadAll();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0].Id, evilId);
    EXPECT_EQ(skipped[0].Error, qx::SmFormat(qx::str::sm_site_address_unusable_at, {list.ListFile().FileName(), evilId, evil}));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetURL(0)->URL, "good.test");

    // The same address in memory: a generation refuses it, the folder and deletion builders ignore it.
    TSiteMapItemNew *p = list.AddURL("evil.test", evilId);
    ASSERT_NE(p, nullptr);
    p->Generator.SiteSubfolder = true;
    p->URL = evil;
    p->Modified = false;
    EXPECT_EQ(p->Generator.GetRealPath(), m_root + "projects/sitemap/sitemapstemp/");
    ASSERT_TRUE(p->Generator.StartGenerate(nullptr, false));
    ASSERT_TRUE(p->Generator.WaitForRun(60000));
    EXPECT_TRUE(p->Generator.CurrentRun()->ResultText().contains(qx::SmFormat(qx::str::sm_site_address_unusable, {evil})))
        << p->Generator.CurrentRun()->ResultText().toStdString();
    p->Generator.DeleteGeneratedFiles();
    EXPECT_EQ(outsideFiles(), before);
}

// What a save cut short leaves in the list: an entry whose file is missing, one whose file is empty
// (both shown with their defaults and named with their files, so the user can delete them), and an
// entry without an address (no project can be made of it: named, left out). The list file is as it was.
TEST_F(SitemapProjects, ListedSitesWithoutTheirFileAreShownNamedAndKept)
{
    QMap<QString, QString> ids, bins;
    {
        TSiteMapItemsNew list(m_root);
        for (const char *host : {"gone.test", "empty.test", "whole.test"}) {
            TSiteMapItemNew *p = list.AddURL(host);
            ASSERT_NE(p, nullptr);
            p->Stats.LinksFound = 5;
            ASSERT_TRUE(p->SaveData());
            ASSERT_TRUE(p->SaveParams());
            ids[host] = p->Id();
            bins[host] = p->BinFileName();
        }
    }
    ASSERT_TRUE(QFile::remove(bins["gone.test"]));
    writeFile(bins["empty.test"], QByteArray());
    const QString listFile = m_root + "projects/sitemap/mUlList.ini";
    const QString cut = "0123456789ABCDEF0123456789ABCDEF";
    {
        // The settings of a site whose address never came (the order of an older version's save).
        TMemIniFile ini(listFile);
        ini.WriteInteger(cut, "FtpTls", 1);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QByteArray listed = readFile(listFile);
    {
        TSiteMapItemsNew list(m_root);
        const QList<TSiteMapItemsNew::TSkippedProject> said = list.LoadAll();
        QStringList hosts;
        for (int i = 0; i < list.GetCount(); ++i)
            hosts << list.GetURL(i)->URL;
        hosts.sort();
        EXPECT_EQ(hosts, QStringList({"empty.test", "gone.test", "whole.test"}));
        ASSERT_EQ(said.size(), 3);
        QMap<QString, TSiteMapItemsNew::TSkippedProject> byId;
        for (const auto &s : said)
            byId[s.Id] = s;
        for (const char *host : {"gone.test", "empty.test"}) {
            SCOPED_TRACE(host);
            const auto s = byId.value(ids[host]);
            EXPECT_TRUE(s.Shown);
            EXPECT_EQ(s.Error, qx::SmFormat(qx::str::sm_site_file_missing, {host, bins[host]}));
        }
        EXPECT_FALSE(byId.value(cut).Shown);
        EXPECT_EQ(byId.value(cut).Error, qx::SmFormat(qx::str::sm_site_address_missing, {listFile, cut}));
        EXPECT_EQ(list.GetURL("whole.test", -1)->Stats.LinksFound.load(), 5);
        EXPECT_FALSE(list.GetURL("gone.test", -1)->Modified);
    }
    EXPECT_EQ(readFile(listFile), listed);
    EXPECT_FALSE(QFileInfo::exists(bins["gone.test"]));
    EXPECT_EQ(readFile(bins["empty.test"]), QByteArray());

    // Deleted by the user, a site shown without its file leaves the list file; the others stay.
    {
        TSiteMapItemsNew list(m_root);
        (void)list.LoadAll();
        list.DeleteURL(list.GetURL("gone.test", -1)->Index);
        ASSERT_TRUE(list.FlushIni());
    }
    TMemIniFile ini(listFile);
    EXPECT_FALSE(ini.SectionExists(ids["gone.test"]));
    EXPECT_EQ(ini.ReadString(ids["empty.test"], "URL", ""), "empty.test");
    EXPECT_TRUE(ini.SectionExists(cut));
}
