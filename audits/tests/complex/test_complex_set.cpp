// The complex analysis' parameter set: its files (read back with configparser), the default set, the
// English template, the import of the old service's files and the parameter tree's order.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexCheckLoader.h"
#include "audits/complex/ComplexParamsTree.h"
#include "audits/complex/ComplexScanModels.h"
#include "audits/complex/ComplexStrings.h"
#include "audits/tests/common/IniOracle.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/cache/CashClass.h"
#include "web/cache/CashOptItem.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One record of the old file layout.
struct Old {
    // True makes the imported item a text item (FNumeric false), and false makes it a numeric one.
    // The import test checks both, with the Title record and the datacentre record.
    bool text;
    const char *name;
    const char *section;
    int32_t position;
    const char *script;
    // When this is false, cacheId is still written to the file, but the import must leave the
    // item's FCash empty and register no cache option for it.
    bool cache = false;
    const char *cacheId = "";
    int32_t days = 2;
    bool ticked = true;
};

// The count goes into the file header separately from the records, so the two can differ. The
// import test passes one less than the number of records it wants read: 2 for three records, 0 for
// one. The tail is appended as raw bytes after the last record, where the next record would start.
QByteArray oldFile(int32_t count, const std::vector<Old> &records, const QByteArray &tail = {})
{
    TStreamEx s;
    s.WriteHeaderDataInfo();
    s.WriteDataInt(count);
    for (const Old &r : records) {
        // Each record has its own header, besides the one that opens the file.
        s.WriteHeaderDataInfo();
        s.WriteDataBool(r.text);
        // Fields follow each other in a fixed sequence with no keys. The constant values here and
        // below therefore hold the places of fields that the tests do not vary, and leaving one
        // out would shift everything after it.
        s.WriteDataString("unused");
        s.WriteDataBool(r.cache);
        s.WriteDataString(QString::fromUtf8(r.cacheId));
        s.WriteDataInt(r.days);
        s.WriteDataString(QString::fromUtf8(r.name));
        s.WriteDataString(QString::fromUtf8(r.section));
        s.WriteDataInt(r.position);
        s.WriteDataBool(r.ticked);
        s.WriteDataString("");
        s.WriteDataBool(false);
        s.WriteDataString(QString::fromUtf8(r.script));
        s.WriteDataString("");
        s.WriteDataBool(false);
    }
    QByteArray bytes(int(s.Size()), '\0');
    // Read starts at the current position, which the writes above have moved to the end of the
    // stream.
    s.SetPosition(0);
    s.Read(bytes.data(), bytes.size());
    return bytes + tail;
}

class ComplexSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(m_tmp.isValid());
        // The closing slash matters, because file names are joined to this path by plain
        // concatenation.
        m_folder = m_tmp.path() + "/projects/full_c_analiz/";
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    // The suffix must match the one given to TComplexCheckItems: "_en" reads ComplexItems_en.ini,
    // and an empty suffix reads ComplexItems.ini.
    QString file(const QString &suffix = QString()) const { return m_folder + "ComplexItems" + suffix + ".ini"; }
    // Creates the parent folders, so tests can write into temp/ or mComplex/ directly, and
    // replaces a file that already exists. The file is closed when the function returns, so its
    // bytes are on disk before the loader runs. A failed ASSERT leaves only this helper, not the
    // calling test.
    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_tmp;
    QString m_folder;
};

TEST_F(ComplexSet, FirstStartInRussianMakesThirtyTickedItemsInFiveSections)
{
    QStringList statuses;
    {
        // The folder holds no parameter file yet, so the load has to build the default set. The
        // set is destroyed at the end of this block, before the file is read back.
        TComplexCheckItems items(m_folder, "");
        qx::MassCheckLoadSteps steps;
        steps.status = [&](const QString &t, int) { statuses << t; };
        ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, true, steps, nullptr));
        ASSERT_EQ(items.GetCount(), 30);
        QSet<QString> ids, sections;
        for (int i = 0; i < 30; ++i) {
            TComplexCheckItem *item = items.GetComplexItem(i);
            EXPECT_TRUE(item->FChecked);
            // Default items carry no explicit position. Their order comes from creation alone, and
            // Index records it.
            EXPECT_EQ(item->FPosition, -1);
            EXPECT_EQ(item->Index, i);
            ids << item->Identifier();
            sections << item->FSection;
        }
        // A QSet drops duplicates, so 30 entries from 30 items prove that the identifiers are all
        // different.
        EXPECT_EQ(ids.size(), 30);
        EXPECT_EQ(sections.size(), 5);
        TComplexCheckItem *first = items.GetComplexItem(0);
        EXPECT_EQ(first->Name(), QString::fromUtf8("Дата регистрации домена"));
        EXPECT_FALSE(first->FNumeric);
        EXPECT_EQ(first->FStringAction, 4);
        EXPECT_EQ(items.GetComplexItem(3)->FAction, 26);
        EXPECT_TRUE(items.GetComplexItem(3)->FNumeric);
        EXPECT_EQ(items.GetComplexItem(29)->FSection, qx::str::fc_sec_backlinks.Text());
    }
    EXPECT_EQ(statuses.count(qx::str::fc_import_old.Text()), 1);
    const QStringList sections = qx::test::IniSections(file());
    // One marker section, HSq, comes first and the 30 items follow. Item i is therefore at index i
    // + 1 here: sections[1] is item 0 and sections[6] is item 5.
    ASSERT_EQ(sections.size(), 31);
    EXPECT_EQ(sections[0], "HSq");
    EXPECT_EQ(qx::test::IniValue(file(), sections[1], "Type"), "0");
    EXPECT_EQ(qx::test::IniValue(file(), sections[1], "StringAction"), "4");
    EXPECT_EQ(qx::test::IniValue(file(), sections[1], "Checked"), "1");
    EXPECT_EQ(qx::test::IniValue(file(), sections[6], "Section"), QString::fromUtf8("Общие показатели сайта"));

    // The tree: five sections, each followed by its items, in creation order.
    TComplexCheckItems again(m_folder, "");
    ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(again, true, {}, nullptr));
    const auto tree = qx::RecreatParamsTree(again);
    // 30 items plus 5 section headings. The first section has five items, in nodes 1 to 5, so the
    // second heading is node 6.
    ASSERT_EQ(tree.size(), 35);
    EXPECT_EQ(tree[0].item, nullptr);
    EXPECT_EQ(tree[1].item, again.GetComplexItem(0));
    EXPECT_EQ(tree[6].item, nullptr);
    EXPECT_EQ(tree[6].section, qx::str::fc_sec_site_figures.Text());
}

TEST_F(ComplexSet, BadFilesMarkerOnlyMissingKeysAndScripts)
{
    // A file with only the marker is a valid empty set. The load must neither fill it with the
    // default items nor change it.
    write(file(), "[HSq]\nh=1\n");
    {
        TComplexCheckItems items(m_folder, "");
        ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, true, {}, nullptr));
        EXPECT_EQ(items.GetCount(), 0);
    }
    EXPECT_EQ(qx::test::IniSections(file()), QStringList{"HSq"});

    const QString good = "0123456789ABCDEF0123456789ABCDEF";
    // The first section leaves out Type and Section to show their defaults. The second has values
    // that are not numbers, and its name contains path parts.
    write(file(), "[HSq]\nh=1\n[" + good.toUtf8() + "]\nName=Scripted\nAction=1\n[../../evil]\nName=Odd\nType=0\n"
                  "StringAction=x\nCashDays=abc\n");
    write(m_folder + "mComplex/" + good + ".inc", "begin\r\n  SetResultData('a', 1, '');\r\nend.\r\n");
    write(m_folder + "evil.inc", "never read");
    TComplexCheckItems items(m_folder, "");
    ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, true, {}, nullptr));
    ASSERT_EQ(items.GetCount(), 2);
    TComplexCheckItem *scripted = items.GetComplexItem(0);
    EXPECT_TRUE(scripted->FNumeric); // no Type: numeric
    EXPECT_EQ(scripted->FSection, "General"); // no Section
    EXPECT_TRUE(scripted->IsScript());
    // The file has CRLF line ends, and loading turns them into single line feeds.
    EXPECT_EQ(scripted->FScript, "begin\n  SetResultData('a', 1, '');\nend.\n");
    TComplexCheckItem *odd = items.GetComplexItem(1);
    EXPECT_FALSE(odd->FNumeric);
    // Text that is not a number gives the field's default: 0 for StringAction=x here, and 2 for
    // CashDays=abc below.
    EXPECT_EQ(odd->FStringAction, 0);
    EXPECT_EQ(odd->FCashDays, 2);
    // This identifier yields no script file name, so there is nothing to load as its script.
    EXPECT_TRUE(odd->ScriptFileName().isEmpty());
    EXPECT_TRUE(odd->FScript.isEmpty());
    odd->SetfScript("begin end.");
    odd->FModified = true;
    // The save succeeds even though the item has a script text and no script file name.
    ASSERT_TRUE(odd->SaveData());
    EXPECT_TRUE(QFile::exists(m_folder + "evil.inc"));
    EXPECT_FALSE(QDir(m_tmp.path()).exists("evil.inc"));

    // A script file deleted by hand: the item loads with an empty script; deleting erases both.
    QFile::remove(m_folder + "mComplex/" + good + ".inc");
    scripted->LoadData();
    EXPECT_TRUE(scripted->FScript.isEmpty());
    scripted->SetfScript("begin end.");
    // SetfScript raises FScriptModified by itself, while the test sets FModified by hand.
    EXPECT_TRUE(scripted->FScriptModified);
    scripted->FModified = true;
    ASSERT_TRUE(scripted->SaveData());
    EXPECT_TRUE(QFile::exists(m_folder + "mComplex/" + good + ".inc"));
    // Deleting removes both the item's script file and its section in the ini file.
    ASSERT_TRUE(scripted->DeleteData());
    EXPECT_FALSE(QFile::exists(m_folder + "mComplex/" + good + ".inc"));
    EXPECT_FALSE(qx::test::IniSections(file()).contains(good));

    // Ticks and positions alone.
    odd->FChecked = true;
    odd->FPosition = 4;
    odd->ID = "changed but not written";
    // The first argument selects the ticks and the second the positions. Only Checked may change
    // in the file, although FPosition and ID now also differ in memory.
    ASSERT_TRUE(odd->SaveCheckedPositionValues(true, false));
    EXPECT_EQ(qx::test::IniValue(file(), "../../evil", "Checked"), "1");
    // The -1 was put there by the full save above, since the section written at the start had no
    // Position key. The 4 set in memory must not appear.
    EXPECT_EQ(qx::test::IniValue(file(), "../../evil", "Position"), "-1");
    EXPECT_EQ(qx::test::IniValue(file(), "../../evil", "Name"), "Odd");
    odd->FModified = false;
}

TEST_F(ComplexSet, AScriptSaveThatRunsOutOfRoomKeepsTheOldScriptAndStaysModified)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TComplexCheckItems items(m_folder, "");
    TComplexCheckItem *item = items.AddComplexItem("Scripted", true);
    item->SetfScript("begin end.");
    item->FModified = true;
    ASSERT_TRUE(item->SaveData());
    QFile script(item->ScriptFileName());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray before = script.readAll();
    script.close();

    // The limit is 4000 bytes and the new script has 10240 characters, so writing it must fail
    // partway.
    const int result = qx::test::RunWithFileSizeLimit(4000, [&] {
        item->SetfScript(QString(10 * 1024, QLatin1Char('x')));
        item->FModified = true;
        QString error;
        const bool saved = item->SaveData(&error);
        // Each wrong outcome has its own bit: 1 if the save reported success, 2 if either modified
        // flag was cleared, 4 if no error text was given. A result of 6 would mean that the save
        // failed as expected but lost a flag and gave no message.
        return (saved ? 1 : 0) | (item->FModified && item->FScriptModified ? 0 : 2) | (error.isEmpty() ? 4 : 0);
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), before);
}

TEST_F(ComplexSet, MissingFolderAndTheEnglishTemplate)
{
    // The constructor throws when the folder is missing, so a set cannot be created without one.
    EXPECT_THROW(TComplexCheckItems(m_tmp.path() + "/nowhere/", ""), std::runtime_error);

    write(m_folder + "temp/ComplexItems_en.tmp", "[HSq]\nh=1\n[AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA]\nName=Template\n");
    {
        TComplexCheckItems items(m_folder, "_en");
        // No ComplexItems_en.ini exists at this point, so the items come from the template in
        // temp/ and the default set is not built.
        ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, false, {}, nullptr));
        ASSERT_EQ(items.GetCount(), 1);
        EXPECT_EQ(items.GetComplexItem(0)->Name(), "Template");
    }
    // An existing file is never overwritten by the template.
    write(m_folder + "temp/ComplexItems_en.tmp", "[HSq]\nh=1\n");
    TComplexCheckItems items(m_folder, "_en");
    ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, false, {}, nullptr));
    // The replaced template holds only the marker and would give no items, so a count of 1 shows
    // that the existing ini file was used.
    EXPECT_EQ(items.GetCount(), 1);
}

TEST_F(ComplexSet, OldFilesAreImportedOnceWithTheirCacheOptions)
{
    QTemporaryDir cacheDir;
    // The cache takes its current date from a function, which lets the test fix the day.
    TCashClass cache(cacheDir.path() + "/", [] { return QDate(2024, 3, 10); });
    cache.LoadOptList();
    const std::vector<Old> good = {
        {true, "Заголовок сайта", "Общая информация о сайте", -1, "begin SetResultData('t', 0, ''); end.", true, "TITLECACHE", 3},
        {false, "Счет по датацентрам", "PageRank по датацентрам", 2, "begin SetResultData('', 5, ''); end.", false, "DROPPED", 4, false},
        {false, "Яндекс ТиЦ", "Other", 1, "x"}, // a name of the default set: dropped
    };
    // source_q.fbin: count 2, three good records. temp/a.fbin: count 2 with a bad third record.
    // temp/b.fbin: whole. temp/c.txt: not an old file.
    write(m_folder + "source_q.fbin", oldFile(2, good));
    // Two readable records are followed by bytes that do not form a third. The items before the
    // break must be kept, and the file is renamed with .bad added.
    write(m_folder + "temp/a.fbin", oldFile(2, {{false, "A1", "S", -1, "a1"}, {true, "A2", "S", -1, "a2"}},
                                              QByteArray(10, '\x08') + "broken"));
    write(m_folder + "temp/b.fbin", oldFile(0, {{false, "B1", "S", -1, "b1"}}));
    write(m_folder + "temp/c.txt", "left alone");
    TComplexCheckItems items(m_folder, "_en");
    ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, false, {}, &cache));
    // The file in the main folder stays after the import, while files in temp/ are deleted once
    // read, or renamed if they are damaged.
    EXPECT_TRUE(QFile::exists(m_folder + "source_q.fbin"));
    EXPECT_FALSE(QFile::exists(m_folder + "temp/a.fbin"));
    EXPECT_TRUE(QFile::exists(m_folder + "temp/a.fbin.bad"));
    EXPECT_FALSE(QFile::exists(m_folder + "temp/b.fbin"));
    EXPECT_TRUE(QFile::exists(m_folder + "temp/c.txt"));
    // 30 default items come first, then two from source_q.fbin, whose third record repeats a
    // default name, then two from a.fbin and one from b.fbin. The indexes 30 to 34 used below
    // follow that order.
    ASSERT_EQ(items.GetCount(), 30 + 2 + 2 + 1);
    TComplexCheckItem *title = items.GetComplexItem(30);
    EXPECT_EQ(title->Name(), "Title");
    EXPECT_EQ(title->FSection, qx::str::fc_sec_site_info.Text());
    EXPECT_FALSE(title->FNumeric);
    EXPECT_EQ(title->FStringAction, 1);
    EXPECT_EQ(title->FCash, "TITLECACHE");
    EXPECT_EQ(title->FFont.color, 0x00515C36);
    TComplexCheckItem *rank = items.GetComplexItem(31);
    // Only the known piece of the name is replaced, so "по" becomes "on" and the other words stay
    // Russian. In the section name below, the datacentre word is translated as well.
    EXPECT_EQ(rank->Name(), "Счет on датацентрам");
    EXPECT_EQ(rank->FSection, "PageRank on DataCenters");
    EXPECT_TRUE(rank->FNumeric);
    EXPECT_EQ(rank->FAction, 1);
    EXPECT_TRUE(rank->FCash.isEmpty());
    EXPECT_FALSE(rank->FChecked);
    EXPECT_EQ(rank->FPosition, 2);
    EXPECT_EQ(items.GetComplexItem(32)->Name(), "A1");
    EXPECT_EQ(items.GetComplexItem(33)->Name(), "A2");
    EXPECT_EQ(items.GetComplexItem(34)->Name(), "B1");
    ASSERT_NE(cache.GetOptItemByIdentify("TITLECACHE"), nullptr);
    EXPECT_EQ(cache.GetOptItemByIdentify("DROPPED"), nullptr);
    QFile script(title->ScriptFileName());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), QByteArray("begin SetResultData('t', 0, ''); end."));
    // The ini file keeps colours as decimal numbers, so 0x00515C36 is stored as 5332022.
    EXPECT_EQ(qx::test::IniValue(file("_en"), title->Identifier(), "ValFontColor"), QString::number(0x00515C36));
}

TEST_F(ComplexSet, UrlHistoryKeepsFourteenNewestFirst)
{
    qx::ComplexUrlHistory history;
    for (int i = 0; i < 16; ++i)
        history.Remember(QString("http://s%1.ru").arg(i));
    // Addresses s0 to s15 make 16 entries. The two oldest, s0 and s1, fall off, which leaves s15
    // first and s2 last.
    ASSERT_EQ(history.urls.size(), 14);
    EXPECT_EQ(history.urls.first(), "http://s15.ru");
    EXPECT_EQ(history.urls.last(), "http://s2.ru");
    // This address is already in the list, so it moves to the front and the length does not grow.
    history.Remember("http://s9.ru");
    EXPECT_EQ(history.urls.first(), "http://s9.ru");
    EXPECT_EQ(history.urls.size(), 14);
    const QString file = m_tmp.path() + "/history.inc";
    ASSERT_TRUE(history.Save(file));
    qx::ComplexUrlHistory again;
    again.Load(file);
    EXPECT_EQ(again.urls, history.urls);
}

TEST_F(ComplexSet, TreeOrderBySectionAndPosition)
{
    // The sections C, D and F stand in the file in a different order from their positions 3, 1 and
    // 2, and B has an empty section name.
    write(file(), "[HSq]\nh=1\n"
                  "[A]\nName=a\nSection=S1\nPosition=-1\n"
                  "[B]\nName=b\nSection=\nPosition=5\n"
                  "[C]\nName=c\nSection=S1\nPosition=3\n"
                  "[D]\nName=d\nSection=S1\nPosition=1\n"
                  "[E]\nName=e\nSection=General\nPosition=-1\n"
                  "[F]\nName=f\nSection=S1\nPosition=2\n");
    TComplexCheckItems items(m_folder, "");
    ASSERT_TRUE(TComplexCheckLoader::DoLoadItems(items, true, {}, nullptr));
    QStringList order;
    for (const auto &n : qx::RecreatParamsTree(items))
        order << (n.item ? n.item->Name() : "[" + n.section + "]");
    // Sections appear in the order their first items do, and an empty section name counts as
    // General. In S1 the positioned items go by number: d (1), f (2), c (3). A position of -1 does
    // not move an item to the front: e stays behind b, which has position 5 but was created
    // earlier.
    EXPECT_EQ(order, (QStringList{"[S1]", "a", "d", "f", "c", "[General]", "b", "e"}));
    for (int i = 0; i < items.GetCount(); ++i)
        items.GetComplexItem(i)->FModified = false;
}

} // namespace
