// The engine record, the engine files and the .engq exchange, against files written by engines.py.
#include "CompetitorFixture.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "positions/competitors/CompetitorStrings.h"
#include "web/http/HttpClass.h"

#include <QFile>

using namespace qx;
using namespace qx::test;

namespace {

// Checks the engine record's byte layout, saving and deleting in the engines file, the protection
// of proxy passwords, and import and export of .engq files. Input files come mostly from an
// independent struct writer, so a mistake that the program's own reader and writer share would
// still show. Tests write such a file, read it through the program's code, and then compare
// fields, reports or whole file bytes, often reading the engines file back to see what was really
// stored. Passwords depend on a secret key, so the configuration folder is redirected during
// set-up, before a test protects or opens one.
class EngineFiles : public CompetitorFixture {
protected:
    void SetUp() override
    {
        CompetitorFixture::SetUp();
        // The secret key stays inside the test's folder.
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8());
    }
    // The engines of a file engines.py wrote, by section: name -> engine or none.
    std::map<QString, std::unique_ptr<TEngineElementItem>> readAll(const QString &file)
    {
        // A section whose record is refused stays in the map as a null pointer. Looking up a
        // missing name also gives null, so a false entry means "no usable engine" and does not
        // tell the two cases apart.
        std::map<QString, std::unique_ptr<TEngineElementItem>> out;
        TbinObjFile f(file, fmOpenRead);
        QStringList names;
        f.GetSections(&names);
        for (const QString &n : names) {
            TStreamEx data;
            EXPECT_TRUE(f.ReadSection(n, data));
            // The record is parsed from the stream's current position, so the stream is put back
            // to its start first.
            data.SetPosition(0);
            out[n] = TEngineElementItem::CreateNewEngineMashine(n, data);
        }
        return out;
    }
    // A record with its fields filled in, used as the good case that other records are varied
    // from. The selected name and value equal the first region's pair, so changing either of them
    // breaks the match.
    static QJsonObject full()
    {
        return QJsonObject{{"host", "найди.рф"}, {"limit", 50}, {"count", 7}, {"from", 2}, {"only_hosts", true},
                           {"sel_name", "Москва"}, {"sel_value", "213"}, {"script", "begin end."},
                           {"link", "http://найди.рф/?q=[query_text]&lr=[region]&n=[max_results_get]"},
                           {"status", "ищем"}, {"method", "POST"}, {"timeout", 7000}, {"use_proxy", true},
                           {"proxy_host", "10.0.0.1"}, {"proxy_port", "3128"}, {"proxy_user", "u"},
                           {"regions", QJsonArray{QJsonArray{"Москва", "213"}, QJsonArray{"Питер", "2"}}}};
    }
};

TEST_F(EngineFiles, RecordBytesMatchAnIndependentWriter)
{
    const QString golden = m_tmp.path() + "/golden.bin";
    QJsonObject noRegions{{"host", "a.ru"}};
    ASSERT_TRUE(WriteWithStruct(golden, {EngineSection("Full", full()), EngineSection("Bare", noRegions)}));
    TbinObjFile file(golden, fmOpenRead);
    // Each record is read and written back, and must come out byte for byte the same. This tests
    // the reader and the writer at once, with a full record and with one that leaves nearly
    // everything at its default.
    for (const QString &name : {QString("Full"), QString("Bare")}) {
        TStreamEx expected;
        ASSERT_TRUE(file.ReadSection(name, expected));
        expected.SetPosition(0);
        auto e = TEngineElementItem::CreateNewEngineMashine(name, expected);
        ASSERT_TRUE(e) << name.toStdString();
        TStreamEx written;
        e->WriteDataToStream(written);
        EXPECT_EQ(written.Bytes().toHex(), expected.Bytes().toHex()) << name.toStdString();
    }
    // fGetConcurentsFrom is one byte: the host ("a.ru") ends at 10+4+4, two int32 follow, then the byte
    // and the four-byte Boolean.
    TStreamEx bare;
    ASSERT_TRUE(file.ReadSection("Bare", bare));
    // Offset 10 + 8 + 8 = 26. Bare names no starting position, so the 1 is the default, and the
    // Boolean's four bytes start right after it at 27.
    EXPECT_EQ(uint8_t(bare.Bytes()[10 + 8 + 8]), 1);
    EXPECT_EQ(bare.Bytes().mid(10 + 8 + 8 + 1, 4).toHex(), "00000000");
}

TEST_F(EngineFiles, ReadingRules)
{
    // Takes the object by value, so the good record stays as it is and calls can be nested to
    // change several fields.
    auto with = [](QJsonObject e, const char *key, QJsonValue v) {
        e[key] = v;
        return e;
    };
    const QJsonObject good = full();
    // Apart from twins, each variant differs from the good record in one field, so a refusal can
    // be put down to that field. The last section is good again, to show that the bad ones before
    // it do not disturb it.
    QJsonArray spec{EngineSection("good", good),
                    EngineSection("twins", with(with(with(good, "regions", QJsonArray{QJsonArray{"A", "1"}, QJsonArray{"A", "1"}}), "sel_name", "A"), "sel_value", "1")),
                    EngineSection("nomatch", with(good, "sel_value", "999")),
                    EngineSection("case", with(good, "sel_name", "москва")),
                    EngineSection("bad1", with(good, "bad_marker", 1)),
                    EngineSection("bad2", with(good, "bad_marker", 2)),
                    EngineSection("bad3", with(good, "bad_marker", 3)),
                    EngineSection("bad4", with(good, "bad_marker", 4)),
                    EngineSection("blankregion", with(good, "regions", QJsonArray{QJsonArray{"Москва", "213"}, QJsonArray{"  ", "2"}})),
                    EngineSection("hugecount", with(good, "region_count", 2000000000)),
                    EngineSection("negcount", with(good, "region_count", -5)),
                    EngineSection("after", good)};
    ASSERT_TRUE(WriteWithStruct(enginesFile(), spec));
    auto all = readAll(enginesFile());
    // A damaged marker at any of the four places, a blank region name or an impossible region
    // count costs the whole engine; it is not loaded in part.
    for (const char *dropped : {"bad1", "bad2", "bad3", "bad4", "blankregion", "hugecount", "negcount"})
        EXPECT_FALSE(all[dropped]) << dropped;
    ASSERT_TRUE(all["good"] && all["after"]);
    const TEngineElementItem &e = *all["good"];
    EXPECT_EQ(e.fName, "good");
    EXPECT_EQ(e.fHost, "найди.рф");
    EXPECT_EQ(e.fLimitLookSites, 50);
    EXPECT_EQ(e.fCountOfReturnConcurents, 7);
    EXPECT_EQ(e.fGetConcurentsFrom, 2);
    EXPECT_TRUE(e.fUseOnlyHosts);
    EXPECT_EQ(e.fSourceData.fQuery, "POST");
    EXPECT_EQ(e.fSourceData.fTimeOut, 7000);
    EXPECT_TRUE(e.fSourceData.fUseProxy);
    EXPECT_EQ(e.fSourceData.Proxy().Port, "3128");
    // The engine's client is made at its first use, with the record's proxy.
    EXPECT_FALSE(e.fSourceData.HasHttp());
    THttpClass *http = all["good"]->fSourceData.Http();
    // The second call returns the same client: it is made once and then kept.
    EXPECT_EQ(http, all["good"]->fSourceData.Http());
    EXPECT_FALSE(http->GetFavIcon);
    EXPECT_EQ(http->HttpSend.ProxyPort, "3128");
    EXPECT_EQ(http->HttpSend.ProxyPass, e.fSourceData.Proxy().Pass);
    ASSERT_EQ(e.fRegions.GetCount(), 2);
    // Pointers are compared, not texts: the selected region is the list's own item and not a copy,
    // so it is valid only as long as that item is.
    EXPECT_EQ(e.fSelectedRegion, e.fRegions.GetItem(0));
    EXPECT_EQ(all["twins"]->fSelectedRegion, all["twins"]->fRegions.GetItem(1)); // the last exact match
    // The name fits but the value 999 does not. Both must match, and the name in its exact letter
    // case, or no region is selected.
    EXPECT_EQ(all["nomatch"]->fSelectedRegion, nullptr);
    EXPECT_EQ(all["case"]->fSelectedRegion, nullptr);

    // A record cut anywhere gives no engine.
    TStreamEx whole;
    e.WriteDataToStream(whole);
    // The cuts run from the empty stream to one byte short of the whole. The full length is left
    // out because that is a valid record.
    for (qsizetype cut = 0; cut < whole.Size(); ++cut) {
        TStreamEx part;
        part.SetBytes(whole.Bytes().left(cut));
        part.SetPosition(0);
        EXPECT_FALSE(TEngineElementItem::CreateNewEngineMashine("x", part)) << cut;
    }
}

TEST_F(EngineFiles, SaveDeleteAndTheirFailures)
{
    TEngineElementItem blank;
    blank.fName = "   ";
    blank.fFileName = enginesFile();
    // Saving an engine with a blank name reports success but writes nothing; not even the file is
    // created.
    EXPECT_TRUE(blank.SaveEngine());
    EXPECT_FALSE(QFile::exists(enginesFile()));

    TEngineElementItem *e = addEngine("Поиск", "begin end.");
    const QString icon = EngineIconPath(e->fHost, folder());
    ASSERT_TRUE(SaveFileAtomic(icon, IcoBytes()));
    setChecked("Поиск", false);
    QString error;
    ASSERT_TRUE(e->DeleteEngine(&error)) << error.toStdString();
    EXPECT_FALSE(TbinObjFile(enginesFile(), fmOpenRead).SectionExists("Поиск"));
    EXPECT_FALSE(TMemIniFile(EngineIndexPath(enginesFile())).SectionExists(EngineSection("Поиск")));
    // The icon is filed under the host and not under the engine's name, and it outlives the
    // deleted engine.
    EXPECT_TRUE(QFile::exists(icon));

    // A file that cannot be written (a folder stands there): save and delete say so.
    TEngineElementItem lost;
    lost.fName = "x";
    lost.fFileName = folder();
    EXPECT_FALSE(lost.SaveEngine(QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the check below sees the message of the delete and not the one left by the
    // save.
    error.clear();
    EXPECT_FALSE(lost.DeleteEngine(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(EngineFiles, ProxyPasswordIsStoredProtected)
{
    // Writes the record and reads it into a new engine. The name is handed over separately and is
    // not taken from the record, so any name will do.
    auto roundTrip = [](const TEngineElementItem &e) {
        TStreamEx s;
        e.WriteDataToStream(s);
        s.SetPosition(0);
        return TEngineElementItem::CreateNewEngineMashine("p", s);
    };
    TEngineElementItem e;
    e.fSourceData.Http()->HttpSend.ProxyPass = "секрет"; // the client's field is the engine's
    TStreamEx s;
    e.WriteDataToStream(s);
    EXPECT_FALSE(s.Bytes().contains(QString("секрет").toUtf8()));
    EXPECT_EQ(roundTrip(e)->fSourceData.Proxy().Pass, "секрет");
    TStreamEx exported;
    // With the second argument true the record is written for export, and the password is left out
    // of it.
    e.WriteDataToStream(exported, true);
    exported.SetPosition(0);
    EXPECT_EQ(TEngineElementItem::CreateNewEngineMashine("p", exported)->fSourceData.Proxy().Pass, "");

    // Values that cannot be opened read empty and go back unchanged unless edited.
    for (const QString &stored : {QString("qxp1:AAAAdamaged"), QString::fromLatin1("\x01\x02\xd0\x8c" "blob", 8)}) {
        // The second of the two stored values has its literal split before "blob" because a hex
        // escape takes every hex digit that follows, and the b would join \x8c. Its length of 8 is
        // four escaped bytes and four letters.
        QJsonObject engine{{"proxy_pass", stored}};
        ASSERT_TRUE(WriteWithStruct(enginesFile(), {EngineSection("old", engine)}));
        // The map is a temporary that dies at the end of this statement, so the engine is moved
        // out into a pointer of its own. A reference would be left dangling.
        auto old = std::move(readAll(enginesFile())["old"]);
        ASSERT_TRUE(old);
        EXPECT_EQ(old->fSourceData.Proxy().Pass, "");
        // The stored text is kept beside the empty password, so a later save can put it back as it
        // was instead of losing it.
        EXPECT_EQ(old->fSourceData.StoredProxyPass(), stored);
        TEngineProxy proxy = old->fSourceData.Proxy();
        proxy.Pass = "new";
        // Setting a new password replaces the value that could not be opened, and from then on the
        // stored form is a protected one.
        old->fSourceData.SetProxy(proxy);
        EXPECT_TRUE(SecretBox::IsProtected(old->fSourceData.StoredProxyPass()));
        EXPECT_EQ(roundTrip(*old)->fSourceData.Proxy().Pass, "new");
    }
    // A plain password of an older file reads as it stands.
    ASSERT_TRUE(WriteWithStruct(enginesFile(), {EngineSection("plain", QJsonObject{{"proxy_pass", "open"}})}));
    auto plain = std::move(readAll(enginesFile())["plain"]);
    EXPECT_EQ(plain->fSourceData.Proxy().Pass, "open");
    // The password was in the clear in the file, but the form handed out for storing is already
    // protected.
    EXPECT_TRUE(SecretBox::IsProtected(plain->fSourceData.StoredProxyPass()));
}

// A proxy password that must be protected (one an older file or an imported list holds in the clear)
// while the key of stored secrets cannot be read: the engine is never written with it empty. Its save
// fails naming the cause and the engines file stays as it was; an import ends at that engine with the
// cause, the engines before it imported. With the key back, the password is there.
TEST_F(EngineFiles, APasswordThatCannotBeProtectedIsNeverWrittenEmpty)
{
    const QJsonObject proxied{{"host", "p.ru"}, {"proxy_host", "10.0.0.1"}, {"proxy_port", "3128"},
                              {"proxy_user", "u"}, {"proxy_pass", "open"}};
    ASSERT_TRUE(WriteWithStruct(enginesFile(), {EngineSection("plain", proxied)}));
    // Read while the key is still good, so that the failure below comes from the save and not from
    // the reading.
    auto plain = std::move(readAll(enginesFile())["plain"]);
    ASSERT_TRUE(plain);
    // An engine made from a record does not know its file yet, and a save needs one.
    plain->fFileName = enginesFile();
    QByteArray before, after;
    ASSERT_TRUE(ReadWholeFile(enginesFile(), before));
    {
        // The key is damaged only while this object lives. The end of the block brings it back for
        // the checks that follow.
        DamagedSecretKey damaged;
        // Changes the record, so that a save that did write something would show in the byte
        // comparison below.
        plain->fLimitLookSites = 30;
        QString error;
        EXPECT_FALSE(plain->SaveEngine(QString(), &error));
        EXPECT_TRUE(error.contains("10.0.0.1:3128") && damaged.NamesTheDamage(error)) << qPrintable(error);
        ASSERT_TRUE(ReadWholeFile(enginesFile(), after));
        EXPECT_EQ(after, before);

        const QString engq = m_tmp.path() + "/clear.engq";
        // The engine with the clear password stands between two that have none, which shows both
        // that earlier ones stay imported and that later ones are not reached.
        ASSERT_TRUE(WriteWithStruct(engq, {QJsonObject{{"name", EngqSignature()}, {"marker", true}},
                                           EngineSection("first", QJsonObject{{"host", "one.ru"}}),
                                           EngineSection("clear", proxied),
                                           EngineSection("last", QJsonObject{{"host", "two.ru"}})}));
        EngqImport report;
        EXPECT_FALSE(ReadEngqFile(engq, false, report, enginesFile()));
        EXPECT_TRUE(report.error.contains("clear") && damaged.NamesTheDamage(report.error)) << qPrintable(report.error);
        EXPECT_EQ(report.imported, QStringList{"first"});
    }
    auto files = readAll(enginesFile());
    // These checks run with the key restored, so a missing engine was really not written and is
    // not merely unreadable.
    EXPECT_TRUE(files["first"]);
    EXPECT_FALSE(files["clear"]);
    EXPECT_FALSE(files["last"]);
    ASSERT_TRUE(files["plain"]);
    EXPECT_EQ(files["plain"]->fSourceData.Proxy().Pass, "open");
    plain->fFileName = enginesFile();
    // The failed save did not take the password from the engine in memory, so the same object can
    // be saved now.
    ASSERT_TRUE(plain->SaveEngine());
    EXPECT_EQ(readAll(enginesFile())["plain"]->fSourceData.Proxy().Pass, "open");
}

TEST_F(EngineFiles, EngqImportRules)
{
    const QString sig = EngqSignature();
    // The struct writer's names agree with md5sum's.
    const auto md5 = qx::test::RunChild("md5sum", {}, "this file is export of listengines", 60000);
    ASSERT_TRUE(md5.Ok());
    // md5sum prints 32 hex digits and then the input's name, so only the first 32 characters are
    // compared, in upper case as section names have them.
    EXPECT_EQ(sig, QString(md5.out).left(32).toUpper());

    const QString icoFile = m_tmp.path() + "/icon.ico";
    ASSERT_TRUE(SaveFileAtomic(icoFile, IcoBytes()));
    const QString notImage = m_tmp.path() + "/junk.ico";
    ASSERT_TRUE(SaveFileAtomic(notImage, QByteArray(300, 'x')));
    const QString engq = m_tmp.path() + "/in.engq";
    auto marker = QJsonObject{{"name", sig}, {"marker", true}};
    // The signature section comes first, and each engine is followed by its icon section. The icon
    // of "Два" holds 300 letters x, which is no image.
    ASSERT_TRUE(WriteWithStruct(engq, {marker, EngineSection("Один", QJsonObject{{"host", "one.ru"}}),
                                       QJsonObject{{"name", EngqIconSection("Один")}, {"file", icoFile}},
                                       EngineSection("Два", QJsonObject{{"host", "two.ru"}}),
                                       QJsonObject{{"name", EngqIconSection("Два")}, {"file", notImage}}}));
    // The user already has this engine, so the import without overwrite must leave it alone and
    // bring in only "Один".
    addEngine("Два", "begin end.");
    EngqImport report;
    ASSERT_TRUE(ReadEngqFile(engq, false, report, enginesFile())) << report.error.toStdString();
    EXPECT_EQ(report.added, QStringList{"Один"});
    EXPECT_TRUE(report.replaced.isEmpty());
    EXPECT_EQ(report.imported, QStringList{"Один"});
    EXPECT_EQ(report.iconsAdded, QStringList{"Один"});
    EXPECT_EQ(report.count, 1);
    EXPECT_TRUE(QFile::exists(EngineIconPath("one.ru", folder())));
    TMemIniFile index(EngineIndexPath(enginesFile()));
    // The engine that was kept also keeps its agreement, as its script did not change.
    EXPECT_TRUE(EngineTrusted(index, "Два", "begin end."));

    // Overwrite replaces it, and the replaced engine is unreviewed; the icon that is no image stays out.
    ASSERT_TRUE(ReadEngqFile(engq, true, report, enginesFile()));
    // "Один" is there from the first import and "Два" from the user, so both count as replaced
    // this time.
    EXPECT_EQ(report.replaced, (QStringList{"Один", "Два"}));
    EXPECT_EQ(report.imported, (QStringList{"Один", "Два"}));
    EXPECT_EQ(report.iconsReplaced, QStringList{"Один"});
    EXPECT_FALSE(QFile::exists(EngineIconPath("two.ru", folder())));
    EXPECT_FALSE(EngineTrusted(TMemIniFile(EngineIndexPath(enginesFile())), "Два", QString()));
    EXPECT_EQ(readAll(enginesFile())["Два"]->fHost, "two.ru");

    // Each case overwrites the same import file and reuses the same report, so the expected counts
    // hold only if an import clears the report first. The last case expects 1: the good engine
    // before the bad record is counted although the import fails.
    struct Case {
        const char *what;
        QJsonArray spec;
        QString error;
        int count;
    } cases[] = {
        {"no signature first", {EngineSection("Три", QJsonObject{}), marker}, str::fc_engq_not_valid, 0},
        {"signature without marker", {QJsonObject{{"name", sig}, {"hex", "00"}}}, str::fc_engq_not_valid, 0},
        {"empty file", {}, str::fc_engq_not_valid, 0},
        {"bad record after a good one",
         {marker, EngineSection("Три", QJsonObject{}), EngineSection("Четыре", QJsonObject{{"bad_marker", 3}})},
         str::fc_engq_bad_data, 1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteWithStruct(engq, c.spec));
        EXPECT_FALSE(ReadEngqFile(engq, true, report, enginesFile())) << c.what;
        EXPECT_EQ(report.error, c.error) << c.what;
        EXPECT_EQ(report.count, c.count) << c.what;
    }
    // An import that fails at a later record does not take back the engines it has already brought
    // in.
    EXPECT_TRUE(readAll(enginesFile())["Три"]);

    // The order-and-check file cannot be written (a folder stands in its place): nothing comes in and
    // the engines file stays as it was.
    QByteArray before, after;
    ASSERT_TRUE(ReadWholeFile(enginesFile(), before));
    // The index file is removed first because a folder cannot be made where a file of that name
    // stands.
    QFile::remove(EngineIndexPath(enginesFile()));
    ASSERT_TRUE(QDir().mkpath(EngineIndexPath(enginesFile())));
    ASSERT_TRUE(WriteWithStruct(engq, {marker, EngineSection("Пять", QJsonObject{}), EngineSection("Три", QJsonObject{})}));
    EXPECT_FALSE(ReadEngqFile(engq, true, report, enginesFile()));
    EXPECT_FALSE(report.error.isEmpty());
    EXPECT_EQ(report.count, 0);
    // The lists are empty too, so the report does not name engines that never reached the file.
    EXPECT_TRUE(report.imported.isEmpty() && report.added.isEmpty() && report.replaced.isEmpty());
    ASSERT_TRUE(ReadWholeFile(enginesFile(), after));
    EXPECT_EQ(after, before);
}

// A file that names an engine more than once (in any case): the engine comes in once and is counted
// once, from the first section of its name (the one a look-up finds, with its icon); with overwrite it
// stands where the file names it last, without it where it first came.
TEST_F(EngineFiles, EngqRepeatedNamesComeInOnceEach)
{
    const QString sig = EngqSignature();
    const QString icoFile = m_tmp.path() + "/icon.ico";
    ASSERT_TRUE(SaveFileAtomic(icoFile, IcoBytes()));
    const QString engq = m_tmp.path() + "/twice.engq";
    // Six engine sections but only three names once letter case and the control characters at the
    // ends are ignored. Each section has its own host, so the host that arrives shows which
    // section was used.
    ASSERT_TRUE(WriteWithStruct(engq, {QJsonObject{{"name", sig}, {"marker", true}},
                                       EngineSection("Один", QJsonObject{{"host", "one.ru"}}),
                                       QJsonObject{{"name", EngqIconSection("Один")}, {"file", icoFile}},
                                       EngineSection("Два", QJsonObject{{"host", "two.ru"}}),
                                       EngineSection("ОДИН", QJsonObject{{"host", "other.ru"}}),
                                       QJsonObject{{"name", EngqIconSection("ОДИН")}, {"file", icoFile}},
                                       EngineSection("Два", QJsonObject{{"host", "three.ru"}}),
                                       // Names are those of the section file: control characters around
                                       // them go, so this is "Два" once more.
                                       EngineSection("Два\x1f", QJsonObject{{"host", "five.ru"}}),
                                       EngineSection("\tТри", QJsonObject{{"host", "four.ru"}})}));
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        // Both passes start without an engines file and without the icon, so everything must be
        // reported as added, and nothing as replaced.
        QFile::remove(enginesFile());
        QFile::remove(EngineIconPath("one.ru", folder()));
        EngqImport report;
        ASSERT_TRUE(ReadEngqFile(engq, overwrite, report, enginesFile())) << report.error.toStdString();
        EXPECT_EQ(report.count, 3);
        EXPECT_EQ(report.added, (QStringList{"Один", "Два", "Три"}));
        EXPECT_TRUE(report.replaced.isEmpty());
        // With overwrite the last section of a name sets its place and spelling in the list, so
        // "ОДИН" appears as written there. Without it, the first one does.
        const QStringList order = overwrite ? QStringList{"ОДИН", "Два", "Три"} : QStringList{"Один", "Два", "Три"};
        EXPECT_EQ(report.imported, order);
        EXPECT_EQ(report.iconsAdded, QStringList{"Один"});
        EXPECT_TRUE(report.iconsReplaced.isEmpty());
        auto engines = readAll(enginesFile());
        // The size is read before the look-ups below, since looking up a missing name would add an
        // entry to the map.
        EXPECT_EQ(engines.size(), 3u);
        ASSERT_TRUE(engines["Один"] && engines["Два"]);
        // The data comes from the first section of a name in both modes: one.ru and not other.ru,
        // two.ru and neither three.ru nor five.ru.
        EXPECT_EQ(engines["Один"]->fHost, "one.ru");
        EXPECT_EQ(engines["Два"]->fHost, "two.ru");
        EXPECT_FALSE(QFile::exists(EngineIconPath("other.ru", folder())));
    }
}

TEST_F(EngineFiles, EngqExportWritesOnceAndKeepsTheOldFileOnFailure)
{
    TEngineElementItem *a = addEngine("A", "begin end.");
    // Gives the engine a password, so that the check on the exported copy has something that must
    // be missing.
    a->fSourceData.Http()->HttpSend.ProxyPass = "secret";
    ASSERT_TRUE(SaveFileAtomic(EngineIconPath(a->fHost, folder()), IcoBytes()));
    const QString engq = m_tmp.path() + "/out.engq";
    QString error;
    ASSERT_TRUE(WriteEngqFile(engq, {a}, &error, folder())) << error.toStdString();
    TbinObjFile file(engq, fmOpenRead);
    QStringList names;
    file.GetSections(&names);
    // The signature comes first, as the import requires, and the engine's icon section follows the
    // engine itself.
    EXPECT_EQ(names, (QStringList{EngqSignature(), "A", EngqIconSection("A")}));
    auto back = std::move(readAll(engq)["A"]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fSourceData.Proxy().Pass, "");

    // A folder where the file should go: the export fails and says why.
    EXPECT_FALSE(WriteEngqFile(folder(), {a}, &error, folder()));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
