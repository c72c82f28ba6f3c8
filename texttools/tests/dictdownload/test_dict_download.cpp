// The dictionary and base download against a signed loopback update server.
#include "DictServer.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/ProgramLanguage.h"
#include "shell/updates/UpdateTrust.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/Synonimizer.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <functional>

using dictfix::DictServer;
using dictfix::readAll;

namespace {

const QStringList kRuDicts = {"common_aut.ru_ru.bin", "gram_list.ru_ru.bin", "gramtab_txt_.ru_ru.bin",
                              "morph_data.ru_ru.bin", "predict_aut.ru_ru.bin"};

void install(DictServer &s)
{
    QDir().mkpath(s.dicts());
    QDir().mkpath(s.base());
    for (const auto &[name, bytes] : s.morphy) {
        QFile f(s.dicts(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QFile f(s.base("ru_sdb.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(s.bases["ru_sdb.db"]);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(DictDownloadCheck, FormatChecksTellGoodFilesFromDamagedOnes)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    DictServer s;
    ASSERT_FALSE(s.morphy.empty());
    QTemporaryDir dir;
    struct Case {
        const char *what;
        QString name;
        QByteArray bytes;
        bool cheap, full;
    };
    QByteArray damagedBase = s.bases["ru_sdb.db"];
    damagedBase.truncate(damagedBase.size() / 2 + 100); // header kept, pages lost
    const QByteArray aut = s.morphy["common_aut.ru_ru.bin"];
    const Case cases[] = {
        {"automaton", "common_aut.ru_ru.bin", aut, true, true},
        {"truncated automaton", "common_aut.ru_ru.bin", aut.left(aut.size() - 8), false, false},
        {"automaton header only", "predict_aut.ru_ru.bin", aut.left(128), false, false},
        {"gramtab", "gramtab_txt_.ru_ru.bin", s.morphy["gramtab_txt_.ru_ru.bin"], true, true},
        {"gramtab not a value list", "gramtab_txt_.ru_ru.bin", "<html>404</html>", false, false},
        {"gram_list", "gram_list.ru_ru.bin", s.morphy["gram_list.ru_ru.bin"], true, true},
        {"empty morph_data", "morph_data.ru_ru.bin", "", false, false},
        {"base", "ru_sdb.db", s.bases["ru_sdb.db"], true, true},
        {"html page as base", "ru_sdb.db", "<html><body>Not found</body></html>", false, false},
        {"base without wlist", "x.db", QByteArray(), false, false},
    };
    for (const Case &c : cases) {
        const QString path = dir.path() + "/" + c.name;
        QFile::remove(path);
        if (QByteArray(c.what) == "base without wlist") {
            qx::SqliteDatabase db;
            db.Open(path, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
            db.Exec("CREATE TABLE other (a)");
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        EXPECT_EQ(qx::dicts::CheckFileFormat(path, c.name, false), c.cheap) << c.what;
        EXPECT_EQ(qx::dicts::CheckFileFormat(path, c.name, true), c.full) << c.what;
    }
    EXPECT_FALSE(qx::dicts::CheckFileFormat(dir.path() + "/missing.db", "missing.db", false));
}

// On a fresh install the first question offers the build from the system's dictionaries whenever their
// packages are there (it needs no internet), else only the download; the answer reaches the window.
TEST(DictDownloadCheck, TheQuestionOffersTheBuildWhenTheSystemCanMakeTheFiles)
{
    QTemporaryDir root;
    QFile present(root.path() + "/source.bin");
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.close();
    using qx::dicts::DictSource;
    struct Case {
        bool installed;
        DictSource answer;
        const char *question;
        bool window;
    } cases[] = {
        {true, DictSource::Build, "build", true},
        {true, DictSource::Download, "build", true},
        {true, DictSource::None, "build", false},
        {false, DictSource::Download, "download", true},
        {false, DictSource::None, "download", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.question) + " " + std::to_string(int(c.answer)));
        TFileToLoaderDictsDWChecker checker(0, root.path());
        checker.BuildSources.analyser = checker.BuildSources.thesaurus = present.fileName();
        checker.BuildSources.lister = "/bin/sh";
        if (!c.installed)
            checker.BuildSources.thesaurus = root.path() + "/none.dat";
        QStringList asked;
        checker.Hooks().choose = [&](const QString &text) {
            asked << "build";
            EXPECT_EQ(text, QString(qx::str::dictsbuildorloadquestion));
            return c.answer;
        };
        checker.Hooks().ask = [&](const QString &text) {
            asked << "download";
            EXPECT_EQ(text, QString(qx::str::dictsmissingquestion));
            return c.answer != DictSource::None;
        };
        DictSource shown = DictSource::None;
        checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &w) {
            shown = w.Choice();
            return true;
        };
        EXPECT_EQ(checker.ChekForStartSynonimizerService(true), c.window);
        EXPECT_EQ(asked, QStringList{c.question});
        EXPECT_EQ(shown, c.window ? c.answer : DictSource::None);
        // Nothing was placed by answering.
        EXPECT_TRUE(filesIn(checker.MorphyFolder).isEmpty());
    }
}

TEST(DictDownloadCheck, WhatTheStartCheckListsAndAsks)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    DictServer s;
    s.Publish();
    install(s);
    // Everything present: no question.
    EXPECT_TRUE(s.Checker(0)->ChekForStartSynonimizerService(true));
    EXPECT_TRUE(s.questions.isEmpty());

    // One dictionary missing: only it, no optional bases; No leaves the disk as it was.
    QFile::remove(s.dicts("gram_list.ru_ru.bin"));
    const QStringList before = filesIn(s.dicts()) + filesIn(s.base());
    EXPECT_FALSE(s.Checker(0, false)->ChekForStartSynonimizerService(true));
    ASSERT_EQ(s.questions.size(), 1);
    EXPECT_EQ(s.questions[0], QString(qx::str::dictsmissingquestion));
    EXPECT_EQ(filesIn(s.dicts()) + filesIn(s.base()), before);
    EXPECT_FALSE(QFile::exists(s.root.path() + "/projects/synlib/baselist.bin"));

    auto checker = s.Checker(0);
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        s.listed.clear();
        for (auto &f : c.Files())
            s.listed.append(f->FileName);
        return false; // closed before starting
    };
    EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
    EXPECT_EQ(s.listed, QStringList{"gram_list.ru_ru.bin"});
    EXPECT_FALSE(QFile::exists(s.dicts("gram_list.ru_ru.bin")));

    // A damaged main base is offered again, with the optional bases.
    QFile::copy(s.dicts("gramtab_txt_.ru_ru.bin"), s.dicts("gram_list.ru_ru.bin"));
    QFile::remove(s.base("ru_sdb.db"));
    QFile bad(s.base("ru_sdb.db"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<html>oops</html>");
    bad.close();
    EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
    EXPECT_EQ(s.listed, (QStringList{"ru_sdb.db", "rusbase2.db", "newbase.db"}));
    const auto &files = checker->Files();
    EXPECT_TRUE(files[0]->Required && files[0]->Selected);
    EXPECT_FALSE(files[1]->Required || files[1]->Selected);
    EXPECT_EQ(files[0]->Description, QString("База синонимов [General (RU)]  [65312]"));
    EXPECT_EQ(files[2]->Description, QString("База синонимов [База синонимов №3]  [15723]"));
}

// The English program (its language file in force) has a main base of its own, en_sdb.db: it is what the
// English install downloads, into base_en.
TEST(DictDownloadCheck, EnglishNeedsNoGramListAndOffersNoOptionalBase)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    qx::test::Language english(TLacaleAppObject::English);
    EXPECT_EQ(TSynonimizer::MainBaseFile(), "en_sdb.db");
    DictServer s(1);
    s.Publish();
    auto checker = s.Checker(1);
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        for (auto &f : c.Files())
            s.listed.append(f->FileName + " " + f->Description);
        return false;
    };
    EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
    EXPECT_EQ(s.listed, (QStringList{"common_aut.en_en.bin phpMorphy dictionaries (EN)",
                                     "gramtab_txt_.en_en.bin phpMorphy dictionaries (EN)",
                                     "morph_data.en_en.bin phpMorphy dictionaries (EN)",
                                     "predict_aut.en_en.bin phpMorphy dictionaries (EN)",
                                     "en_sdb.db Synonym base [General (EN)]  [17681]"}));
    // The English run installs the English base into base_en and lists it in its own list; the next
    // check asks nothing.
    EXPECT_TRUE(s.Checker(1)->ChekForStartSynonimizerService(true));
    EXPECT_EQ(readAll(s.root.path() + "/projects/synlib/base_en/en_sdb.db"), s.bases["en_sdb.db"]);
    EXPECT_FALSE(QFile::exists(s.root.path() + "/projects/synlib/base_en/ru_sdb.db"));
    EXPECT_TRUE(readAll(s.root.path() + "/projects/synlib/baselist_en.bin").contains("(en_sdb.db=d:(name=General)"));
    s.questions.clear();
    EXPECT_TRUE(s.Checker(1)->ChekForStartSynonimizerService(true));
    EXPECT_TRUE(s.questions.isEmpty());
}

TEST(DictDownloadRun, FullRunInstallsVerifiedFilesAndListsTheBases)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    DictServer s;
    s.Publish();
    // What a download killed while it staged its dictionaries left.
    QDir().mkpath(s.dicts());
    ASSERT_TRUE(qx::SaveFileAtomic(s.dicts(".morph_data.ru_ru.bin.k3x9f2qa.part"), "half"));
    EXPECT_TRUE(s.Checker(0, true, {"newbase.db"})->ChekForStartSynonimizerService(true));
    EXPECT_EQ(s.questions.size(), 1);
    for (const QString &name : kRuDicts)
        EXPECT_EQ(s.statuses[name], QString("Загрузка завершена!")) << name.toStdString();
    EXPECT_EQ(s.statuses["rusbase2.db"], QString());
    // What arrived is what the server holds, checked by sha256sum and sqlite3.
    for (const auto &[name, bytes] : s.morphy) {
        const auto r = qx::test::RunChild("sha256sum", {s.dicts(name)});
        EXPECT_EQ(r.out.left(64), qx::Sha256Hex(bytes).toLatin1()) << name.toStdString();
    }
    const auto count = qx::test::RunChild("sqlite3", {s.base("ru_sdb.db"), "SELECT count(*) FROM wlist"});
    EXPECT_EQ(count.out.trimmed(), "5");
    EXPECT_EQ(readAll(s.base("newbase.db")), s.bases["newbase.db"]);
    EXPECT_FALSE(QFile::exists(s.base("rusbase2.db")));
    EXPECT_EQ(filesIn(s.base()), (QStringList{"newbase.db", "ru_sdb.db"})); // no temporary file left
    EXPECT_EQ(filesIn(s.dicts()), kRuDicts);
    EXPECT_EQ(QString::fromUtf8(readAll(s.root.path() + "/projects/synlib/baselist.bin")),
              QString("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))"
                      "a:(newbase.db=d:(name=База синонимов №3)d:(readonly=0)d:(active=0)))"));
    // The next opening asks nothing.
    s.questions.clear();
    EXPECT_TRUE(s.Checker(0)->ChekForStartSynonimizerService(true));
    EXPECT_TRUE(s.questions.isEmpty());
}

TEST(DictDownloadRun, SecondRunInTheSameWindowCountsValidFilesAsDone)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    DictServer s;
    s.Publish();
    auto checker = s.Checker(0);
    bool first = false, second = false;
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        first = s.RunOnce(c);
        second = s.RunOnce(c);
        return second;
    };
    EXPECT_TRUE(checker->ChekForStartSynonimizerService(true));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second) << s.result.toStdString();
    EXPECT_EQ(s.statuses["ru_sdb.db"], QString("Загрузка завершена!"));
    EXPECT_EQ(readAll(s.base("ru_sdb.db")), s.bases["ru_sdb.db"]);
}

TEST(DictDownloadRun, BadInputFailsItsFileAndInstallsNothing)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    struct Case {
        const char *what;
        std::function<void(DictServer &)> setUp;
        QString file;   // the file that must fail
        QString status; // its status text; empty: any non-empty text
        bool all;       // every selected file fails
    };
    const QString indexBad = qx::str::dictsindexnottrusted;
    auto refused = [](const QString &n) { return QString(qx::str::dictsfilenottrusted).replace("%s", n); };
    QByteArray html = "<html><body>500 Internal error</body></html>";
    const Case cases[] = {
        {"no signature", [](DictServer &s) { s.Publish(); s.server.RemoveFile("dicts/index.ini.sig"); },
         "ru_sdb.db", indexBad, true},
        {"index edited after signing",
         [](DictServer &s) {
             s.Publish();
             s.server.WriteFile("dicts/index.ini", readAll(s.server.Path() + "/srv/quorvex/update/dicts/index.ini") +
                                                       "[ru_sdb.db]\nsize=10\n");
         },
         "ru_sdb.db", indexBad, true},
        {"no update key", [](DictServer &s) { s.Publish(); s.noKey = true; }, "ru_sdb.db",
         QString(qx::str::dictsnoupdatekey), true},
        {"bytes differ from the index",
         [](DictServer &s) {
             s.Publish();
             QByteArray other = s.morphy["morph_data.ru_ru.bin"];
             other[0] = char(other[0] ^ 1);
             s.server.WriteFile("dicts/morphy/morph_data.ru_ru.bin", other);
         },
         "morph_data.ru_ru.bin", refused("morph_data.ru_ru.bin"), false},
        {"signed but truncated automaton",
         [](DictServer &s) {
             QByteArray &aut = s.morphy["common_aut.ru_ru.bin"];
             aut.chop(12);
             s.Publish();
         },
         "common_aut.ru_ru.bin", refused("common_aut.ru_ru.bin"), false},
        {"html error page as a base",
         [html](DictServer &s) {
             s.bases["ru_sdb.db"] = html;
             s.Publish();
         },
         "ru_sdb.db", refused("ru_sdb.db"), false},
        {"404 for a required file",
         [](DictServer &s) { s.Publish(); s.server.RemoveFile("dicts/morphy/predict_aut.ru_ru.bin"); },
         "predict_aut.ru_ru.bin", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DictServer s;
        c.setUp(s);
        // A damaged base already on disk stays when nothing valid replaces it.
        QDir().mkpath(s.base());
        QFile old(s.base("ru_sdb.db"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("damaged");
        old.close();
        auto checker = s.Checker(0);
        if (s.noKey)
            checker->Key.clear();
        EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
        ASSERT_FALSE(s.statuses[c.file].isEmpty());
        if (!c.status.isEmpty())
            EXPECT_EQ(s.statuses[c.file], c.status);
        if (c.all) {
            for (const QString &name : kRuDicts)
                EXPECT_EQ(s.statuses[name], c.status);
            EXPECT_EQ(s.result, QString("6 не загружены!"));
            EXPECT_TRUE(filesIn(s.dicts()).isEmpty());
        } else if (kRuDicts.contains(c.file)) {
            // The dictionaries go in place as one set: none of them when one fails, and each says so.
            for (const QString &name : kRuDicts)
                if (name != c.file)
                    EXPECT_EQ(s.statuses[name], QString(qx::str::dictsnotplacedset)) << name.toStdString();
            EXPECT_EQ(s.result, QString("5 не загружены!"));
            EXPECT_TRUE(filesIn(s.dicts()).isEmpty()) << filesIn(s.dicts()).join(", ").toStdString();
        } else {
            EXPECT_EQ(s.result, QString("1 не загружены!"));
        }
        if (c.file == "ru_sdb.db")
            EXPECT_EQ(readAll(s.base("ru_sdb.db")), "damaged");
        else
            EXPECT_FALSE(QFile::exists(s.dicts(c.file)));
        EXPECT_FALSE(filesIn(s.dicts()).join(",").contains(".part"));
        EXPECT_FALSE(filesIn(s.base()).join(",").contains(".part"));
    }
}

TEST(DictDownloadRun, StopMidTransferKeepsTheFileOut)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    DictServer s;
    // The main base is served by the stalling path, which sends a first piece and then trickles.
    s.Publish({{"ru_sdb.db", QByteArray(1000000, 'x')}});
    auto checker = s.Checker(0);
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        TFileToLoaderDicts *stalled = nullptr;
        for (auto &f : c.Files())
            if (f->FileName == "ru_sdb.db") {
                f->BaseUrl = "/stall/";
                stalled = f.get();
            }
        bool ended = false;
        EXPECT_TRUE(c.DoStartDownLoaded({}, [&](const QString &text) {
            s.result = text;
            ended = true;
        }));
        EXPECT_TRUE(qx::test::WaitFor([&] { return stalled->Received.load() > 0 && stalled->Loading.load(); }));
        c.StopDownload();
        EXPECT_TRUE(qx::test::WaitFor([&] { return ended; }));
        s.statuses["ru_sdb.db"] = qx::dicts::GetProgressString(*stalled);
        return s.result.isEmpty();
    };
    EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
    EXPECT_EQ(s.result, QString(qx::str::excecstopedbyuseract));
    EXPECT_EQ(s.statuses["ru_sdb.db"], QString(qx::str::excecstopedbyuseract));
    EXPECT_FALSE(QFile::exists(s.base("ru_sdb.db")));
    EXPECT_TRUE(filesIn(s.base()).isEmpty());
    // The dictionaries before it arrived and stay.
    EXPECT_EQ(readAll(s.dicts("morph_data.ru_ru.bin")), s.morphy["morph_data.ru_ru.bin"]);
}

// A disk that cannot take the main base: the base already there stays whole, the file's status names
// it and the system's cause, and nothing of the download is left beside it.
TEST(DictDownloadRun, AFullDiskKeepsTheOldBaseAndSaysWhy)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    DictServer s;
    s.bases["ru_sdb.db"] = QByteArray(200000, 'x'); // larger than the disk takes
    s.Publish();
    // An older base the start check does not take, so the download replaces it.
    const QByteArray old = "an older base";
    QDir().mkpath(s.base());
    ASSERT_TRUE(qx::SaveFileAtomic(s.base("ru_sdb.db"), old));
    auto checker = s.Checker(0);
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        qx::test::ScopedFileSizeLimit full(100000);
        return s.RunOnce(c);
    };
    (void)checker->ChekForStartSynonimizerService(true);
    const QString status = s.statuses["ru_sdb.db"];
    EXPECT_TRUE(status.startsWith(QString(qx::str::dictscopyerror).replace("%s", s.base("ru_sdb.db"))))
        << status.toStdString();
    EXPECT_TRUE(status.endsWith(QString::fromLocal8Bit(strerror(EFBIG)))) << status.toStdString();
    EXPECT_EQ(readAll(s.base("ru_sdb.db")), old);
    EXPECT_EQ(filesIn(s.base()), QStringList{"ru_sdb.db"});
}

TEST(DictDownloadDriver, RunsTheCheckUnderTheDataRootWithTheProgramsEndpoints)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the driver runs as a child process
    DictServer s;
    s.Publish();
    QFile ini(s.root.path() + "/dataparam.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The settings file names the server, and plants the key the index is signed with: that key is no
    // one's to add but the build's, so the index is refused.
    QString key = s.server.PublicKeyPem();
    key.remove(QRegularExpression("-----[A-Z ]+-----|\\s"));
    ini.write(("[Endpoints]\nUpdateServer=" + s.server.Url() + "\nUpdatePublicKey=" + key + "\n").toUtf8());
    ini.close();
    auto planted = qx::test::RunChild("/usr/bin/env", QStringList{"QUORVEX_HOME=" + s.root.path(), QXDICTS});
    EXPECT_EQ(planted.exitCode, 1);
    const QString refusal = qx::UpdatePublicKey().isEmpty() ? qx::str::dictsnoupdatekey.Text()
                                                            : qx::str::dictsindexnottrusted.Text();
    EXPECT_TRUE(planted.out.contains("ru_sdb.db\t" + refusal.toUtf8())) << planted.out.toStdString();
    EXPECT_TRUE(filesIn(s.dicts()).isEmpty());
    EXPECT_TRUE(filesIn(s.base()).isEmpty());

    // The driver, a test tool, is handed the key the way a build holds it.
    auto run = [&](const QStringList &args) {
        return qx::test::RunChild("/usr/bin/env", QStringList{"QUORVEX_HOME=" + s.root.path(), QXDICTS, "--key",
                                                              s.server.PublicKeyPath()} + args);
    };

    auto no = run({"--no"});
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_TRUE(filesIn(s.dicts()).isEmpty());

    auto yes = run({"--with", "newbase.db"});
    EXPECT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_TRUE(yes.out.contains("ru_sdb.db\tЗагрузка завершена!\n")) << yes.out.toStdString();
    EXPECT_TRUE(yes.out.contains("newbase.db\tЗагрузка завершена!\n"));
    EXPECT_TRUE(yes.out.contains("rusbase2.db\t\n"));
    EXPECT_EQ(readAll(s.base("newbase.db")), s.bases["newbase.db"]);

    auto again = run({});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.isEmpty());

    s.server.RemoveFile("dicts/index.ini.sig");
    auto english = run({"--lang", "eng"});
    EXPECT_EQ(english.exitCode, 1);
    EXPECT_TRUE(english.out.contains("common_aut.en_en.bin\tСписок файлов сервера не прошел проверку!"));
    EXPECT_EQ(english.err.trimmed(), QByteArray("5 не загружены!")) << english.err.toStdString();
}
