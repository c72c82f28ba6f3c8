/*
 * Checks the settings store against real ini files in temporary directories. A typical test edits
 * one store, saves it, and reads the result through a second store, a plain ini reader or raw
 * bytes, so values still in memory cannot hide a bad save. The key that protects secrets is found
 * through XDG_CONFIG_HOME; the fixture points it at the test's own directory, and tests play
 * another user by pointing it elsewhere. Bytes to compare later are taken after LoadAll, since a
 * first load writes its clean-up marker.
 */
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/secrets/SecretStrings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace qx;

namespace {

// Gives each test a fresh data folder and a fresh, empty config folder. They are separate so that
// a test can change the user (the key) while the settings file stays the same.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        // Must be set before the first secret is protected, or the key would be looked for in the
        // config folder of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_path = m_dir.filePath("dataparam.ini");
    }
    // Also clears the value of a test that pointed the variable at a directory of its own, which
    // is gone by then.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    // Replaces the whole file, so a marker left by an earlier load goes too. The file is closed on
    // return and a store can load it at once. A failed ASSERT here ends only this helper, not the
    // test that called it.
    void writeFile(const QByteArray &text)
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that cannot be opened gives an empty array, so a missing file and an empty one
    // compare equal.
    QByteArray fileBytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QString m_path;
};

} // namespace

TEST_F(SettingsStoreTest, MissingFileGivesEveryDefaultAndOnlyTheMarkerIsWritten)
{
    TSettingsStore store(m_path);
    store.LoadAll();
    // Walks the whole schema, so a setting added later is checked here without a change to the
    // test.
    for (const SettingDef &def : SettingsSchema())
        EXPECT_EQ(store.Value(def.section, def.key), QString::fromUtf8(def.defaultValue))
            << def.section << "/" << def.key;
    EXPECT_TRUE(store.MimeTypes().isEmpty());
    EXPECT_TRUE(store.ProxyList().isEmpty());
    EXPECT_TRUE(store.UsesList().isEmpty());

    // Read with the plain ini class, not with the store, to see what the load itself put on disk.
    TMemIniFile written(m_path);
    // The defaults stay in memory: a load must not write them out, so the marker's section stands
    // alone.
    EXPECT_EQ(written.ReadSections(), QStringList{"DeleteOld"});
    EXPECT_EQ(written.ReadString("DeleteOld", "s", ""), "1");
    // The file can hold protected secrets, so the group and other users must get no read right.
    EXPECT_EQ(QFileInfo(m_path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // The second load skips the clean-up: a sitemap.ini put there now survives.
    QFile old(m_dir.filePath("sitemap.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The marker s=1 is now in the file, which is what makes this load leave sitemap.ini alone.
    store.LoadAll();
    EXPECT_TRUE(QFile::exists(m_dir.filePath("sitemap.ini")));
}

TEST_F(SettingsStoreTest, FirstLoadCleansUpOldSections)
{
    // Without a [DeleteOld] marker this counts as a first load. Two of the sections are old ones
    // to be dropped; the third is a live one that must still be read.
    writeFile("[DefProxyData]\nx=1\n[FullComplexAnalizParamsSite]\ny=2\n[GeneralSittingPage]\nShowQuickStartP=0\n");
    QFile old(m_dir.filePath("sitemap.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    TSettingsStore store(m_path);
    store.LoadAll();
    EXPECT_FALSE(QFile::exists(m_dir.filePath("sitemap.ini")));
    TMemIniFile written(m_path);
    EXPECT_FALSE(written.SectionExists("DefProxyData"));
    EXPECT_FALSE(written.SectionExists("FullComplexAnalizParamsSite"));
    // The stored 0 is still what the store reads after the clean-up has rewritten the file.
    EXPECT_FALSE(store.Bool("GeneralSittingPage", "ShowQuickStartP"));
}

TEST_F(SettingsStoreTest, ReadingValueForms)
{
    // One odd form per key: a key in lower case, a number other than 0 and 1, a word for a flag, a
    // lower-case method, letters for a number, and a number after a blank.
    writeFile("[GeneralSittingPage]\nautoupdatecheck=0\nShowQuickStartP=7\nAppUseMonitorProg=yes\n"
              "[ConnectData]\nMethod=post\n"
              "[FullSeoAnalizMonitorParams]\nThreadsCount=abc\nSleepConnect= 20\n"
              "[PascalScriptRedactor]\nSelectCurrentBlockColor=65280\n");
    TSettingsStore store(m_path);
    store.LoadAll();
    EXPECT_FALSE(store.Bool("GeneralSittingPage", "AutoUpdateCheck")); // keys ignore case
    EXPECT_TRUE(store.Bool("GeneralSittingPage", "ShowQuickStartP"));  // any non-zero number
    EXPECT_TRUE(store.Bool("GeneralSittingPage", "AppUseMonitorProg")); // not a number: default
    EXPECT_EQ(store.Value("ConnectData", "Method"), "GET");              // only "POST" selects POST
    // "abc" is not a whole number, so the default 5 stands in its place.
    EXPECT_EQ(store.Value("FullSeoAnalizMonitorParams", "ThreadsCount"), "5");
    // The blank before 20 does not make the number invalid.
    EXPECT_EQ(store.Whole("FullSeoAnalizMonitorParams", "SleepConnect", 0), 20);
    EXPECT_EQ(store.Value("PascalScriptRedactor", "SelectCurrentBlockColor"), "65280");
    // 15000 stands nowhere in the file, so this is the default, reached through the name of the
    // control.
    EXPECT_EQ(store.ValueOf("Edit10"), "15000");
    EXPECT_TRUE(store.BoolOf("CheckBox40"));
    EXPECT_EQ(store.ValueOf("NoSuchControl"), "");
}

TEST_F(SettingsStoreTest, MimeTypeListParsing)
{
    writeFile("[MimeTypesList]\n0=text/html\n1=x:Text/HTML\n2=1:  Application/XHTML+xml  \n3=\n4=0:text/plain\n"
              "5=1:\n");
    TSettingsStore store(m_path);
    store.LoadAll();
    const QVector<TMimeTypeEntry> expected = {{false, "text/html"}, {false, "text/html"},
                                              {true, "application/xhtml+xml"}, {false, "text/plain"},
                                              {true, ""}};
    EXPECT_EQ(store.MimeTypes(), expected);
    // The accessor hands out checked types only, and leaves out the checked entry whose type is
    // empty.
    EXPECT_EQ(store.GetMimeTypesList(), QStringList{"application/xhtml+xml"});
}

TEST_F(SettingsStoreTest, ProxyListParsingAndLegacyPlainPasswords)
{
    // The fields are host, port, user, password and type. Row 0 holds its password in plain text,
    // row 1 has a blank host and is dropped, row 2 has "x" for its type and gets 0, and row 3 is
    // empty and is dropped.
    writeFile("[ProxyList]\n0=h1(:|:)8080(:|:)u(:|:)plainpw(:|:)2\n1=  (:|:)1(:|:)(:|:)(:|:)0\n"
              "2=h2(:|:)3128(:|:)(:|:)(:|:)x\n3=\n");
    TSettingsStore store(m_path);
    store.LoadAll();
    const QVector<TProxyRow> rows = store.ProxyList();
    // An ASSERT, because the next lines index the rows and must not run on a shorter list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (TProxyRow{"h1", "8080", "u", "plainpw", 2}));
    EXPECT_EQ(rows[1], (TProxyRow{"h2", "3128", "", "", 0}));

    // The next save writes the password protected, and it still loads.
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    // Looks at the raw bytes: the store reads plain passwords as well, so a reload alone would not
    // show that the password is now protected.
    const QByteArray bytes = fileBytes();
    EXPECT_FALSE(bytes.contains("plainpw"));
    EXPECT_TRUE(bytes.contains("qxp1:"));
    TSettingsStore again(m_path);
    again.LoadAll();
    EXPECT_EQ(again.ProxyList(), rows);
}

// Changes at least one value of each kind the file holds (flag, number, choice, colour, secret,
// text and the lists), then compares a second store with the first.
TEST_F(SettingsStoreTest, SaveRoundTripsEveryKind)
{
    TSettingsStore store(m_path);
    store.LoadAll();
    store.SetBool("GeneralSittingPage", "AutoUpdateCheck", false);
    store.SetValue("ConnectData", "TimeOut", "2500");
    store.SetValue("ConnectData", "Method", "POST");
    store.SetValue("SMServNewLib", "SM1", "25");
    store.SetValue("Synonimizer", "syngettype", "0");
    store.SetValue("Synonimizer", "hgl2foreground", "123");
    store.SetValue("Synonimizer", "minwordlen", "0");
    store.SetValue("XMLAPIEnginesD", "yandex_key", "secret key");
    store.SetValue("ProxyCheckerServiceParam", "HostQuery", "example.org");
    store.SetMimeTypes({{true, "text/html"}, {false, "text/plain"}});
    // The first password contains the separator of the row's own fields and must not split the
    // row, which works because the protected text is free of it. The second row has a blank host
    // and does not come back.
    store.SetProxyList({{"p1", "1080", "user", "pw(:|:)odd", 1}, {" ", "1", "", "", 0}});
    store.SetUsesList({"$AppScriptsPath$\\lib\\", "/abs/units/"});
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);

    TSettingsStore loaded(m_path);
    loaded.LoadAll();
    // Compares settings that were not touched as well, so a save that loses or swaps a key is
    // noticed.
    for (const SettingDef &def : SettingsSchema())
        EXPECT_EQ(loaded.Value(def.section, def.key), store.Value(def.section, def.key))
            << def.section << "/" << def.key;
    EXPECT_EQ(loaded.MimeTypes(), store.MimeTypes());
    ASSERT_EQ(loaded.ProxyList().size(), 1);
    EXPECT_EQ(loaded.ProxyList()[0], (TProxyRow{"p1", "1080", "user", "pw(:|:)odd", 1}));
    EXPECT_EQ(loaded.UsesList(), store.UsesList());
    EXPECT_FALSE(fileBytes().contains("secret key"));
}

// Every whole-number setting takes only what its readers can use: a save with a value outside its range
// is refused before anything is written, naming the setting; a file holding such a value reads as the
// default.
TEST_F(SettingsStoreTest, WholeNumbersOutsideTheirRangesAreRefusedAndReadAsTheDefault)
{
    writeFile("[FullSeoAnalizMonitorParams]\nThreadsCount=8\n[ProxyCheckerServiceParam]\nPortQuery=81\n");
    TSettingsStore store(m_path);
    store.LoadAll();
    // Taken after the load, which has added the marker to the file; every refused save below must
    // leave exactly these bytes.
    const QByteArray before = fileBytes();
    int wholes = 0;
    for (int i = 0; i < SettingsSchema().size(); ++i) {
        // The index is kept because a SettingId, taken as a number, is the setting's position in
        // the schema; the check of `refused` relies on it.
        const SettingDef &def = SettingsSchema()[i];
        if (def.kind != SettingKind::Whole)
            continue;
        ++wholes;
        ASSERT_FALSE(def.range.Empty()) << def.section << "/" << def.key;
        EXPECT_GE(def.range.min, 0) << def.key;
        // The default has to lie inside the range, or a store with nothing but defaults could not
        // be saved.
        EXPECT_TRUE(def.range.Contains(QString::fromUtf8(def.defaultValue).toInt())) << def.key;
        const QString kept = store.Value(def.section, def.key);
        // Computed in 64 bits, since a limit at the end of int would overflow when moved by one.
        const QString below = QString::number(qint64(def.range.min) - 1);
        const QString above = QString::number(qint64(def.range.max) + 1);
        // One below, one above, a letter, an empty text, and a number too large for a 32-bit int.
        // The last must be refused as well, not wrapped round into the range.
        for (const QString &bad : {below, above, QStringLiteral("x"), QString(), QStringLiteral("99999999999")}) {
            // A second, valid edit made before each refused save: if the save wrote what it could
            // and stopped at the bad value, the bytes would differ.
            store.SetBool("FullSeoAnalizMonitorParams", "useproxy", true);
            store.SetValue(def.section, def.key, bad);
            QString message;
            SettingId refused{};
            EXPECT_EQ(store.SaveAll(&message, &refused), TSettingsStore::SaveResult::ValueRefused) << def.key << " " << bad.toStdString();
            EXPECT_EQ(int(refused), i) << def.key << " " << bad.toStdString();
            EXPECT_FALSE(message.isEmpty());
            EXPECT_EQ(fileBytes(), before) << def.key << " " << bad.toStdString();
        }
        // Puts the good value back before the next setting is tried. A save reports the first bad
        // setting in schema order, so one left behind would be named instead of the one under
        // test.
        store.SetValue(def.section, def.key, kept);
    }
    // Guards the loop against passing because it checked nothing. A whole-number setting added to
    // or removed from the schema changes this count.
    EXPECT_EQ(wholes, 16);
    // Both ends of a range are taken.
    store.SetValue("FullSeoAnalizMonitorParams", "ThreadsCount", "1");
    store.SetValue("MassCheckParamsService", "ThreadsCount", "1000");
    store.SetValue("ProxyCheckerServiceParam", "PortQuery", "65535");
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    TMemIniFile written(m_path);
    EXPECT_EQ(written.ReadString("FullSeoAnalizMonitorParams", "ThreadsCount", ""), "1");
    EXPECT_EQ(written.ReadString("MassCheckParamsService", "ThreadsCount", ""), "1000");
    EXPECT_EQ(written.ReadString("ProxyCheckerServiceParam", "PortQuery", ""), "65535");

    // What an older version let through reads as the default.
    writeFile("[FullSeoAnalizMonitorParams]\nThreadsCount=-4\nSleepConnect=-100\n[SMServNewLib]\nSM1=65\n"
              "[Synonimizer]\nminwordlen=x4\n[ConnectData]\nTimeOut=99\n");
    // The same store loads again, so the values just saved must give way. Each number in the file
    // is out of range or no number: -4 reads as 5, -100 as 1500, 65 as 5, x4 as 3, and 99, one
    // below the lowest time-out, as 15000.
    store.LoadAll();
    EXPECT_EQ(store.Value("FullSeoAnalizMonitorParams", "ThreadsCount"), "5");
    EXPECT_EQ(store.Value("FullSeoAnalizMonitorParams", "SleepConnect"), "1500");
    EXPECT_EQ(store.Value("SMServNewLib", "SM1"), "5");
    EXPECT_EQ(store.Value("Synonimizer", "minwordlen"), "3");
    EXPECT_EQ(store.Value("ConnectData", "TimeOut"), "15000");
}

TEST_F(SettingsStoreTest, RefusedTimeOutLeavesTheFileByteIdentical)
{
    TSettingsStore store(m_path);
    store.LoadAll();
    store.SetValue("ConnectData", "TimeOut", "3000");
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    // The file now holds 3000, a value that is neither the default nor any of the bad ones.
    const QByteArray before = fileBytes();

    // 99 and 600001 lie one step outside the range 100 to 600000; the others are no number, empty
    // and negative.
    for (const char *bad : {"99", "abc", "", "-5", "600001"}) {
        // Makes the store differ from the file in a valid setting too, which the refused save must
        // not write either.
        store.SetBool("GeneralSittingPage", "AutoUpdateCheck", false);
        store.SetValue("ConnectData", "TimeOut", bad);
        QString message;
        SettingId refused{};
        EXPECT_EQ(store.SaveAll(&message, &refused), TSettingsStore::SaveResult::ValueRefused) << bad;
        EXPECT_EQ(refused, SettingId::ConnectData_TimeOut);
        // Its caption and range, as every whole-number field says (it named the key, and no upper bound).
        EXPECT_TRUE(message.contains("\"Время ожидания соединения (мсек)\"") && message.contains("100") &&
                    message.contains("600000"))
            << message.toStdString();
        EXPECT_EQ(fileBytes(), before) << bad;
    }
    // The two ends of the range belong to it.
    for (const char *good : {"100", "600000"}) {
        store.SetValue("ConnectData", "TimeOut", good);
        EXPECT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved) << good;
    }
}

// The captions are Russian text: English words only as names (of the program, a protocol, an option
// the library spells so, an example inside brackets), never in place of a Russian word ("TimeOut").
TEST(SettingsSchemaCaptions, RussianCaptionsUseEnglishOnlyForNames)
{
    const QStringList names = {"Quorvex", "Monitor", "WWW", "URL", "XML", "API", "HTTP", "SOCKS"};
    // Text in brackets is cut out first, so the examples there may be in English. The match ends
    // at the first closing bracket.
    static const QRegularExpression bracketed(QStringLiteral("\\([^)]*\\)"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]+"));
    for (const SettingDef &def : SettingsSchema()) {
        // A setting may have no caption; there is then no text to check.
        if (!def.caption)
            continue;
        const QString caption = QString::fromUtf8(def.caption).remove(bracketed);
        // Takes each unbroken run of Latin letters as a word; digits end a run, so "SOCKS5" is
        // checked as "SOCKS".
        for (auto it = latin.globalMatch(caption); it.hasNext();) {
            const QString word = it.next().captured();
            EXPECT_TRUE(names.contains(word, Qt::CaseInsensitive)) << def.section << "/" << def.key << ": " << word.toStdString() << " in "
                                              << def.caption;
        }
    }
}

TEST_F(SettingsStoreTest, ProgramVariablesKeepBlanks)
{
    TSettingsStore store(m_path);
    // The suffix picks the section, here AppVariablesList_en, so it has to be set before the save
    // and, in the second store, before the load.
    store.SetLanguageSuffix("_en");
    store.SetVariables({{"Home", "a\tb\nc d", "the home"}, {"Other", "x", "y"}});
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    TMemIniFile written(m_path);
    // The tab, the line break and the space are each written as "[sq]", which keeps the value on
    // one line of the file.
    EXPECT_EQ(written.ReadString("AppVariablesList_en", "Home_val", ""), "a[sq]b[sq]c[sq]d");

    TSettingsStore loaded(m_path);
    loaded.SetLanguageSuffix("_en");
    // The variables are declared before the load, which then fills them in by name. "Home" is in
    // the file and takes the stored texts; "Missing" is not and keeps its built-in ones.
    loaded.SetVariables({{"Home", "built-in", "built-in"}, {"Missing", "keep", "keep too"}});
    loaded.LoadAll();
    const auto vars = loaded.Variables();
    // All three blanks come back as plain spaces: which of them was a tab or a line break is not
    // kept.
    EXPECT_EQ(vars[0].value, "a b c d");
    EXPECT_EQ(vars[0].description, "the home");
    EXPECT_EQ(vars[1].value, "keep");
}

TEST_F(SettingsStoreTest, Accessors)
{
    TSettingsStore store(m_path);
    TxmlApiPackeg api;
    store.SetBool("XMLAPIEnginesD", "yandex_usexmlapi", true);
    // Key and login are set with blanks around them, which the account handed out must not have.
    store.SetValue("XMLAPIEnginesD", "yandex_key", " k ");
    store.GetYandexApiKeyInfo(api);
    EXPECT_EQ(api.name, "Yandex");
    EXPECT_FALSE(api.use); // login blank
    // Not set by this test, so it shows the default.
    EXPECT_TRUE(api.abortOnError);
    store.SetValue("XMLAPIEnginesD", "yandex_login", " me ");
    store.GetYandexApiKeyInfo(api);
    EXPECT_TRUE(api.use);
    EXPECT_EQ(api.login, "me");
    EXPECT_EQ(api.key, "k");

    const QString root = m_dir.path() + "/";
    // The placeholder becomes the units folder under the program folder, the backslash becomes a
    // slash, and a slash is added at the end. The lib folder need not exist for this.
    EXPECT_EQ(TSettingsStore::GetCurrectPath("$AppScriptsPath$\\lib", root), root + "projects/redactor/units/lib/");
    EXPECT_EQ(TSettingsStore::GetCurrectPath("", root), "");
    // A relative entry under a folder that does not exist gives an empty path.
    EXPECT_EQ(TSettingsStore::GetCurrectPath("x", m_dir.filePath("missing")), "");
    store.SetUsesList({"$AppScriptsPath$\\lib", "/opt/u"});
    // The absolute entry passes through with only the closing slash added, and the order of the
    // list is kept.
    EXPECT_EQ(store.GetUsesPaths(root), (QStringList{root + "projects/redactor/units/lib/", "/opt/u/"}));

    auto menu = store.ProxyMenuData("");
    // Even an empty proxy list gives a menu: a disabled notice, a separator and the entry for
    // adding proxies.
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].caption, "У вас нет ни одного прокси сервера");
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_TRUE(menu[1].separator);
    EXPECT_EQ(menu[2].caption, "Добавить прокси сервера");
    // The menu speaks the interface's language.
    qx::str::opt_noproxies.SetText("You have no proxy server");
    qx::str::opt_addproxymenu.SetText("Add a proxy server");
    menu = store.ProxyMenuData("");
    // The strings are shared by the whole process. They are reset before the checks, because a
    // failing ASSERT would leave the test and pass the English texts on to later ones; the menu
    // already holds its own copies.
    qx::str::opt_noproxies.Reset();
    qx::str::opt_addproxymenu.Reset();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].caption, "You have no proxy server");
    EXPECT_EQ(menu[2].caption, "Add a proxy server");

    store.SetProxyList({{"a.host", "80", "", "", 0}, {"b.host", "1080", "u", "pw", 2}});
    menu = store.ProxyMenuData("b.host");
    // Two proxies, the separator and the entry for adding; the notice about an empty list is gone.
    ASSERT_EQ(menu.size(), 4);
    EXPECT_EQ(menu[0].caption, "a.host [HTTP]");
    EXPECT_EQ(menu[1].name, "pr1");
    EXPECT_EQ(menu[1].caption, "b.host [SOCKS5]");
    // Checked because its host equals the current host passed in.
    EXPECT_TRUE(menu[1].checked);
    EXPECT_TRUE(menu[1].hasUser);
    // The data carries the password in plain text for whoever applies the proxy, which is why the
    // caption is checked separately for not showing it.
    EXPECT_EQ(menu[1].data, "b.host<:>1080<:>u<:>pw<:>2");
    EXPECT_FALSE(menu[1].caption.contains("pw"));
}

TEST_F(SettingsStoreTest, EndpointsDefaultAndOverride)
{
    TSettingsStore store(m_path);
    store.RegisterEndpoint("UpdateServer", "http://updates.example/");
    EXPECT_EQ(store.Endpoint("UpdateServer"), "http://updates.example/");
    store.SetEndpoint("UpdateServer", "http://127.0.0.1:8080/");
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    TSettingsStore loaded(m_path);
    // The default is registered anew in this store, and the override read from the file must win
    // over it.
    loaded.RegisterEndpoint("UpdateServer", "http://updates.example/");
    loaded.LoadAll();
    EXPECT_EQ(loaded.Endpoint("UpdateServer"), "http://127.0.0.1:8080/");
    EXPECT_EQ(loaded.Endpoint("Unknown"), "");
}

TEST_F(SettingsStoreTest, SecretsNeedTheUsersKey)
{
    const QString sealed = SecretBox::Protect("pässword");
    EXPECT_TRUE(SecretBox::IsProtected(sealed));
    // The protected text is stored as an ini value and as one field of a proxy row, so it must
    // contain neither the '=' of the ini line nor the separator of the row.
    EXPECT_FALSE(sealed.contains("(:|:)"));
    EXPECT_FALSE(sealed.contains('='));
    EXPECT_EQ(SecretBox::Unprotect(sealed), "pässword");
    // Text without the protection mark is returned as it is, which lets files with plain passwords
    // still load.
    EXPECT_EQ(SecretBox::Unprotect("legacy"), "legacy");
    EXPECT_EQ(SecretBox::Protect(""), "");
    EXPECT_EQ(QFileInfo(SecretBox::KeyFilePath()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);
    bool ok = true;
    QString damaged = sealed;
    // Swaps one character for one that surely differs: an 'A' becomes 'B', anything else becomes
    // 'A'.
    damaged[damaged.size() - 2] = damaged[damaged.size() - 2] == 'A' ? 'B' : 'A';
    // Damaged text must give an empty result and a false flag, not a garbled password.
    EXPECT_EQ(SecretBox::Unprotect(damaged, &ok), "");
    EXPECT_FALSE(ok);

    // Another user (another key) cannot read it.
    QTemporaryDir other;
    // From here on the key is looked for in the new folder, where there is none: the location is
    // not remembered from the first use.
    qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
    EXPECT_EQ(SecretBox::Unprotect(sealed, &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(SettingsStoreTest, ReadersOnWorkerThreadsWhileTheGuiEdits)
{
    TSettingsStore store(m_path);
    // Ends the readers' loops; atomic because this thread writes it while the others read it.
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                // The snapshot is a copy, so the value read from it cannot change under the reader
                // while the main thread goes on editing.
                const TSettingsSnapshot snap = store.Snapshot();
                const QString v = snap.Value("ConnectData", "TimeOut");
                // Only the two texts the main thread sets are possible, one of them also the
                // default; anything else would be a half-written value. A failed ASSERT leaves
                // this thread's function, not the test.
                ASSERT_TRUE(v == "15000" || v == "2000") << v.toStdString();
                (void)store.ProxyList();
                (void)store.Whole("FullSeoAnalizMonitorParams", "ThreadsCount", 5);
            }
        });
    for (int i = 0; i < 2000; ++i) {
        store.SetValue("ConnectData", "TimeOut", i % 2 ? "2000" : "15000");
        // Replaces the whole list on each pass while the readers copy it, the case the store's
        // lock has to cover.
        store.SetProxyList({{QString::number(i), "1", "", "", 0}});
    }
    // Has to come before the joins, or the readers would loop for ever and the test would hang.
    stop = true;
    for (auto &t : readers)
        t.join();
}

TEST_F(SettingsStoreTest, AnIndependentReaderSeesTheSameValues)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // The check needs an outside ini tool and is skipped, not failed, on a machine without it.
    if (QStandardPaths::findExecutable("crudini").isEmpty())
        GTEST_SKIP() << "crudini is not installed";
    TSettingsStore store(m_path);
    store.SetValue("ConnectData", "TimeOut", "4321");
    store.SetValue("ProxyCheckerServiceParam", "HostQuery", "host.example");
    store.SetMimeTypes({{true, "text/html"}});
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    auto get = [&](const char *section, const char *key) {
        QProcess p;
        p.start("crudini", {"--get", m_path, section, key});
        // The wait is bounded; if the tool does not finish in time, what it printed so far is
        // compared and the check fails instead of hanging.
        p.waitForFinished(int(qx::test::kWaitBound.count()));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(get("ConnectData", "TimeOut"), "4321");
    EXPECT_EQ(get("ProxyCheckerServiceParam", "HostQuery"), "host.example");
    EXPECT_EQ(get("MimeTypesList", "0"), "1:text/html");
    // Not set in this test: a save writes settings that still have their defaults, too.
    EXPECT_EQ(get("GeneralSittingPage", "AutoUpdateCheck"), "1");
}

// Another user's secrets (a key this user cannot read) survive this user's saves untouched, both the
// service key and a proxy password; a new value replaces them.
TEST_F(SettingsStoreTest, ASecretThatCannotBeOpenedKeepsItsStoredTextThroughASave)
{
    {
        TSettingsStore owner(m_path);
        owner.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "their-key");
        owner.SetProxyList({{"p.host", "3128", "u", "their-pw", 0}});
        ASSERT_EQ(owner.SaveAll(), TSettingsStore::SaveResult::Saved);
    }
    const TMemIniFile before(m_path);
    // The stored texts are taken as they stand in the file, to be compared character by character
    // after the other user's save.
    const QString storedKey = before.ReadString("XMLAPIEnginesD", "yandex_key", "");
    const QString storedProxy = before.ReadString("ProxyList", "0", "");
    // Makes sure the key really was stored protected; with plain text the rest of the test would
    // show nothing.
    ASSERT_TRUE(SecretBox::IsProtected(storedKey));

    QTemporaryDir otherUser;
    // An empty config folder has no key file, so this process now stands for a user who cannot
    // open the owner's secrets.
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    {
        TSettingsStore store(m_path);
        store.LoadAll();
        EXPECT_EQ(store.Value(SettingId::XMLAPIEnginesD_yandex_key), "");
        ASSERT_EQ(store.ProxyList().size(), 1);
        EXPECT_EQ(store.ProxyList()[0].password, "");
        store.SetValue(SettingId::ConnectData_TimeOut, "3000");
        store.SetProxyList(store.ProxyList()); // the window writes back what it shows
        // Succeeds although nothing can be opened: the stored texts are written again as they
        // were, without being protected anew.
        ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    }
    const TMemIniFile after(m_path);
    EXPECT_EQ(after.ReadString("XMLAPIEnginesD", "yandex_key", ""), storedKey);
    EXPECT_EQ(after.ReadString("ProxyList", "0", ""), storedProxy);
    EXPECT_EQ(after.ReadString("ConnectData", "TimeOut", ""), "3000");

    // Back to the first user's key, which must still open both secrets after the other user's
    // save.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    TSettingsStore owner(m_path);
    owner.LoadAll();
    EXPECT_EQ(owner.Value(SettingId::XMLAPIEnginesD_yandex_key), "their-key");
    // value(0) gives an empty row for an empty list, so a lost row shows as a failed comparison
    // and not as a crash.
    EXPECT_EQ(owner.ProxyList().value(0).password, "their-pw");

    // A new value set by the other user replaces the unreadable one.
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    TSettingsStore store(m_path);
    store.LoadAll();
    store.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "mine");
    ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    TSettingsStore reread(m_path);
    reread.LoadAll();
    EXPECT_EQ(reread.Value(SettingId::XMLAPIEnginesD_yandex_key), "mine");
}

// A secret that cannot be opened is never handed out as an empty one: the XML API key says why (the
// position checks that need it stop with that), and a proxy whose password cannot be read cannot be
// picked from the menu (it would be copied without it). A value given anew is used again.
TEST_F(SettingsStoreTest, ASecretThatCannotBeOpenedIsNeverHandedOutEmpty)
{
    {
        TSettingsStore owner(m_path);
        owner.SetBool("XMLAPIEnginesD", "yandex_usexmlapi", true);
        owner.SetValue("XMLAPIEnginesD", "yandex_login", "me");
        owner.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "their-key");
        // The second proxy has no password, to show later that only the row with the unreadable
        // one is held back.
        owner.SetProxyList({{"p.host", "3128", "u", "their-pw", 0}, {"q.host", "80", "", "", 0}});
        ASSERT_EQ(owner.SaveAll(), TSettingsStore::SaveResult::Saved);
        TxmlApiPackeg api;
        owner.GetYandexApiKeyInfo(api);
        EXPECT_TRUE(api.use);
        EXPECT_EQ(api.keyProblem, "");
    }
    QTemporaryDir otherUser;
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    TSettingsStore store(m_path);
    store.LoadAll();
    TxmlApiPackeg api;
    store.GetYandexApiKeyInfo(api);
    // The API is chosen and the login is there, so it is the unreadable key alone that turns `use`
    // off.
    EXPECT_FALSE(api.use);
    EXPECT_EQ(api.key, "");
    // Looks for the cause inside the message, with the path of the key file it names.
    EXPECT_TRUE(api.keyProblem.contains(qx::ProgramText(qx::str::secret_no_key_file, {qx::SecretBox::KeyFilePath()})))
        << qPrintable(api.keyProblem);
    auto menu = store.ProxyMenuData("");
    ASSERT_EQ(menu.size(), 4);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_EQ(menu[0].caption, "p.host [HTTP] - " + qx::str::opt_proxypassunreadable.Text());
    EXPECT_TRUE(menu[1].enabled);
    EXPECT_EQ(menu[1].caption, "q.host [HTTP]");

    store.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "mine");
    // These rows are built from scratch and carry neither a kept text nor a problem, so the menu
    // offers the first proxy again. No save is needed for that.
    store.SetProxyList({{"p.host", "3128", "u", "my-pw", 0}, {"q.host", "80", "", "", 0}});
    store.GetYandexApiKeyInfo(api);
    EXPECT_TRUE(api.use);
    EXPECT_EQ(api.keyProblem, "");
    menu = store.ProxyMenuData("");
    EXPECT_TRUE(menu[0].enabled);
    EXPECT_EQ(menu[0].caption, "p.host [HTTP]");
}

// When the key cannot be made, a save with a secret fails and leaves the file as it was.
TEST_F(SettingsStoreTest, ASaveThatCannotProtectASecretFailsAndKeepsTheFile)
{
    QTemporaryDir blocked;
    QFile blocker(blocked.filePath("quorvex")); // a file where the key's folder must go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
    // One way to bring a secret into the store; the loop runs the same failing save for each.
    struct Case {
        const char *name;
        std::function<void(TSettingsStore &)> edit;
    };
    const Case cases[] = {
        {"service key", [](TSettingsStore &s) { s.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "k"); }},
        {"proxy password", [](TSettingsStore &s) { s.SetProxyList({{"p.host", "1", "u", "pw", 0}}); }},
    };
    for (const Case &c : cases) {
        writeFile("[ConnectData]\r\nTimeOut=2000\r\n");
        const QByteArray before = fileBytes();
        TSettingsStore store(m_path);
        store.LoadAll();
        // The bytes to compare with are these, since the load itself adds the marker to the
        // freshly written file.
        const QByteArray loaded = fileBytes();
        c.edit(store);
        QString error;
        EXPECT_EQ(store.SaveAll(&error), TSettingsStore::SaveResult::WriteFailed) << c.name;
        EXPECT_TRUE(error.contains("could not be protected")) << c.name << " " << error.toStdString();
        EXPECT_EQ(fileBytes(), loaded) << c.name;
        EXPECT_FALSE(fileBytes().contains("pw")) << c.name;
    }
    // Starts as true so that the check shows the call cleared it. The flag is needed because an
    // empty result alone is no sign of failure: protecting an empty text gives one as well.
    bool ok = true;
    EXPECT_EQ(SecretBox::Protect("x", &ok), "");
    EXPECT_FALSE(ok);
}

// A proxy row whose stored password cannot be read (the key of stored secrets is damaged) says why, and
// keeps its stored password through an edit of its host, port or user that leaves the password empty,
// as the settings window writes it back; so does the XML API key, which says why too.
TEST_F(SettingsStoreTest, AnUnreadableProxyPasswordSurvivesAnEditOfItsRow)
{
    {
        TSettingsStore owner(m_path);
        owner.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "the-key");
        owner.SetProxyList({{"p.host", "3128", "u", "the-pw", 0}, {"q.host", "80", "", "", 0}});
        ASSERT_EQ(owner.SaveAll(), TSettingsStore::SaveResult::Saved);
    }
    {
        // The key is damaged for as long as this object lives; after the block the same key opens
        // the secrets again.
        qx::test::DamagedSecretKey damaged;
        TSettingsStore store(m_path);
        store.LoadAll();
        QVector<TProxyRow> rows = store.ProxyList();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].password, "");
        EXPECT_TRUE(damaged.NamesTheDamage(rows[0].passwordProblem)) << qPrintable(rows[0].passwordProblem);
        EXPECT_EQ(rows[1].passwordProblem, "");
        const QString keyProblem = store.SecretProblem(SettingId::XMLAPIEnginesD_yandex_key);
        EXPECT_TRUE(damaged.NamesTheDamage(keyProblem)) << qPrintable(keyProblem);
        // Edits the row as the store handed it out, with its kept text inside. A row built anew
        // would lose that text, and the password with it.
        rows[0].host = "p2.host";
        rows[0].port = "8080";
        rows[0].user = "u2";
        store.SetProxyList(rows);
        QString error;
        // The save needs no working key here, because no new secret was given and the kept texts
        // go back as they are.
        ASSERT_EQ(store.SaveAll(&error), TSettingsStore::SaveResult::Saved) << qPrintable(error);
    }
    TSettingsStore owner(m_path);
    owner.LoadAll();
    EXPECT_EQ(owner.Value(SettingId::XMLAPIEnginesD_yandex_key), "the-key");
    EXPECT_EQ(owner.SecretProblem(SettingId::XMLAPIEnginesD_yandex_key), "");
    ASSERT_EQ(owner.ProxyList().size(), 2);
    // The password returns beside the new host, port and user: the kept text belongs to the row,
    // not to its old address.
    EXPECT_EQ(owner.ProxyList()[0], (TProxyRow{"p2.host", "8080", "u2", "the-pw", 0}));
    EXPECT_EQ(owner.ProxyList()[0].passwordProblem, "");
}

// Typed keys reach the same values as section and key texts; names reach them in any case.
TEST_F(SettingsStoreTest, TypedKeysAndNamesReachTheSameSetting)
{
    TSettingsStore store(m_path);
    // Compared as std::string, so that the characters are compared and not two pointers.
    EXPECT_EQ(Setting(SettingId::ConnectData_TimeOut).control, std::string("Edit1"));
    store.SetValue(SettingId::ConnectData_TimeOut, "777");
    EXPECT_EQ(store.Value("connectdata", "TIMEOUT"), "777");
    EXPECT_EQ(store.ValueOf("Edit1"), "777");
    EXPECT_EQ(store.Whole(SettingId::ConnectData_TimeOut, 0), 777);
    // Compares addresses: Find hands out the schema's own entry, not a copy.
    EXPECT_EQ(TSettingsStore::Find("CONNECTDATA", "timeout"), &Setting(SettingId::ConnectData_TimeOut));
    EXPECT_EQ(TSettingsStore::Find("ConnectData", "NoSuchKey"), nullptr);
    // Each entry must be found as itself, which also rules out two entries with the same section
    // and key: the lookup would return one of them for both.
    for (int i = 0; i < SettingsSchema().size(); ++i) {
        const SettingDef &def = SettingsSchema()[i];
        EXPECT_EQ(TSettingsStore::Find(def.section, def.key), &def) << def.section << "/" << def.key;
    }
}

// The first secret makes the user's key. A disk that takes only 10 bytes of it: the save fails with the
// system's cause, no key file of 10 bytes is left to seal passwords no later start could open, and the
// settings file stays as it was.
TEST_F(SettingsStoreTest, AKeyTheDiskCutsShortIsNeverUsed)
{
    {
        TSettingsStore store(m_path);
        store.SetValue(SettingId::ConnectData_TimeOut, "4000");
        ASSERT_EQ(store.SaveAll(), TSettingsStore::SaveResult::Saved);
    }
    // Saving without a secret makes no key, so the first attempt to make one falls under the size
    // limit below.
    ASSERT_FALSE(QFileInfo::exists(SecretBox::KeyFilePath()));
    {
        TSettingsStore store(m_path);
        store.LoadAll();
        const QByteArray before = fileBytes();
        store.SetProxyList({{"p.host", "3128", "u", "secret-pw", 0}});
        QString error;
        bool ok = true;
        {
            // The limit holds only in this inner block; the checks after it and the repeated save
            // run without it.
            qx::test::ScopedFileSizeLimit full(10);
            EXPECT_EQ(SecretBox::Protect("pw", &ok), "");
            EXPECT_FALSE(ok);
            EXPECT_EQ(store.SaveAll(&error), TSettingsStore::SaveResult::WriteFailed);
        }
        // The cause from the system must reach the user's message, not just the fact that the save
        // failed.
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << qPrintable(error);
        EXPECT_FALSE(QFileInfo::exists(SecretBox::KeyFilePath()));
        EXPECT_EQ(fileBytes(), before);
        // Hidden files are listed too, so a temporary file left over from the failed write would
        // show up.
        EXPECT_EQ(QDir(QFileInfo(SecretBox::KeyFilePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList());

        // With room again the same save goes through and the password reads back.
        ASSERT_EQ(store.SaveAll(&error), TSettingsStore::SaveResult::Saved) << qPrintable(error);
        // The whole key is there now, 32 bytes and not the 10 that fitted before.
        EXPECT_EQ(QFileInfo(SecretBox::KeyFilePath()).size(), 32);
    }
    // A second store has to open the password with the key file as it is on disk, which shows that
    // the key saved is the key used.
    TSettingsStore loaded(m_path);
    loaded.LoadAll();
    ASSERT_EQ(loaded.ProxyList().size(), 1);
    EXPECT_EQ(loaded.ProxyList()[0].password, "secret-pw");
}
