/*
 * Checks how the program's built-in Russian texts give way to those of a language file. A
 * selection file under projects/list tells a TLacaleAppObject, when it is built, which language is
 * in force. SetConstantValues then carries the [Const_List] section of the language file into the
 * registered program strings, while FormTexts hands out the other sections as key and text pairs.
 * The program strings are shared by the whole process, so a test that changes them has to put the
 * built-in texts back. Files must be written before the object that is to read them is built.
 */
#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A projects/ folder with a selection file and, optionally, a language file.
class LocaleFolder : public ::testing::Test {
protected:
    // The trailing slash in projects matters, because write() and the expected paths append
    // relative names directly to it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        projects = dir.path() + "/projects/";
        QDir().mkpath(projects + "list");
    }
    // Replaced texts would otherwise outlive the test, and later tests that expect the Russian
    // texts would depend on the order of running.
    void TearDown() override { qx::ProgramStrings::ResetAll(); }

    // The file is closed when f goes out of scope, so a locale object built on the caller's next
    // line reads the complete contents. A failed ASSERT here leaves only this helper; the test
    // itself runs on.
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile f(projects + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The number is written without a range check, which lets a test store a language that does
    // not exist.
    void selectLanguage(int lang) { write("list/language.index.bin", "[Type]\nL=" + QByteArray::number(lang) + "\n"); }

    QTemporaryDir dir;
    QString projects;
};

} // namespace

TEST(ProgramStrings, KeysAndTables)
{
    EXPECT_EQ(qx::str::dowaitingfor.Key(), "dowaitingfor");
    EXPECT_EQ(QString(qx::str::dowaitingfor), QString::fromUtf8("Ожидание..."));
    EXPECT_EQ(qx::str::sColumnEnginesAction.Count(), 9);
    EXPECT_EQ(qx::str::sColumnEnginesAction[2], QString::fromUtf8("Яндекс"));
    EXPECT_EQ(qx::str::sColumnEnginesAction[8], "Aport");
    // Valid indexes are 0 to 8. One past the end and a negative index both give an empty text
    // instead of reading outside the table.
    EXPECT_TRUE(qx::str::sColumnEnginesAction[9].isEmpty());
    EXPECT_TRUE(qx::str::sColumnEnginesAction[-1].isEmpty());
    // An element's key carries its index in brackets, and a language file uses the same form to
    // replace a single element.
    EXPECT_EQ(qx::str::sColumnEnginesAction.Item(3).Key(), "sColumnEnginesAction[3]");
    const QStringList keys = qx::ProgramStrings::Keys();
    EXPECT_TRUE(keys.contains("excecstopedbyuseract"));
    EXPECT_TRUE(keys.contains("threads_piority_str[6]"));
}

// A subsystem's own strings register themselves, also under a key that another file registered.
TEST(ProgramStrings, OwnStringsAndSharedKeys)
{
    // Both objects are alive under one key: the key is listed once, yet a replacement has to reach
    // both of them.
    TProgramString mine("test_only_key", u"Тест %s и %d");
    TProgramString twin("test_only_key", u"Тест %s и %d");
    EXPECT_TRUE(qx::ProgramStrings::Contains("test_only_key"));
    EXPECT_EQ(qx::ProgramStrings::Keys().count("test_only_key"), 1);

    struct Case { const char *text; bool accepted; } cases[] = {
        {"Test %s and %d", true},
        {"Test %s", true},           // fewer arguments used: harmless
        {"", true},
        {"Test 100%% done %s", true},
        {"Test %d and %s", false},   // other kinds in that place
        {"Test %s %d %s", false},    // more than the callers pass
        {"Test %.2f", false},
    };
    for (const auto &c : cases) {
        // Without the reset, a refused text would leave the previous case's accepted text in
        // place, and the comparison with the built-in text would fail.
        mine.Reset();
        twin.Reset();
        EXPECT_EQ(qx::ProgramStrings::Replace("test_only_key", QString::fromUtf8(c.text)), c.accepted) << c.text;
        const QString expected = c.accepted ? QString::fromUtf8(c.text) : mine.BuiltIn();
        EXPECT_EQ(mine.Text(), expected) << c.text;
        EXPECT_EQ(twin.Text(), expected) << c.text;
    }
    EXPECT_FALSE(qx::ProgramStrings::Replace("no_such_key_anywhere", "x"));
}

TEST(ProgramStrings, FormatPlaceholders)
{
    using qx::ProgramStrings::FormatPlaceholders;
    // Flags, width, precision and an argument index such as "0:" are dropped and only the kind
    // letter stays, so "%-8.2f" gives "f". The doubled percent sign takes no argument and adds
    // nothing.
    EXPECT_EQ(FormatPlaceholders("%s %5d %-8.2f %0:s %x %%"), QStringList({"s", "d", "f", "s", "x"}));
    // A space after the percent sign is not taken as a flag, unlike in C's printf, so "% s" here
    // is ordinary text.
    EXPECT_TRUE(FormatPlaceholders("100% sure").isEmpty());
    EXPECT_TRUE(FormatPlaceholders("%").isEmpty());
}

TEST(Localization, EscapesAndNames)
{
    // A marker works with or without a space after the slash; an unknown one such as "[/x]" passes
    // through unchanged.
    struct Case { const char *in, *out; } cases[] = {
        {"a[/n]b", "a\r\nb"}, {"a[/ n]b", "a\r\nb"}, {"a[/n][/n]b", "a\r\n\r\nb"},
        {"a[/s]b[/ s]c", "a b c"}, {"[/x]", "[/x]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLacaleAppObject::CorrectStringForRead(c.in), c.out) << c.in;
}

TEST_F(LocaleFolder, LanguageNames)
{
    // With no selection file written yet, the language is 0. Russian file names then lose the "%s"
    // altogether, while English ones get "_en".
    TLacaleAppObject ru(projects);
    EXPECT_EQ(ru.Language(), 0);
    EXPECT_EQ(ru.GetLangNameEx("mClList%s.ini"), "mClList.ini");
    EXPECT_EQ(ru.GetLangShortNameEx("x%s"), "xRU");
    EXPECT_EQ(ru.GetLangNameMorphyEx("dicts/%s/"), "dicts/ru_ru/");
    EXPECT_EQ(ru.GetPhpMorptyIdentify(), "rus");
    EXPECT_TRUE(ru.GetLangFile().isEmpty());

    selectLanguage(1);
    TLacaleAppObject en(projects);
    EXPECT_EQ(en.Language(), 1);
    EXPECT_EQ(en.GetLangNameEx("mClList%s.ini"), "mClList_en.ini");
    EXPECT_EQ(en.GetLangShortNameEx("x%s"), "xEN");
    EXPECT_EQ(en.GetLangNameMorphyEx("dicts/%s/"), "dicts/en_en/");
    EXPECT_EQ(en.GetPhpMorptyIdentify(), "eng");
    // The path depends on the selected language alone: no English file has been written in this
    // test.
    EXPECT_EQ(en.GetLangFile(), projects + "list/language.en.bin");

    selectLanguage(7); // a damaged selection file means Russian
    EXPECT_EQ(TLacaleAppObject(projects).Language(), 0);
}

TEST_F(LocaleFolder, SetLanguageTakesEffectAtNextStart)
{
    TLacaleAppObject first(projects);
    EXPECT_TRUE(first.SetLanguage(1));
    // The choice goes to the selection file, while the running object keeps the language it was
    // built with. Only a new object sees the 1.
    EXPECT_EQ(first.Language(), 0);
    EXPECT_EQ(TLacaleAppObject(projects).Language(), 1);
    // The language in force chosen again takes the other choice back.
    EXPECT_TRUE(first.SetLanguage(0));
    EXPECT_EQ(TLacaleAppObject(projects).Language(), 0);
}

TEST_F(LocaleFolder, ConstantValuesFromEnglishFile)
{
    selectLanguage(1);
    write("list/language.en.bin", "[Const_List]\n"
                                  "dowaitingfor=Waiting...\n"
                                  "stopedlinkrtextmessage=Line one[/n]line two\n"
                                  "sColumnEnginesAction[2]=Yandex\n"
                                  "eys_string=\n"
                                  "dorestartapp=-1\n"
                                  "traffstattextaction=Traffic %d %s\n" // placeholders of another kind
                                  "file_is_exists_rewrite=" + QByteArray(100000, 'x') + "\n");
    TLacaleAppObject en(projects);
    en.SetConstantValues();
    EXPECT_EQ(QString(qx::str::dowaitingfor), "Waiting...");
    EXPECT_EQ(QString(qx::str::stopedlinkrtextmessage), "Line one\r\nline two");
    EXPECT_EQ(qx::str::sColumnEnginesAction[2], "Yandex");
    // Replacement works element by element, so the neighbour of the translated element 2 keeps its
    // own text.
    EXPECT_EQ(qx::str::sColumnEnginesAction[3], "Google");
    EXPECT_EQ(QString(qx::str::eys_string), "");
    EXPECT_EQ(QString(qx::str::dorestartapp), "-1"); // no special meaning in [Const_List]
    EXPECT_EQ(qx::str::traffstattextaction.Text(), qx::str::traffstattextaction.BuiltIn());
    EXPECT_EQ(qx::str::file_is_exists_rewrite.Text(), qx::str::file_is_exists_rewrite.BuiltIn());
    EXPECT_EQ(qx::str::excecstopedbyuseract.Text(), qx::str::excecstopedbyuseract.BuiltIn());
}

// Sizes the user reads come in the units of the interface language; the kept form stays as it is.
TEST_F(LocaleFolder, SizesInTheUnitsOfTheLanguage)
{
    // The units step by 1024: 1023 stays in bytes, 1536 / 1024 gives 1.50 KB and 1572864 / 1048576
    // gives 1.50 MB. The cast in the last case is needed because 3 << 30 does not fit a 32-bit
    // int.
    const struct {
        int64_t size;
        const char *russian, *english;
        const char *kept; // BytesToStr, what scripts get
    } cases[] = {{0, "0 байт", "0 bytes", "0 Byte (s)"},       {1023, "1023 байт", "1023 bytes", "1023 Byte (s)"},
                 {1536, "1.50 КБ", "1.50 KB", "1.50 KB"},       {1572864, "1.50 МБ", "1.50 MB", "1.50 MB"},
                 {int64_t(3) << 30, "3.00 ГБ", "3.00 GB", "3.00 GB"}};
    // This loop has to run before SetConstantValues, while the Russian unit texts are still in
    // force.
    for (const auto &c : cases) {
        EXPECT_EQ(qx::BytesToText(c.size), QString::fromUtf8(c.russian));
        EXPECT_EQ(qx::BytesToStr(c.size), QString::fromUtf8(c.kept));
    }
    selectLanguage(1);
    // The project's real language file is used here, so changing its unit texts can make this test
    // fail.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/list/language.en.bin"), projects + "list/language.en.bin"));
    TLacaleAppObject en(projects);
    en.SetConstantValues();
    for (const auto &c : cases)
        EXPECT_EQ(qx::BytesToText(c.size), QString::fromUtf8(c.english));
}

TEST_F(LocaleFolder, ConstantValuesUntouchedWhenNotEnglishOrNoSection)
{
    write("list/language.en.bin", "[Const_List]\ndowaitingfor=Waiting...\n");
    TLacaleAppObject ru(projects);
    // An English file is present, but Russian is in force, so its texts must not be applied.
    ru.SetConstantValues();
    EXPECT_EQ(qx::str::dowaitingfor.Text(), qx::str::dowaitingfor.BuiltIn());

    int hookCalls = 0;
    // The lambda holds a reference to the local counter, so the hook must be removed before the
    // test returns. An ASSERT that left the test early would skip the removal.
    const int hook = TLacaleAppObject::AddConstantsHook([&hookCalls](int32_t) { ++hookCalls; });
    selectLanguage(1);
    write("list/language.en.bin", "[SomeForm]\nCaption=x\n");
    TLacaleAppObject en(projects);
    en.SetConstantValues();
    EXPECT_EQ(qx::str::dowaitingfor.Text(), qx::str::dowaitingfor.BuiltIn());
    EXPECT_EQ(hookCalls, 0);

    // An empty section is enough to run the hook; what counts is that the section is there, not
    // that it replaces a text.
    write("list/language.en.bin", "[Const_List]\n");
    TLacaleAppObject en2(projects);
    en2.SetConstantValues();
    EXPECT_EQ(hookCalls, 1);
    TLacaleAppObject::RemoveConstantsHook(hook);
}

TEST_F(LocaleFolder, FormTextsSkipKeptAndEmptyKeys)
{
    selectLanguage(1);
    // Two of the six lines survive. "-1" keeps the form's own text, lines without "=" or without a
    // key are dropped, and the last value is one character over the limit.
    write("list/language.en.bin", "[TestForm]\n"
                                  "Caption=New title\n"
                                  "Button1.Caption=-1\n"
                                  "line without equals\n"
                                  "=orphan value\n"
                                  "Label1.Caption=Two[/n]words\n"
                                  "Huge.Caption=" + QByteArray(TLacaleAppObject::kMaxTextLength + 1, 'y') + "\n");
    TLacaleAppObject en(projects);
    const auto texts = en.FormTexts("TestForm");
    // ASSERT rather than EXPECT, because the next lines index into the list.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], qMakePair(QString("Caption"), QString("New title")));
    EXPECT_EQ(texts[1], qMakePair(QString("Label1.Caption"), QString("Two\r\nwords")));
    EXPECT_TRUE(en.FormTexts("OtherForm").isEmpty());

    // The comma operator writes the selection file first and then yields projects, so the
    // constructor already reads language 0.
    TLacaleAppObject ru((selectLanguage(0), projects));
    EXPECT_TRUE(ru.FormTexts("TestForm").isEmpty());
}

TEST_F(LocaleFolder, MissingOrDamagedLanguageFileStaysRussian)
{
    selectLanguage(1);
    TLacaleAppObject none(projects);
    // A missing file leaves a null pointer here, and the two calls that follow must cope with it.
    EXPECT_EQ(none.LanguageFile(), nullptr);
    none.SetConstantValues();
    EXPECT_TRUE(none.FormTexts("X").isEmpty());

    write("list/language.en.bin", QByteArray("\0\xff\xfe[Const_List\0]\n\0=\0\n[[", 17));
    TLacaleAppObject damaged(projects);
    damaged.SetConstantValues();
    EXPECT_EQ(qx::str::dowaitingfor.Text(), qx::str::dowaitingfor.BuiltIn());
}
