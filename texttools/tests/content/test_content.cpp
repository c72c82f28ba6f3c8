/*
 * Checks the page analyser from its smallest parts up: loading of the stop word list, the word
 * list lookups, the text, tag and meta extraction, then whole runs with their counts, densities
 * and relevances. Each test that needs settings first makes a temporary data root, because the
 * stop words are looked up under the folder named in the environment. A run goes from SetData
 * through ProcessAnaliz, after which the results are read straight from the analyser's public
 * lists and fields. The helpers flatten a list to its words or cast its items to the richer type
 * which that list holds.
 */
#include "texttools/content/ContentAnalizClass.h"
#include "web/cache/VariableListClass.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace {

// A data root with projects/content_analiz/stopwords.txt holding `words` (or no file).
class DataRoot {
public:
    // The environment variable belongs to the whole process and is not put back, so the root built
    // last is the one in force. With `withFile` false the folder exists but the list is absent,
    // which differs from the default of a present, empty file.
    explicit DataRoot(const QByteArray &words = QByteArray(), bool withFile = true)
    {
        qputenv("QUORVEX_HOME", m_dir.path().toUtf8());
        QDir().mkpath(m_dir.filePath("projects/content_analiz"));
        if (withFile) {
            QFile f(m_dir.filePath("projects/content_analiz/stopwords.txt"));
            f.open(QIODevice::WriteOnly);
            f.write(words);
        }
    }

private:
    QTemporaryDir m_dir;
};

QStringList words(const TWordListPack &list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetItem(i)->Word;
    return out;
}

// The cast is unchecked: it suits BodyList only, and `i` must be within the list, so callers
// assert the count first.
TContentWordItem *body(TContentAnalizClass &a, int i)
{
    return static_cast<TContentWordItem *>(a.BodyList.GetItem(i));
}

// For the title and keyword lists, whose items are of another type than those of the body list.
TUpWordItem *up(const TWordListPack &l, int i)
{
    return static_cast<TUpWordItem *>(l.GetItem(i));
}

} // namespace

// The list the program ships: Russian and English function words, each read as one word, so that the
// "without stop words" columns and options work on a fresh install.
TEST(ContentAnalizStopWords, TheShippedListHoldsRussianAndEnglishFunctionWords)
{
    QFile shipped(QStringLiteral(QX_SOURCE_DIR "/projects/content_analiz/stopwords.txt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    DataRoot root(bytes);
    TStopWordsClass sw("stopwords.txt");
    ASSERT_TRUE(sw.LoadStopWords());
    const QStringList lines = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    // The loader splits a line at separators and drops repeats, so a line of two words would raise
    // the count and a repeated word would lower it.
    EXPECT_EQ(sw.Words().Count(), lines.size()) << "one word a line, none twice";
    for (const char *word : {"и", "в", "на", "не", "что", "это", "the", "a", "of", "and", "is", "to"})
        EXPECT_TRUE(sw.CheckStopWord(QString::fromUtf8(word))) << word;
    for (const char *word : {"слон", "купить", "elephant", "buy"})
        EXPECT_FALSE(sw.CheckStopWord(QString::fromUtf8(word))) << word;

    TContentAnalizClass analyser;
    analyser.SetData("<html><body>слон и кот на крыше, the cat and the dog</body></html>");
    ASSERT_TRUE(analyser.ProcessAnaliz());
    EXPECT_EQ(words(analyser.BodyList), QStringList({"слон", "кот", "крыше", "cat", "dog"}));
    // Occurrences are counted, not distinct words: и, на, the, and, the make 5.
    EXPECT_EQ(analyser.BodyList.StopWordsCount, 5);
}

TEST(ContentAnalizStopWords, LoadSplitsLowerCasesAndKeepsEachOnce)
{
    // Comma, hyphen, dot and semicolon separate words while the apostrophe does not, so "и-т.д."
    // gives three words and "don't" stays whole. The second "СЛОВО" is dropped because it equals
    // the first once lowered.
    DataRoot root(QString("Слово, и-т.д.; Ёлка\r\n\r\n  СЛОВО don't\n").toUtf8());
    TStopWordsClass sw("stopwords.txt");
    ASSERT_TRUE(sw.LoadStopWords());
    QStringList got;
    for (int i = 0; i < sw.Words().Count(); ++i)
        got << sw.Words().GetItem(i);
    EXPECT_EQ(got, QStringList({"слово", "и", "т", "д", "ёлка", "don't"}));
    EXPECT_TRUE(sw.CheckStopWord("ЁЛКА"));
    EXPECT_TRUE(sw.CheckStopWord("Слово"));
    EXPECT_FALSE(sw.CheckStopWord("слов"));

    TStopWordsClass cp("stopwords.txt"); // a Windows-1251 file loads too
    QFile f(TStopWordsClass::Folder() + "stopwords.txt");
    f.open(QIODevice::WriteOnly);
    f.write("\xea\xee\xf2 \xef\xf1\xe0"); // "кот пса"
    f.close();
    ASSERT_TRUE(cp.LoadStopWords());
    EXPECT_TRUE(cp.CheckStopWord("Кот"));

    // Building a second root moves the data folder, so the next loader finds no file: the load
    // returns false and its list stays empty.
    DataRoot none(QByteArray(), false);
    TStopWordsClass missing("stopwords.txt");
    EXPECT_FALSE(missing.LoadStopWords());
    EXPECT_FALSE(missing.CheckStopWord("и"));
}

TEST(ContentAnalizStopWords, StopLoadFromAnotherThreadKeepsWhatWasLoaded)
{
    // Each line adds two new words, so ten lines give 20 words ending in "и9", and all fifty give
    // 100.
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += "слово" + QByteArray::number(i) + " и" + QByteArray::number(i) + "\n";
    DataRoot root(text);
    TStopWordsClass sw("stopwords.txt");
    // The load parks after its tenth line until the other thread has asked it to stop.
    std::promise<void> reached, stopped;
    std::shared_future<void> resume = stopped.get_future().share();
    // Runs on the loading thread with a line number counted from zero, so 9 is the tenth line.
    sw.OnLineLoaded = [&](int32_t line) {
        if (line == 9) {
            reached.set_value();
            resume.wait();
        }
    };
    // A future from std::async waits for its task when destroyed, so leaving the test with the
    // loader still parked would hang.
    std::future<bool> loaded = std::async(std::launch::async, [&sw] { return sw.LoadStopWords(); });
    const bool parked = reached.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Asked while the loader is parked inside the tenth line's callback, which makes the number of
    // loaded words exact and not a matter of timing.
    sw.StopLoad();
    stopped.set_value(); // released in any case, so a failing test never leaves the loader parked
    ASSERT_TRUE(parked);
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(loaded.get()); // a stopped load still succeeds
    ASSERT_EQ(sw.Words().Count(), 20);
    EXPECT_EQ(QString(sw.Words().GetItem(19)), "и9");
    EXPECT_FALSE(sw.CheckStopWord("слово10"));

    sw.OnLineLoaded = nullptr;
    ASSERT_TRUE(sw.LoadStopWords()); // the next load starts afresh and adds the rest
    EXPECT_EQ(sw.Words().Count(), 100);
}

TEST(ContentAnalizWordList, CountsAndExistence)
{
    TWordListPack pack;
    for (const char *w : {"окна", " окна ", "двери"}) {
        auto *item = new TWordItem;
        item->Word = QString::fromUtf8(w);
        pack.Add(item);
    }
    // Blanks around a word do not matter to the lookups, so "окна" and " окна " count as two
    // inputs of one word.
    EXPECT_EQ(pack.GetInputsCount("окна"), 2);
    EXPECT_EQ(pack.GetInputsCount(""), 0);
    EXPECT_TRUE(pack.WordExists(" двери"));
    // The empty word is a special case: it has no inputs, yet it is reported as existing.
    EXPECT_TRUE(pack.WordExists(""));
    EXPECT_FALSE(pack.WordExists("пол"));
    pack.StopWordsCount = 3;
    pack.Clear();
    EXPECT_EQ(pack.GetCount(), 0);
    // Clear empties the items but leaves this counter, so whoever reuses a list has to reset it
    // separately.
    EXPECT_EQ(pack.StopWordsCount, 3);
    EXPECT_EQ(pack.GetItem(0), nullptr);
}

TEST(ContentAnalizText, ExtractionTable)
{
    DataRoot root;
    TContentAnalizClass a;
    // Entities are decoded once only: "&amp;lt;" becomes "&lt;", not "<". Taking the text from the
    // body needs a lower-case tag and a closing one, otherwise the result is empty. Normalising
    // drops punctuation and collapses blanks.
    struct { const char *src; bool fromBody, norm; const char *out; } cases[] = {
        {"a&amp;lt;b", false, false, "a&lt;b"},
        {"<p>x</p>\r\n<p>y  z</p>", false, false, "x  y z"},
        {"<head><title>t</title></head><BODY x=1><p>один</p></body>", true, false, ""}, // case-sensitive
        {"<head><title>t</title></head><body x=1><p>один</p>< / body >tail", true, false, "один"},
        {"<body>a<script>var x='<b>';</script>b<style>p{}</style>c</body>", true, false, "a b c"},
        {"<body>no close", true, false, ""},
        {"&quot;Да&quot; &nbsp;ёж, кот!", false, true, "Да ёж кот"},
        {"a\tb \t<i>c</i>", false, false, "a\tb c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(a.GetOnlyTextData(QString::fromUtf8(c.src), c.fromBody, c.norm), QString::fromUtf8(c.out)) << c.src;
    EXPECT_EQ(strip_tagsZ("<body><b>x</b> &gt; y</body>", true), "x  > y");
}

TEST(ContentAnalizText, BodyScanEqualsThePattern)
{
    // Serves as the reference for the scan. Both groups are greedy, so a match runs from the first
    // usable opening tag to the last closing one: "a<body>x</body>b</body>c" gives
    // "<body>x</body>b</body>".
    const QRegularExpression re("<[\\s]*body(.*)>(.*)<[\\s]*/[\\s]*body[\\s]*>",
                                QRegularExpression::DotMatchesEverythingOption);
    const char *pages[] = {
        "<body>x</body>", "a<body>x</body>b</body>c", "<body</body>", "<body>></body>", "< body\n>a< /body >",
        "<bodyx>a</body>", "<body>a</ body>", "<body>", "</body><body>", "<body><body>a</body>", " <body>a</body> ",
        "<body attr='>'></body", "x<body a=1>y</body ><body>z</body >w",
    };
    for (const char *p : pages) {
        const QRegularExpressionMatch m = re.match(p);
        // The scan returns the tags along with the content, trimmed, and an empty string where the
        // pattern does not match.
        EXPECT_EQ(TContentAnalizClass::BodyMatch(p), m.hasMatch() ? m.captured(0).trimmed() : QString()) << p;
    }
}

TEST(ContentAnalizTags, TagAndMetaSources)
{
    DataRoot root;
    TContentAnalizClass a;
    // The sloppy closing "</ H1 >" and the two meta tags, with different quotes and attribute
    // order, must all be understood.
    a.SetData("<title> Один </title><h1>a</h1><h1>b</ H1 >"
              "<meta name=\"keywords\" content=\"окна, двери\" /><meta content='x' name='description'>");
    EXPECT_EQ(a.GetTagSource("TITLE "), "Один");
    EXPECT_EQ(a.GetTagSource("h1"), "a"); // the first of several
    EXPECT_EQ(a.GetTagSource("h2"), "");
    EXPECT_EQ(a.GetTagSource(""), "");
    EXPECT_EQ(a.GetMetaTagSource("keywords"), "окна, двери");
    EXPECT_EQ(a.GetMetaTagSource("description"), "x");
    EXPECT_EQ(a.GetMetaTagSource("a.b"), ""); // a name is text, not a pattern
}

TEST(ContentAnalizProcess, WordTablesDensitiesAndRelevance)
{
    DataRoot root("и на\n");
    TContentAnalizClass a;
    a.SetData("<html><head><title>купить, купить телевизор и ёлку</title>"
              "<meta name=\"keywords\" content=\"окна,телевизор, 5 окон,,двери\">"
              "</head><body><h1>Телевизор</h1><p>Купить телевизор и окна, телевизор на ёлке 12 окна!</p>"
              "<p>купить телевизор</p></body></html>");
    ASSERT_TRUE(a.ProcessAnaliz());
    EXPECT_EQ(a.CleanBody, "Телевизор Купить телевизор окна телевизор окна купить телевизор");
    EXPECT_EQ(a.BodyList.StopWordsCount, 2);
    // The list keeps one item per occurrence, not per distinct word; the order is that of
    // CleanBody.
    ASSERT_EQ(a.BodyList.GetCount(), 8); // "ёлке" and "12" are counted nowhere
    EXPECT_EQ(a.BodyList.FoundCount, 8);
    EXPECT_FALSE(body(a, 2)->IsRediclire);
    // Item 4 repeats the "телевизор" first met at item 2, so only the later one is flagged.
    EXPECT_TRUE(body(a, 4)->IsRediclire);
    // Lower-case "телевизор" stands at items 2, 4 and 7; the capitalised item 0 is a different
    // word here. Index counts from one, hence 3 for item 2.
    EXPECT_EQ(body(a, 2)->Inputs, 3);
    EXPECT_EQ(body(a, 2)->Index, 3);
    EXPECT_DOUBLE_EQ(double(body(a, 2)->FReg), 3.0 / 8);
    EXPECT_TRUE(body(a, 2)->InTitle);
    EXPECT_TRUE(body(a, 2)->InKeywords);
    EXPECT_FALSE(body(a, 2)->InH1); // "Телевизор" in h1 differs in case
    EXPECT_TRUE(body(a, 0)->InH1);

    EXPECT_EQ(words(a.TitleList), QStringList({"купить", "телевизор"}));
    EXPECT_EQ(a.TitleList.RepeatCount, 1);
    EXPECT_EQ(a.TitleList.StopWordsCount, 1);
    // The position counts the repeated "купить" as well, so "телевизор" is third in the title
    // though second in the list.
    EXPECT_EQ(up(a.TitleList, 1)->Index, 3);
    // Inputs are looked up in the body with case respected: "Купить" does not match, only the
    // later "купить" does.
    EXPECT_EQ(up(a.TitleList, 0)->Inputs, 1);
    // Sums the body inputs of the title words, 1 for "купить" and 3 for "телевизор", over the 8
    // body words: 50 percent.
    EXPECT_DOUBLE_EQ(double(a.TitleDensity), (1 + 3) * 100.0 / 8);
    EXPECT_DOUBLE_EQ(double(a.TitleRelevance), 100.0);

    EXPECT_EQ(words(a.KeywordsList), QStringList({"окна", "телевизор"})); // "5 окон" skipped, stops at ",,"
    EXPECT_EQ(a.CleanKeywords, "окна, телевизор");
    EXPECT_EQ(up(a.KeywordsList, 0)->Inputs, 2);
    EXPECT_EQ(a.H1Text, "Телевизор");
    EXPECT_GE(a.AnalizTime, 0);

    // A second run on the same object must not carry over the earlier title, and a page without a
    // title gives zeros.
    a.SetData("<body>ничего</body>");
    ASSERT_TRUE(a.ProcessAnaliz());
    EXPECT_EQ(a.TitleList.GetCount(), 0);
    EXPECT_EQ(a.TitleRelevance, 0);
    EXPECT_EQ(a.TitleDensity, 0);
}

TEST(ContentAnalizProcess, KeywordDelimiterAndOverlappingInputs)
{
    DataRoot root;
    TVariableListClass &vars = TVariableListClass::Global();
    // The delimiter lives in a global variable list, so it has to be set before the run and
    // returned to the comma for other tests.
    vars.ModifyVar(0, "keywordsdelim", ";", "");
    TContentAnalizClass a;
    a.SetData("<meta name='keywords' content='окна окна;двери'><body>окна окна окна</body>");
    ASSERT_TRUE(a.ProcessAnaliz());
    vars.ModifyVar(0, "keywordsdelim", ",", "");
    EXPECT_EQ(a.CleanKeywords, "окна окна;двери");
    // The phrase "окна окна" is found at words 1-2 and again at 2-3 of the three in the body.
    EXPECT_EQ(up(a.KeywordsList, 0)->Inputs, 2); // neighbours sharing a blank both count
    EXPECT_EQ(a.KeywordsList.FoundCount, 1);
    // One of the two keywords, "окна окна", occurs in the body and "двери" does not: 1 of 2 is 50
    // percent.
    EXPECT_DOUBLE_EQ(double(a.KeywordsRelevance), 50.0);
}

TEST(ContentAnalizProcess, StopBeforeAndLongPageWithoutBodyEnd)
{
    DataRoot root;
    TContentAnalizClass a;
    QString page = "<body><p>";
    while (page.size() < 1024 * 1024)
        page += "слово <b>text</b> ";
    a.SetData(page);
    ASSERT_TRUE(a.ProcessAnaliz());
    // Without a closing tag there is no body, however long the page, yet the run succeeds with
    // empty results. Extraction from the whole page does not depend on that tag and still returns
    // text.
    EXPECT_TRUE(a.BodyText.isEmpty());
    EXPECT_EQ(a.BodyList.GetCount(), 0);
    EXPECT_FALSE(a.GetOnlyTextData(page, false, true).isEmpty());
}
