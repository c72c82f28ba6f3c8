// The section model: counting rules, names, the list file against an independent writer of its layout.
#include "foundation/formats/TypedValues.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "shell/sections/SectionStrings.h"
#include "shell/sections/SiteSections.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx::sections;

namespace {

// Every test has its own temporary folder, so lists that are written when they are freed cannot
// reach another test. Tests read a list, change it and let its scope end, then look at the file or
// load a new list from it.
class Sections : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("mr_sectlist.bin")) const { return m_dir.filePath(name); }

    // A list file of the named case from the python writer.
    QString fixture(const QString &kind)
    {
        // The kind is both the case the writer is asked for and the file name, so several cases
        // can stand side by side in one folder.
        const QString out = path(kind + QStringLiteral(".bin"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QX_SOURCE_DIR "/shell/tests/sections/write_sections.py"), kind, out});
        // A writer that hangs or fails is reported here. Otherwise the test would go on with a
        // missing file, which LoadList treats as a new list.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return out;
    }

    static QStringList names(const TSiteSectionElements &list)
    {
        QStringList out;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            out << list.Item(i)->Name();
        return out;
    }

    // Each section stores its own position, and this must match its place in the list after
    // loading and after every move.
    static void expectIndexes(const TSiteSectionElements &list)
    {
        for (int32_t i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.Item(i)->Index, i);
    }

    QTemporaryDir m_dir;
};

TEST_F(Sections, NoFileGivesAllSitesWrittenWhenFreed)
{
    {
        // The inner scope matters: the file is written by the destructor, so it can only be looked
        // for after the closing brace.
        TSiteSectionElements list(path());
        list.LoadList();
        ASSERT_EQ(list.GetCount(), 1);
        const TSiteSectionElement *all = list.Item(0);
        EXPECT_EQ(all->Name(), QStringLiteral("Все сайты"));
        EXPECT_EQ(all->fSpecialId, 0);
        EXPECT_EQ(all->fShowCount, 3);
        EXPECT_TRUE(all->fReadOnly);
        EXPECT_EQ(all->fTextFont.Color, clBlack);
        EXPECT_EQ(all->fTextSelectedFont.Color, clBlue);
        // The section made by LoadList is not on disk yet, so the list counts as changed. That
        // flag is what makes the destructor write it.
        EXPECT_TRUE(list.fModified);
        EXPECT_FALSE(QFile::exists(path()));
    }
    ASSERT_TRUE(QFile::exists(path()));
    TSiteSectionElements again(path());
    again.LoadList();
    EXPECT_FALSE(again.fModified);
    EXPECT_EQ(names(again), QStringList{QStringLiteral("Все сайты")});
}

TEST_F(Sections, RoundTripKeepsEveryField)
{
    TSectionFont styled{QStringLiteral("Arial"), 11, 0x0F, 0x123456};
    {
        TSiteSectionElements list(path());
        list.LoadList();
        // The number 7 comes back as fIndexInList, the first colour belongs to the normal text and
        // the second to the selected tab.
        TSiteSectionElement *shop = list.AddNewItem(QStringLiteral("Магазин"), 7, 0x0000FF, 0x00FF00, true);
        ASSERT_TRUE(shop);
        // Replaces the whole font, including the colour given to AddNewItem, so 0x123456 must be
        // the one read back.
        shop->SetfTextFont(styled);
        shop->SetfShowCount(2);
        ASSERT_TRUE(list.AddNewItem(QStringLiteral("Blog"), -1, clBlack, clBlue, true));
        // Saved by an explicit call, which clears the flag and leaves the destructor nothing to
        // write.
        ASSERT_TRUE(list.SaveList());
        EXPECT_FALSE(list.fModified);
    }
    TSiteSectionElements list(path());
    list.LoadList();
    ASSERT_EQ(names(list), (QStringList{QStringLiteral("Все сайты"), QStringLiteral("Магазин"), QStringLiteral("Blog")}));
    expectIndexes(list);
    const TSiteSectionElement *shop = list.Item(1);
    EXPECT_EQ(shop->fTextFont, styled);
    EXPECT_EQ(shop->fTextSelectedFont.Color, 0x00FF00);
    EXPECT_EQ(shop->fIndexInList, 7);
    EXPECT_EQ(shop->fShowCount, 2);
    // Ordinary sections carry -1 here, while the special section for all sites has 0.
    EXPECT_EQ(shop->fSpecialId, -1);
    EXPECT_FALSE(shop->fReadOnly);
    EXPECT_EQ(shop->fCount, 0);
}

TEST_F(Sections, ReadsTheWritersLayout)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // The file comes from a writer that shares no code with the list. A mistake made alike in
    // saving and loading would pass the round trip but fail here.
    TSiteSectionElements list(fixture(QStringLiteral("good")));
    list.LoadList();
    // The special section takes the current language's name whatever the file says.
    ASSERT_EQ(names(list), (QStringList{QStringLiteral("Все сайты"), QStringLiteral("Раздел"), QStringLiteral("Clients")}));
    EXPECT_FALSE(list.fModified);
    const TSiteSectionElement *section = list.Item(1);
    EXPECT_EQ(section->fTextFont, (TSectionFont{QStringLiteral("Arial"), 10, 0x0F, 0x0000FF}));
    EXPECT_EQ(section->fTextSelectedFont, (TSectionFont{QStringLiteral("Verdana"), 12, 0x05, 0x00FF00}));
    EXPECT_EQ(section->fIndexInList, 4);
    EXPECT_EQ(section->fShowCount, 1);
    EXPECT_TRUE(list.Item(0)->fReadOnly);
    EXPECT_FALSE(section->fReadOnly);
}

TEST_F(Sections, EnglishFileReadInTheCurrentLanguage)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QString file = fixture(QStringLiteral("english"));
    // Stands in for a change of language: the name must come from this text and not from the file.
    // It has to be set before LoadList, which gives the special section its name.
    qx::str::sections_allsites.SetText(QStringLiteral("All the sites"));
    TSiteSectionElements list(file);
    list.LoadList();
    // Put back at once, so that other tests see the usual text. The name compared below was taken
    // at loading and does not change with it.
    qx::str::sections_allsites.Reset();
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("All the sites"), QStringLiteral("Shop")}));
}

TEST_F(Sections, DamagedFilesKeepTheSectionsBeforeTheDamage)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QString all = QStringLiteral("Все сайты");
    // The expected names are those stored before the damaged place, so each case shows how far the
    // reading got.
    const struct {
        const char *kind;
        QStringList expected;
    } cases[] = {
        {"truncated", {all, QStringLiteral("Раздел")}},
        {"badmarker", {all}},
        {"hugecount", {all, QStringLiteral("Раздел")}},
        {"emptyname", {all, QStringLiteral("Раздел")}},
        {"negativetext", {all, QStringLiteral("Раздел")}},
        {"badclose", {all, QStringLiteral("Раздел")}},
        // No special section stored: it comes back, after the stored ones.
        {"nospecial", {QStringLiteral("Shop"), QStringLiteral("Blog"), all}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString file = fixture(QString::fromLatin1(c.kind));
        // The bytes are taken before any list has touched the file, for the comparison after the
        // list is freed.
        const QByteArray before = [&] { QFile f(file); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
        {
            // The scope ends before the file is read again, because a rewrite would happen in the
            // destructor.
            TSiteSectionElements list(file);
            list.LoadList();
            EXPECT_EQ(names(list), c.expected);
            expectIndexes(list);
            // Stays false even where the special section had to be added again, as a set flag
            // would make the destructor overwrite the damaged file.
            EXPECT_FALSE(list.fModified);
        }
        // Reading alone never rewrites a damaged file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

TEST_F(Sections, NamesCompareWithoutCaseWhenAddingAndRenaming)
{
    TSiteSectionElements list(path());
    list.LoadList();
    TSiteSectionElement *section = list.AddNewItem(QStringLiteral("Раздел"), -1, clBlack, clBlue, true);
    ASSERT_TRUE(section);
    // The names differ only in the case of Cyrillic letters, so a comparison that folds only Latin
    // letters would let this one in. A refusal returns null and adds nothing.
    EXPECT_EQ(list.AddNewItem(QStringLiteral("РАЗДЕЛ"), -1, clBlack, clBlue, true), nullptr);
    EXPECT_EQ(list.AddNewItem(QString(), -1, clBlack, clBlue, true), nullptr);
    EXPECT_EQ(list.AddReadOnlyItem(QStringLiteral("все САЙТЫ"), -1, clBlack, clBlue, true), nullptr);
    EXPECT_EQ(list.GetCount(), 2);

    TSiteSectionElement *other = list.AddNewItem(QStringLiteral("Другой"), -1, clBlack, clBlue, true);
    ASSERT_TRUE(other);
    // The additions above have set the flag. Cleared, it shows whether the refused rename marks
    // the list as changed.
    list.fModified = false;
    // RenameItem reports through its result: a text for the user when it refuses, an empty string
    // when the name was changed.
    const QString error = other->RenameItem(QStringLiteral("РАЗДЕЛ"));
    EXPECT_EQ(error, QStringLiteral("Секция [РАЗДЕЛ] уже существует! Выберите другое название.."));
    EXPECT_EQ(other->Name(), QStringLiteral("Другой"));
    EXPECT_FALSE(list.fModified);
    // A section may change the case of its own name.
    EXPECT_EQ(section->RenameItem(QStringLiteral("РАЗДЕЛ")), QString());
    EXPECT_EQ(section->Name(), QStringLiteral("РАЗДЕЛ"));
    EXPECT_TRUE(list.fModified);
    // The second argument is the index of a section to leave out, and -1 leaves out none. Leaving
    // out itself is what lets a section change the case of its own name.
    EXPECT_EQ(list.GetExistsItem(QStringLiteral("раздел"), section->Index), nullptr);
    EXPECT_EQ(list.GetExistsItem(QStringLiteral("раздел"), -1), section);
}

TEST_F(Sections, CountsFollowTheSitesAndNeverGoNegative)
{
    TSiteSectionElements list(path());
    list.LoadList();
    TSiteSectionElement *section = list.AddNewItem(QStringLiteral("Раздел"), -1, clBlack, clBlue, true);
    TSiteSectionElement *all = list.SpecialItem();
    // Counting compares names exactly, unlike adding and renaming. Of the three calls made without
    // the flag, only this one finds a section.
    list.IncSectionCount(QStringLiteral("Раздел"), false);
    list.IncSectionCount(QStringLiteral("раздел"), false); // another case: no section
    list.IncSectionCount(QStringLiteral("Все сайты"), false); // the special section only by the flag
    // With the flag the special section is counted and the name plays no part, so an empty one
    // will do.
    list.IncSectionCount(QString(), true);
    list.IncSectionCount(QString(), true);
    EXPECT_EQ(section->fCount, 1);
    EXPECT_EQ(all->fCount, 2);
    EXPECT_EQ(section->GetNameAndCount(), QStringLiteral("Раздел [1]"));
    list.DecSectionCount(QStringLiteral("Раздел"), false);
    // The count is already 0 after the first call; the second must leave it there instead of going
    // to -1.
    list.DecSectionCount(QStringLiteral("Раздел"), false);
    EXPECT_EQ(section->fCount, 0);

    // Tab text by count mode: 0 never, 1 inactive, 2 active, 3 always.
    const bool shown[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int mode = 0; mode < 4; ++mode) {
        section->SetfShowCount(mode);
        // The tab text differs from the name exactly when the count is appended. The count is 0 by
        // now, so this also shows that a zero is displayed and not left out.
        EXPECT_EQ(section->TabText(false) != section->Name(), shown[mode][0]) << mode;
        EXPECT_EQ(section->TabText(true) != section->Name(), shown[mode][1]) << mode;
    }
}

using qx::test::RunWithFileSizeLimit;

TEST_F(Sections, FailedSaveKeepsTheOldFileAndTheFlag)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    {
        TSiteSectionElements list(path());
        list.LoadList();
        // Writes the list with its one section, giving the old file that the failed save must
        // leave alone.
        ASSERT_TRUE(list.SaveList());
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // The limit is the exact size of the old file, so a list with one more section cannot be
    // written in full. The steps inside answer with a number, and a code other than 0 tells which
    // one failed.
    const int code = RunWithFileSizeLimit(rlim_t(before.size()), [&] {
        TSiteSectionElements list(path());
        list.LoadList();
        if (!list.AddNewItem(QStringLiteral("Новый раздел с длинным именем"), -1, clBlack, clBlue, true))
            return 1;
        QString error;
        // Saving must fail and also give a reason; a failure without a text counts as wrong too.
        if (list.SaveList(&error) || error.isEmpty())
            return 2;
        // The flag has to survive the failure, or the new section would be lost without another
        // attempt to save it.
        if (!list.fModified)
            return 3;
        list.fModified = false; // nothing more to write when the list is freed
        return 0;
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // No partly written file may stay beside the old one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("mr_sectlist.bin")});
}

TEST_F(Sections, MoveKeepsIndexesInStep)
{
    TSiteSectionElements list(path());
    list.LoadList();
    for (const char *n : {"A", "B", "C"})
        ASSERT_TRUE(list.AddNewItem(QString::fromLatin1(n), -1, clBlack, clBlue, true));
    // The second number is the position the section has afterwards: C goes from 3 to 1, and A and
    // B each move down by one.
    list.MoveItem(3, 1);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("Все сайты"), "C", "A", "B"}));
    // The special section may be moved like the others and is not bound to the first place.
    list.MoveItem(0, 3);
    EXPECT_EQ(names(list), (QStringList{"C", "A", "B", QStringLiteral("Все сайты")}));
    list.MoveItem(0, 9); // out of range: nothing
    EXPECT_EQ(list.Item(0)->Name(), QStringLiteral("C"));
    expectIndexes(list);
}

TEST_F(Sections, FileNamesFollowTheLanguage)
{
    QTemporaryDir projects;
    const QString folder = projects.path() + QLatin1Char('/');
    // The folder for the language selection has to exist before it is saved. The path passed on
    // ends with a slash.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("list")));
    ASSERT_TRUE(TLacaleAppObject::SaveLanguageSelection(folder, TLacaleAppObject::English));
    TLacaleAppObject english(folder);
    // The lists take their file names from this shared object. It is a local variable, so it must
    // be unset again before the test ends.
    SetLacaleAppObject(&english);
    EXPECT_TRUE(TSiteSectionElements().FilePath().endsWith(QStringLiteral("projects/full_c_analiz/mr_sectlist_en.bin")));
    EXPECT_TRUE(TPositionMonitorSections().FilePath().endsWith(QStringLiteral("projects/engines/mr_sectlist_en.bin")));
    // The site map sections use one file for both languages, so no suffix is added here.
    EXPECT_TRUE(TSiteMapNewSections().FilePath().endsWith(QStringLiteral("projects/sitemap/mr_sectlist.bin")));
    SetLacaleAppObject(nullptr);
    // Without a language object the plain name is used, the same as for the default language.
    EXPECT_TRUE(TSiteSectionElements().FilePath().endsWith(QStringLiteral("projects/full_c_analiz/mr_sectlist.bin")));
}

} // namespace
