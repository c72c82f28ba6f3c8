// Back-link records and files: golden bytes of the rule, page and template records, damaged input,
// the template index, the options file and the add-pages defaults.
#include "audits/backlink/BackLinkFiles.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "web/tests/http/ProxyPeers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Ten bytes, written as twenty hex digits. It opens the rule and page records, and the cut lengths
// further down count on its size.
const QByteArray kMarkerHex = "08ac1c5a643bdfc70040";

QByteArray Hex(const QByteArray &bytes) { return bytes.toHex(); }
// The expected form of a string in a record: its length in bytes, not characters, as a 32-bit
// integer, then the UTF-8 text. On a little-endian machine "R" gives 0100000052.
QByteArray Str(const QByteArray &utf8)
{
    QByteArray out;
    const int32_t n = int32_t(utf8.size());
    out.append(reinterpret_cast<const char *>(&n), 4);
    return out.toHex() + utf8.toHex();
}
// The bytes as they lie in memory, so 10 gives 0a000000 on a little-endian machine.
QByteArray Int(int32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4).toHex(); }

// The type is set before the name because the display name is built from it. The other fields keep
// their defaults.
TBackLinkCheckListRule MakeRule(uint8_t type)
{
    TBackLinkCheckListRule r;
    r.FRuleType = type;
    r.FName = qx::BackLinkRuleDisplayName(r);
    return r;
}

TEST(BackLinkRecords, RuleRecordGoldenBytesAndRoundTrip)
{
    TBackLinkCheckListRule r;
    r.FRobotsFlags = blfNoFolow | blfNoIndex;
    r.FRuleType = 3;
    r.FHolderTag = "div";
    r.FPosFrom = 10;
    r.FPosTo = 90;
    r.FName = "R";
    TMemoryStream s;
    r.SaveToStream(s);
    // The visibility text and "noindex" were not set above: they are field defaults, so changing a
    // default changes these bytes too. The two single bytes are both 3, one from the two flags
    // together and one from the type.
    const QByteArray expected = kMarkerHex + "03" + "03" + Str("div") + Str("visibility:hidden,display:none")
                                + Str("noindex") + Int(10) + Int(90) + Str("R");
    EXPECT_EQ(Hex(s.Bytes()), expected);

    // Saving leaves the position at the end, so the stream has to go back to the start before
    // reading.
    s.SetPosition(0);
    TBackLinkCheckListRule back;
    ASSERT_TRUE(back.LoadFromStream(s));
    EXPECT_EQ(back.FRobotsFlags, 3);
    EXPECT_EQ(back.FRuleType, 3);
    EXPECT_EQ(back.FHolderTag, "div");
    EXPECT_EQ(back.FPosTo, 90);
    EXPECT_EQ(back.FName, "R");

    // Cut anywhere after the marker: refused.
    for (int cut : {10, 11, 12, 20, int(s.Size()) - 1}) {
        TMemoryStream part;
        // 10 bytes leave the marker alone, 11 and 12 add the single-byte fields, 20 ends inside
        // the length of the second string (12 + 4 + 3 = 19 bytes come before it), and the last cut
        // takes one byte off the name.
        part.SetBytes(s.Bytes().left(cut));
        TBackLinkCheckListRule damaged;
        EXPECT_FALSE(damaged.LoadFromStream(part)) << cut;
    }
}

TEST(BackLinkRecords, DisplayNamesAndRobotsWords)
{
    TBackLinkCheckListRule r;
    EXPECT_EQ(r.GetRobotsParamsAsString(), "[]");
    // All four bits set: the words come in a fixed order, and this spelling is part of the
    // expected text.
    r.FRobotsFlags = 15;
    EXPECT_EQ(r.GetRobotsParamsAsString(), "[NOFOLOW,NOINDEX,INDEX,FOLOW]");
    r.FRuleType = 6;
    // Only the lower bound is set; the 70 in the name is the default upper bound.
    r.FPosFrom = 10;
    EXPECT_EQ(qx::BackLinkRuleDisplayName(r), QString::fromUtf8("Условие позиции ссылки в тексте страницы [from: 10%, to: 70%]"));
    r.FRuleType = 4;
    r.FHolderTag = "td";
    EXPECT_EQ(qx::BackLinkRuleDisplayName(r), QString::fromUtf8("Должно находиться в указанном тэге [td]"));
    r.FRuleType = 3;
    // Flags 3 pick the first two words. The holder tag "td" is still set, but a rule of this type
    // does not show it.
    r.FRobotsFlags = 3;
    EXPECT_EQ(qx::BackLinkRuleDisplayName(r),
              QString::fromUtf8("Условие параметров META тэга Robots [NOFOLOW,NOINDEX]"));
    // Overwrites the changed fields with the defaults and empties the name, so a caller who wants
    // a display name has to build it again.
    r.RestoreAll();
    EXPECT_EQ(r.FForbiddenTag, "noindex");
    EXPECT_EQ(r.FPosFrom, 5);
    EXPECT_TRUE(r.FName.isEmpty());
}

TEST(BackLinkRecords, PageRecordGoldenBytesDamageAndRobotsAddress)
{
    TBackLinkCheckListItem page("http://a.ru/x");
    page.AddRuleCopy(MakeRule(1));
    page.AddRuleCopy(MakeRule(5));
    // An entry without a rule ends what is saved, so the count in the record is 2 although four
    // entries were added.
    page.AddRule("empty", nullptr);
    page.AddRuleCopy(MakeRule(2)); // after the empty entry: not written
    TMemoryStream s;
    page.SaveToStream(s);
    TMemoryStream r1, r5;
    MakeRule(1).SaveToStream(r1);
    MakeRule(5).SaveToStream(r5);
    // The page's marker and URL come first, then a second marker and the 32-bit rule count, then
    // the rule records, each with a marker of its own.
    EXPECT_EQ(Hex(s.Bytes()), kMarkerHex + Str("http://a.ru/x") + kMarkerHex + Int(2) + Hex(r1.Bytes()) + Hex(r5.Bytes()));

    s.SetPosition(0);
    TBackLinkCheckListItem back;
    ASSERT_TRUE(back.LoadFromStream(s));
    EXPECT_EQ(back.Url(), "http://a.ru/x");
    ASSERT_EQ(back.RuleCount(), 2);
    EXPECT_EQ(back.GetRulesAsString(), MakeRule(1).FName + ", " + MakeRule(5).FName);

    // A damaged second rule ends the list; a missing marker rejects the record; no rules reads empty.
    TMemoryStream cut;
    // The count still says 2, but the second rule's record is three bytes short. The load succeeds
    // with the rule read before it.
    cut.SetBytes(s.Bytes().left(s.Bytes().size() - 3));
    ASSERT_TRUE(back.LoadFromStream(cut));
    // `back` held two rules before this load, so 1 also shows that loading replaces the rules
    // instead of adding to them.
    EXPECT_EQ(back.RuleCount(), 1);
    TMemoryStream junk;
    junk.SetBytes("nonsense-bytes");
    EXPECT_FALSE(back.LoadFromStream(junk));
    TBackLinkCheckListItem bare("http://b.ru/");
    TMemoryStream b;
    bare.SaveToStream(b);
    EXPECT_TRUE(Hex(b.Bytes()).endsWith(kMarkerHex + Int(0)));
    b.SetPosition(0);
    ASSERT_TRUE(back.LoadFromStream(b));
    EXPECT_EQ(back.RuleCount(), 0);

    // The path and query give way to /robots.txt, the user name and password are dropped, and a
    // written port stays, even 443 for https. "localhost" gives an empty address while the numeric
    // host is accepted.
    const std::pair<const char *, const char *> robots[] = {
        {"http://a.ru/x/y?q=1", "http://a.ru/robots.txt"},
        {"http://127.0.0.1:8081/p.html", "http://127.0.0.1:8081/robots.txt"},
        {"https://user:pw@b.ru:443/z", "https://b.ru:443/robots.txt"},
        {"http://localhost:80/a", ""},
        {"no host", ""},
    };
    for (const auto &[url, expected] : robots) {
        TBackLinkCheckListItem p(url);
        EXPECT_EQ(p.GetRobotsFileLisk(), QString(expected)) << url;
    }
}

// Each test gets a fresh temporary directory, removed with the fixture. The two folders are only
// named here, not created, so the first save has to make them. Their paths end in a slash because
// file names are appended directly.
class BackLinkFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = m_tmp.path() + "/blinkcheck/";
        m_list = m_tmp.path() + "/list/";
    }
    qx::BackLinkWorkspace workspace(int pages)
    {
        qx::BackLinkWorkspace w;
        // The spaces at both ends are deliberate: the template tests expect the link text trimmed.
        w.linkText = "  <a href=\"http://my.ru\">my</a> ";
        for (int i = 0; i < pages; ++i) {
            auto p = std::make_unique<TBackLinkCheckListItem>(QString("http://p%1.ru/").arg(i));
            // Page i gets i % 3 + 1 rules with types from 4 up: page 0 has type 4, page 1 has 4
            // and 5, page 2 has 4, 5 and 6, and page 3 starts over with 4.
            for (int k = 0; k <= i % 3; ++k)
                p->AddRuleCopy(MakeRule(uint8_t(k + 4)));
            w.pages.push_back(std::move(p));
        }
        return w;
    }
    // Reads an ini file with python's configparser (spawned, so the ThreadSanitizer build runs it too).
    static QString configparser(const QString &file, const QString &script)
    {
        QByteArray output;
        // optionxform=str keeps the letter case of the keys, which configparser would otherwise
        // lower. With -c, the file path arrives as sys.argv[1].
        const int code = RunProgram("/usr/bin/python3",
                                    {"-c", "import configparser,sys\nc=configparser.ConfigParser()\nc.optionxform=str\n"
                                           "c.read(sys.argv[1],encoding='utf-8')\n" + script, file},
                                    &output, 60000);
        // A failed script returns its exit code as text, so the comparison in the test fails and
        // shows it.
        return code == 0 ? QString::fromUtf8(output).trimmed() : QString("exit %1").arg(code);
    }
    QTemporaryDir m_tmp;
    QString m_folder, m_list;
};

TEST_F(BackLinkFiles, TemplateSavesLoadsRewritesAndDeletes)
{
    TBackLinkCheckTemplate t(m_folder);
    // The padding is not kept: the index section is looked up by the trimmed name below.
    t.Name = "  Мой шаблон ";
    const auto saved = workspace(4);
    ASSERT_TRUE(t.SaveTemplate(saved));
    EXPECT_TRUE(qx::IsValidTemplateHash(t.Hash));
    EXPECT_EQ(t.Hash, t.Hash.toUpper());
    EXPECT_EQ(configparser(t.IndexPath, "print(c['Мой шаблон']['Hash'])"), t.Hash);

    // Golden bytes of the file head: marker, trimmed link, marker, int64 count.
    QFile f(t.DataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.readAll().left(200).toHex();
    const int64_t four = 4;
    EXPECT_TRUE(head.startsWith(kMarkerHex + Str("<a href=\"http://my.ru\">my</a>") + kMarkerHex
                                + QByteArray(reinterpret_cast<const char *>(&four), 8).toHex()));

    auto list = qx::LoadTemplates(m_folder);
    ASSERT_EQ(list.size(), 1u);
    // The lookup ignores letter case, for Cyrillic letters too.
    TBackLinkCheckTemplate *found = qx::FindTemplate(list, "мой ШАБЛОН");
    ASSERT_NE(found, nullptr);
    qx::BackLinkWorkspace loaded;
    ASSERT_TRUE(found->LoadTemplate(loaded));
    EXPECT_EQ(loaded.linkText, "<a href=\"http://my.ru\">my</a>");
    ASSERT_EQ(loaded.pages.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.pages[i]->Url(), saved.pages[i]->Url());
        EXPECT_EQ(loaded.pages[i]->GetRulesAsString(), saved.pages[i]->GetRulesAsString());
    }

    // The same name in other letter case rewrites the data file under the old hash.
    const QString hash = found->Hash;
    ASSERT_TRUE(found->SaveTemplate(workspace(0)));
    EXPECT_EQ(found->Hash, hash);
    EXPECT_EQ(qx::LoadTemplates(m_folder).size(), 1u);
    qx::BackLinkWorkspace empty;
    // Hands over the four loaded pages, so that the count after loading a template without pages
    // can show they were left alone.
    empty.pages = std::move(loaded.pages);
    ASSERT_TRUE(found->LoadTemplate(empty));
    EXPECT_EQ(empty.pages.size(), 4u); // loading an empty template changes only the link text

    // Damage: a template cut inside its third page keeps the first two.
    ASSERT_TRUE(t.SaveTemplate(saved));
    QFile data(t.DataFile());
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    // Read before the file is shortened; the full size is compared at the end to show that there
    // was something to cut off.
    const QByteArray all = data.readAll();
    TMemoryStream p0, p1;
    saved.pages[0]->SaveToStream(p0);
    saved.pages[1]->SaveToStream(p1);
    const qsizetype firstPages = 10 + 4 + 30 + 10 + 8 + p0.Size() + p1.Size();
    // The cut falls in the third page's URL, just past its 10-byte marker and 4-byte length. The
    // file's page count still says four, yet the load succeeds with the whole pages.
    ASSERT_TRUE(data.resize(firstPages + 15));
    // Closed so that the shortened file is on disk before the template opens it.
    data.close();
    qx::BackLinkWorkspace damaged;
    ASSERT_TRUE(t.LoadTemplate(damaged));
    EXPECT_EQ(damaged.pages.size(), 2u);
    EXPECT_GT(all.size(), firstPages);

    // Deleting: the section and the file go; with the file already gone only the section goes.
    ASSERT_TRUE(t.DeleteTemplate());
    EXPECT_FALSE(QFile::exists(t.DataFile()));
    EXPECT_TRUE(qx::LoadTemplates(m_folder).empty());
    TBackLinkCheckTemplate gone(m_folder);
    gone.Name = "gone";
    ASSERT_TRUE(gone.SaveTemplate(saved));
    ASSERT_TRUE(QFile::remove(gone.DataFile()));
    ASSERT_TRUE(gone.DeleteTemplate());
    EXPECT_TRUE(qx::LoadTemplates(m_folder).empty());
}

TEST_F(BackLinkFiles, BadNamesAndHashesAreRefused)
{
    for (const char *name : {"", "   ", "a[b", "a]b", "line\nbreak", "cr\rx"}) {
        TBackLinkCheckTemplate t(m_folder);
        t.Name = QString::fromUtf8(name);
        // Blank names are refused, as are brackets and line breaks, which would spoil the [name]
        // line of an ini section.
        EXPECT_FALSE(t.SaveTemplate(workspace(1))) << name;
    }
    // The refusal comes before any writing, so not even the index exists.
    EXPECT_FALSE(QFile::exists(m_folder + "index.ini"));
    // A hash in the index that is no 32-hex-digit text never names a file.
    QDir().mkpath(m_folder + "Data");
    {
        // The path leads to x.bin beside the index, the file that the hash "../x" would reach if
        // it were joined to the Data folder.
        QFile evil(m_folder + "Data/../x.bin");
        ASSERT_TRUE(evil.open(QIODevice::WriteOnly));
    }
    TMemIniFile index(m_folder + "index.ini");
    index.WriteString("evil", "Hash", "../x");
    ASSERT_TRUE(index.UpdateFile());
    auto list = qx::LoadTemplates(m_folder);
    // The entry is still listed; it is loading that refuses the hash. Deleting then removes the
    // section and leaves x.bin in place.
    ASSERT_EQ(list.size(), 1u);
    qx::BackLinkWorkspace w;
    EXPECT_FALSE(list[0]->LoadTemplate(w));
    ASSERT_TRUE(list[0]->DeleteTemplate());
    EXPECT_TRUE(QFile::exists(m_folder + "x.bin"));
    EXPECT_TRUE(qx::LoadTemplates(m_folder).empty());
}

TEST_F(BackLinkFiles, OptionsThreadCountsAndDefaults)
{
    // No options file exists yet, so these are the defaults.
    qx::BackLinkOptions none = qx::BackLinkOptions::Load(m_folder);
    EXPECT_EQ(none.GetThreadsCount(), 5);
    EXPECT_TRUE(none.existsLinkBold);
    EXPECT_FALSE(none.useProxy);
    none.threads.fill(false);
    // With no box checked the count falls back to 1, not to the default 5.
    EXPECT_EQ(none.GetThreadsCount(), 1);
    // Pairs of box index and worker count. The two differ: box 3 stands for 4 workers, box 5 for
    // 7.
    const std::pair<int, int> cases[] = {{0, 1}, {3, 4}, {5, 7}, {9, 15}};
    for (const auto &[index, count] : cases) {
        qx::BackLinkOptions o;
        o.threads.fill(false);
        o.threads[size_t(index)] = true;
        o.threads[9] = true; // the first checked one counts
        EXPECT_EQ(o.GetThreadsCount(), index == 9 ? 15 : count);
    }
    qx::BackLinkOptions o;
    ASSERT_TRUE(o.SetThreadsCount(12));
    // 6 is not among the counts on offer: the call fails and the 12 set before stays, as the
    // reload below shows.
    EXPECT_FALSE(o.SetThreadsCount(6));
    o.ignoreBreaks = o.doEncoded = true;
    o.existsLinkBold = false;
    ASSERT_TRUE(o.Save(m_folder));
    // 12 workers are box 8, so key 8 is 1, and key 4, the box of the default 5, has been cleared.
    EXPECT_EQ(configparser(m_folder + "params.ini",
                           "print(c['Threads']['8'], c['Threads']['4'], c['General']['IgnoreBreaks'], "
                           "c['General']['ExistsLinkBold'], c['General']['SendAsUtf8'])"),
              "1 0 1 0 0");
    const auto back = qx::BackLinkOptions::Load(m_folder);
    EXPECT_EQ(back.GetThreadsCount(), 12);
    EXPECT_TRUE(back.doEncoded);
    EXPECT_FALSE(back.existsLinkBold);
}

TEST_F(BackLinkFiles, AddDialogRulesUseTheLanguageFiles)
{
    EXPECT_TRUE(qx::LoadRules(m_list).empty()); // nothing saved
    const TBackLinkCheckListRule a = MakeRule(4), b = MakeRule(6);
    ASSERT_TRUE(qx::SaveRules(true, {&a, &b}, m_list));
    EXPECT_TRUE(QFile::exists(m_list + "ow_addspglist.bin"));
    auto rules = qx::LoadRules(m_list);
    ASSERT_EQ(rules.size(), 2u);
    // The rules come back in the order they were saved.
    EXPECT_EQ(rules[1]->FName, b.FName);
    ASSERT_TRUE(qx::SaveRules(false, {}, m_list));
    EXPECT_TRUE(qx::LoadRules(m_list).empty());

    // English: the _en copies; the Russian file stays as it was.
    const QByteArray russian = [&] {
        // The file object lives only inside this lambda, so the file is closed again before the
        // next saves.
        QFile f(m_list + "ow_addspglist.bin");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString projects = m_tmp.path() + "/projects/";
    ASSERT_TRUE(QDir().mkpath(projects + "list"));
    // The selection has to be saved first, because the object below reads its language from this
    // folder when it is built.
    ASSERT_TRUE(TLacaleAppObject::SaveLanguageSelection(projects, TLacaleAppObject::English));
    TLacaleAppObject english(projects);
    ASSERT_EQ(english.Language(), TLacaleAppObject::English);
    // The program-wide pointer now refers to a local object, so it is set back to null once the
    // English saves are done.
    SetLacaleAppObject(&english);
    ASSERT_TRUE(qx::SaveRules(true, {&a}, m_list));
    ASSERT_TRUE(qx::SaveHeaderLayout("header", m_folder));
    SetLacaleAppObject(nullptr);
    EXPECT_TRUE(QFile::exists(m_list + "ow_addspglist_en.bin"));
    EXPECT_TRUE(QFile::exists(m_folder + "hcl_en.bin"));
    QFile f(m_list + "ow_addspglist.bin");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), russian);
    // With the pointer null again, the lookup goes to the Russian layout, and the English one
    // saved above does not stand in for it.
    EXPECT_TRUE(qx::LoadHeaderLayout(m_folder).isEmpty()); // Russian layout file never written
}

} // namespace
