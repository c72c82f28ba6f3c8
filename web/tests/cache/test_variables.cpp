/*
 * Checks variable lookup and editing, digit grouping, and the clearing of a temporary folder. The
 * settings test carries one delimiter through an ini file from one list into a fresh one. It also
 * installs a local cache as the shared instance, through which the free format_numberQ sees the
 * delimiter, so that instance has to be cleared before the cache is destroyed.
 */
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/cache/FreeTempClass.h"
#include "web/cache/VariableListClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <thread>

TEST(VariableList, BuiltInsLookupAndModify)
{
    TVariableListClass vars;
    ASSERT_EQ(vars.GetCount(), 2);
    EXPECT_EQ(vars.GetVarValue("KeyWordsDelim"), ",");
    EXPECT_EQ(vars.GetVarValue("LongNumbersDelim"), ",");
    EXPECT_EQ(vars.GetVarValue("missing"), "");
    vars.ModifyVar(0, "longnumbersdelim", ";", "x"); // name does not match index 0: nothing
    EXPECT_EQ(vars.GetVarValue("keywordsdelim"), ",");
    // An empty name skips the name check, so index 0 alone picks the variable.
    vars.ModifyVar(0, "", ";", "d");
    EXPECT_EQ(vars.GetVarValue("keywordsdelim"), ";");
    vars.AddVar("  ", "v", "");
    EXPECT_EQ(vars.GetCount(), 2);
    vars.AddVar("KEYWORDSDELIM", "|", ""); // the last of equal names wins
    EXPECT_EQ(vars.GetVarValue("keywordsdelim"), "|");
}

TEST(VariableList, DigitGroups)
{
    // With -123 the sign must not count as a digit, or the result would be "-,123". INT64_MIN has
    // no positive counterpart in int64_t, so plain negation would overflow.
    struct { int64_t v; const char *d; const char *out; } cases[] = {
        {0, ",", "0"}, {999, ",", "999"}, {1234, ",", "1,234"}, {1234567, ",", "1,234,567"},
        {-1234, ",", "-1,234"}, {-123, ",", "-123"}, {1234567, " ", "1 234 567"}, {1234567, "", "1234567"},
        {INT64_MIN, ",", "-9,223,372,036,854,775,808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::GroupDigits(c.v, 3, c.d), c.out) << c.v;
    EXPECT_EQ(format_numberQ(u',', 3, 1234567), "1,234,567");
}

TEST(VariableList, ReadersWhileModified)
{
    TVariableListClass vars;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            vars.ModifyVar(1, "", i % 2 ? "ab" : "cd", "");
    });
    // A value of "," is accepted because a read may come before the first write. The check does
    // not leave the test on failure, since destroying an unjoined thread would end the program.
    for (int i = 0; i < 2000; ++i) {
        const QString v = vars.GetVarValue("longnumbersdelim");
        EXPECT_TRUE(v == "," || v == "ab" || v == "cd");
    }
    writer.join();
}

TEST(VariableList, InStepWithTheSettingsStoreAndTheCache)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/cash"));
    TCashClass cache(tmp.path() + "/cash/");
    TCashClass::SetInstance(&cache);
    EXPECT_EQ(&TVariableListClass::Global(), &cache.Variables());
    {
        qx::TSettingsStore store(tmp.path() + "/dataparam.ini");
        cache.Variables().DeclareIn(store);
        store.LoadAll();
        cache.Variables().ModifyVar(1, "longnumbersdelim", " ", "blank groups");
        cache.Variables().SaveTo(store);
        ASSERT_EQ(store.SaveAll(), qx::TSettingsStore::SaveResult::Saved);
    }
    TVariableListClass fresh;
    qx::TSettingsStore store(tmp.path() + "/dataparam.ini");
    fresh.DeclareIn(store);
    store.LoadAll();
    fresh.LoadFrom(store);
    // A lone blank has to survive the ini file; trimming on save or load would leave an empty
    // delimiter.
    EXPECT_EQ(fresh.GetVarValue("LongNumbersDelim"), " ");
    cache.Variables().LoadFrom(store);
    QString text;
    cache.format_numberQ(3, text, 1234567);
    EXPECT_EQ(text, "1 234 567");
    // The u',' argument loses to the blank held by the installed cache's list.
    EXPECT_EQ(format_numberQ(u',', 3, -1234), "-1 234");
    TCashClass::SetInstance(nullptr);
}

TEST(FreeTemp, EmptiesTheFolderButKeepsSubfolders)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/freeTemp/";
    ASSERT_TRUE(QDir().mkpath(dir + "sub"));
    for (const QString &name : {dir + "a.png", dir + ".hidden", dir + "sub/keep.txt"}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(dir + "a.png", QFileDevice::ReadOwner);
    // The constructor does the clearing: the read-only and hidden files are gone before any other
    // call.
    TFreeTempClass cleaner(dir);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFile::exists(dir + "sub/keep.txt"));
    TFreeTempClass missing(tmp.path() + "/none/"); // nothing to do, nothing reported
}
