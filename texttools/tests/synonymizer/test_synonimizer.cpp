/*
 * Runs the synonymizer over small SQLite bases and checks the text it returns, its counters and
 * score, its status events and its errors. A DataRoot with its base has to exist before an Engine
 * is built, because the Engine's constructor initialises the project at once and expects state 2.
 * Runs append to the engine's list of replacements, which also serves later runs as a cache, so
 * tests clear it when a word must be looked up again. FakeMorphy stands in for the dictionaries,
 * and callbacks let tests abort or break a run at a chosen word.
 */
#include "SynFixture.h"

#include "texttools/synonymizer/SynAltMenu.h"

#include "foundation/helpers/SqlText.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/text/FuzzyMatch.h"

#include <QCryptographicHash>
#include <atomic>
#include <thread>

using namespace synfix;

namespace {

// A stand-in morphology: fixed base forms and agreed forms; "BOOM" raises.
class FakeMorphy : public qx::SynMorphology {
public:
    // Keys are upper-case words. A word that is not here gets an empty list, which means no base
    // forms.
    QHash<QString, QStringList> bases;
    QHash<QString, QStringList> transforms; // "WORD|PATTERN" -> forms
    TValList options;
    TValList *GetBaseForm(const QString &word) override
    {
        if (word == "БУМ")
            throw std::runtime_error("dictionary broken");
        return list(bases.value(word));
    }
    TValList *TransformWordByPatternWord(const QString &word, const QString &pattern, bool) override
    {
        if (pattern == "БАХ")
            throw std::runtime_error("no forms");
        return list(transforms.value(word + "|" + pattern));
    }
    // Hands out the member itself, not a new list as the two lookups do. Tests read the engine's
    // flags through it, and it must not be deleted.
    TValList *Options() override { return &options; }

private:
    static TValList *list(const QStringList &items)
    {
        auto *l = new TValList;
        for (const QString &s : items)
            l->GetZVal(QString())->SetData(s);
        return l;
    }
};

// The list is declared before the engine that holds its address, so it is built first and
// destroyed last. The morphology factory captures this, so an Engine must stay where it was built.
struct Engine {
    qx::synonymizer::ReplacedWordList replaced;
    TSynonimizer syn{&replaced};
    // Borrowed: the engine owns the morphology, and this stays null when none was asked for.
    FakeMorphy *morphy = nullptr;

    explicit Engine(bool withMorphy = false, const QList<QPair<QString, QString>> &opts = {})
    {
        syn.SetMorphologyFactory({}); // no morphology unless asked
        if (withMorphy)
            syn.SetMorphologyFactory([this](TValList *options, const QString &, const QString &) {
                // The factory owns the options it is given, and the fake has no use for them.
                delete options;
                auto m = std::make_unique<FakeMorphy>();
                // Taken before the move below, which leaves m empty.
                morphy = m.get();
                return std::unique_ptr<qx::SynMorphology>(std::move(m));
            });
        // A fixed seed makes the random choice repeat from one test run to the next.
        syn.SetRandomSeed(7);
        syn.InitializeProject();
        EXPECT_EQ(syn.InitState(), 2) << syn.InitError().toStdString();
        options(opts);
    }
    void options(const QList<QPair<QString, QString>> &opts)
    {
        // The first synonym is the default choice. A test's own entry for the same key comes later
        // in the list and wins. Each call starts from a new set, so options from an earlier call
        // fall back to their defaults.
        QList<QPair<QString, QString>> all{{"Synonimizer/syngettype", "0"}};
        all += opts;
        syn.SetAllOptions(settings(all));
    }
    QString run(const QString &text) { return syn.SinonimizeText(text); }
    QStringList inserted() const
    {
        QStringList out;
        for (const qx::synonymizer::ReplacedWord &entry : replaced)
            out << entry.corrected;
        return out;
    }
};

QString baseRows()
{
    // The rows cover special cases: ела is known but has no synonyms, don't is stored with its
    // apostrophe encoded, елка is spelled with Е for the words with Ё, and ум is shorter than the
    // default minimum length.
    return DataRoot::row("кошка", {"кот", "котяра"}) + DataRoot::row("ела", {}, 0) +
           DataRoot::row("быстрый", {"скорый"}) + DataRoot::row("дом", {"изба"}) +
           DataRoot::row("google", {"yandex"}) + DataRoot::row("из-за", {"вследствие"}) +
           DataRoot::row("don#68t", {"do not"}) + DataRoot::row("елка", {"ель"}) + DataRoot::row("123", {"сто"}) +
           DataRoot::row("ум", {"разум"}) + DataRoot::row("утро", {"рассвет"});
}

QByteArray md5(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

} // namespace

TEST(SynonimizerRun, ReplacesKeepingCaseAndScoresUniqueness)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    const QByteArray before = md5(root.base());
    Engine e;
    EXPECT_EQ(e.run("Кошка ела."), "Кот ела.");
    EXPECT_EQ(e.syn.ProcessedWords, 2);
    EXPECT_EQ(e.syn.ReplacedWords, 1);
    // Ten characters with the space and the full stop; кошка to кот takes away two, which leaves
    // eight.
    EXPECT_EQ(e.syn.TextLength, 10);
    EXPECT_EQ(e.syn.ResultLength, 8);
    ASSERT_EQ(e.replaced.size(), 1u);
    const qx::synonymizer::ReplacedWord &entry = e.replaced[0];
    // The key is the inserted word in upper case, while word, upper and length describe the
    // original.
    EXPECT_EQ(entry.key, "КОТ");
    EXPECT_EQ(entry.word, "Кошка");
    EXPECT_EQ(entry.upper, "КОШКА");
    EXPECT_EQ(entry.length, 5);
    EXPECT_EQ(entry.corrected, "Кот");
    EXPECT_EQ(qx::synonymizer::EntrySynonyms(&e.replaced, 0), QStringList({"кот", "котяра"}));

    // Each scored word weighs 100. The unchanged ела counts as a full match of 100 and кошка as
    // its similarity to кот. A similarity of 50, for example, would give 150 of 200, so 75, and a
    // uniqueness of 25.
    const int shared = IndistinctMatching(4, "Кот", "КОШКА");
    EXPECT_EQ(e.syn.Uniqueness, 100 - TSynonimizer::GetPosX(200, 100 + shared));

    // A word in capitals gets a synonym with only its first letter raised, just like a capitalised
    // one.
    EXPECT_EQ(e.run("КОШКА и кошка; ДОМ"), "Кот и кот; Изба");
    EXPECT_EQ(e.syn.ProcessedWords, 3); // "и" is below the minimum length
    e.replaced.clear();
    EXPECT_EQ(e.run("дом ум утро"), "изба ум рассвет"); // "ум" is below the minimum length
    // Two words are scored, 200 in all. дом and изба share no letter and add 0, so only the match
    // of рассвет with утро counts.
    EXPECT_EQ(e.syn.Uniqueness, 100 - TSynonimizer::GetPosX(200, IndistinctMatching(4, "рассвет", "УТРО")));
    EXPECT_EQ(e.run("дом"), "изба");
    EXPECT_EQ(e.syn.Uniqueness, 100); // no shared letter
    // Both words stay, so the match is 200 of 200 and nothing is unique.
    EXPECT_EQ(e.run("ела ела"), "ела ела");
    EXPECT_EQ(e.syn.Uniqueness, 0);
    EXPECT_EQ(e.run("  \r\n "), "  \r\n ");
    EXPECT_EQ(e.syn.ProcessedWords, 0);
    EXPECT_EQ(e.syn.Uniqueness, 0);
    // Quotes, brackets and SQL words in the text come back unchanged and do not reach the base as
    // commands; only кошка is replaced.
    EXPECT_EQ(e.run("x'); DROP TABLE wlist; -- \"кошка\""), "x'); DROP TABLE wlist; -- \"кот\"");
    EXPECT_EQ(md5(root.base()), before); // a run never writes the base
}

TEST(SynonimizerRun, WordScanTable)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    // The cases show that noruschars lets Latin words and numbers be replaced in a Russian run,
    // that syngettype 1 takes the last synonym and 3 takes none, and that replaceinstep 2 replaces
    // the second and fourth of four words.
    struct Case {
        const char *text, *out;
        QList<QPair<QString, QString>> opts;
        int english = 0;
    } cases[] = {
        {"Google дом", "Google изба", {}},
        {"Google дом", "Yandex изба", {{"Synonimizer/noruschars", "1"}}},
        {"Google", "Yandex", {}, 1},
        {"из-за don't a_b", "вследствие do not a_b", {{"Synonimizer/noruschars", "1"}}},
        // Ё is a letter of the word, read as Е where the base spells it so.
        {"ёлка", "ель", {}},
        {"Ёлка", "Ель", {}},
        {"123 ум", "сто ум", {{"Synonimizer/noruschars", "1"}}},
        {"ум", "разум", {{"Synonimizer/minwordlen", "0"}}},
        {"ум", "разум", {{"Synonimizer/minwordlen", "x"}, {"Synonimizer/minwordlen", "2"}}},
        {"кошка", "котяра", {{"Synonimizer/syngettype", "1"}}},
        {"кошка", "кошка", {{"Synonimizer/syngettype", "3"}}},
        {"дом дом дом дом", "дом изба дом изба", {{"Synonimizer/replaceinstep", "2"}}},
        {"дом дом дом", "дом дом изба", {{"Synonimizer/replaceinstep", "3"}}},
        {"быстрый дом", "skoryy izba", {{"Synonimizer/repltranslit", "1"}}},
        {"быстрый дом кошка", "скорый izba кот", {{"Synonimizer/repltranslit", "2"}}},
    };
    for (const Case &c : cases) {
        // A new engine for each case, so that no cached synonyms or step count carry over from the
        // one before; the base is shared.
        Engine e;
        e.syn.SetLanguage(c.english);
        e.options(c.opts);
        EXPECT_EQ(e.run(QString::fromUtf8(c.text)), QString::fromUtf8(c.out)) << c.text;
    }
    Engine e;
    e.options({{"Synonimizer/replaceinstep", "2"}});
    e.run("дом дом дом дом");
    EXPECT_EQ(e.syn.ProcessedWords, 4);
    // Each scored word adds 100. Two of the four were replaced, which makes 200, though all four
    // count as processed.
    EXPECT_EQ(e.syn.WeightSum, 200); // skipped words add nothing to the score
}

TEST(SynonimizerRun, CacheOfEarlierReplacementsAndRandomChoice)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    Engine e;
    e.run("кошка");
    // The base loses its row; the list kept from the earlier run still serves the word.
    ASSERT_EQ(sh("sqlite3 " + q(root.base()) + " 'DELETE FROM wlist'"), 0);
    // кошка is served from the list, while дом was not replaced before and finds no row, so it
    // stays.
    EXPECT_EQ(e.run("Кошка дом"), "Кот дом");
    ASSERT_EQ(e.replaced.size(), 2u);
    EXPECT_EQ(e.replaced[1].key, "КОТ");
    EXPECT_EQ(e.replaced[1].word, "Кошка");
    e.options({{"Synonimizer/syngettype", "2"}});
    QSet<QString> seen;
    // Forty draws are there to show both synonyms; a set ignores their order and repeats.
    for (int i = 0; i < 40; ++i)
        seen.insert(e.run("кошка"));
    EXPECT_EQ(seen, QSet<QString>({"кот", "котяра"}));
    // Every later replacement shares the first one's stored synonym text, which outlives that entry.
    for (const qx::synonymizer::ReplacedWord &entry : e.replaced)
        if (entry.upper == "КОШКА")
            EXPECT_EQ(entry.data.constData(), e.replaced[0].data.constData());
    e.replaced.erase(e.replaced.begin());
    EXPECT_EQ(qx::synonymizer::EntrySynonyms(&e.replaced, int32_t(e.replaced.size()) - 1),
              QStringList({"кот", "котяра"}));
}

TEST(SynonimizerRun, BlackListAndStopWords)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    root.writeFile("projects/synlib/blacklist.inc", "(=d:(ДОМ=1))");
    root.writeFile("projects/content_analiz/stopwords.txt", "Утро, ум\n");
    Engine e;
    // By default the black list holds and the stop words do not: дом stays and утро is replaced.
    EXPECT_EQ(e.run("дом утро"), "дом рассвет");
    // In both option names it is the listed words that are ignored. Turning the first off frees
    // дом, and turning the second on keeps утро.
    e.options({{"Synonimizer/ignoreblacklist", "0"}, {"Synonimizer/ignorestopwords", "1"}});
    QStringList statuses;
    e.syn.OnStatus = [&](const QString &t, int) { statuses << t; };
    EXPECT_EQ(e.run("дом утро"), "изба утро");
    // A stop word is passed over before it is counted.
    EXPECT_EQ(e.syn.ProcessedWords, 1);
    EXPECT_EQ(statuses.count("Загрузка списка стоп-слов.."), 1);
    EXPECT_TRUE(statuses.contains("Анализ слова [дом]"));
}

TEST(SynonimizerRun, ScanStatusIsBuiltWhenAsked)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    root.writeFile("projects/content_analiz/stopwords.txt", "Утро\n");
    // With stop words on, a run has a loading step ahead of its words.
    Engine e(false, {{"Synonimizer/ignorestopwords", "1"}});
    EXPECT_EQ(e.syn.ScanStatus(), "");
    // Asked at any step of a run, the status and percentage are those the step's event carries.
    const QString longWord = QString("ж").repeated(25);
    QStringList statuses;
    e.syn.OnStatus = [&](const QString &text, int percent) {
        statuses << text;
        EXPECT_EQ(e.syn.ScanStatus(), text);
        EXPECT_EQ(e.syn.ScanPercent(), percent) << text.toStdString();
    };
    // The 25-letter word is not in the base and stays, but it still gets a status of its own.
    EXPECT_EQ(e.run("Кошка утро " + longWord + " дом"), "Кот утро " + longWord + " изба");
    // The stop word утро has no step. A long word is cut to its first 20 letters and two dots.
    EXPECT_EQ(statuses, QStringList({"Загрузка списка стоп-слов..", "Анализ слова [Кошка]",
                                     "Анализ слова [" + longWord.left(20) + "..]", "Анализ слова [дом]"}));
    // Nobody watching: the run records the same for a later look.
    e.syn.OnStatus = nullptr;
    // Twenty-one letters is the shortest length that is cut.
    e.run("дом " + longWord.left(21));
    EXPECT_EQ(e.syn.ScanStatus(), "Анализ слова [" + longWord.left(20) + "..]");
    EXPECT_GE(e.syn.ScanPercent(), 100);
    e.syn.ClearScanStatus();
    EXPECT_EQ(e.syn.ScanStatus(), "");
    EXPECT_EQ(e.syn.ScanPosition(), 0);
    // An abort as the run begins ends it before its first word.
    e.syn.OnScanStarted = [&] { e.syn.AbortSinonimizeText(); };
    // The callback runs before any word is read, so the text comes back as it was.
    EXPECT_EQ(e.run("дом кошка"), "дом кошка");
    EXPECT_EQ(e.syn.ProcessedWords, 0);
}

TEST(SynonimizerRun, MorphologyFormsAndBaseForms)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    Engine e(true);
    // Stops here if the factory was not called, since the lines below use the pointer.
    ASSERT_TRUE(e.morphy);
    // The key joins the chosen synonym and the word of the text, both in upper case, as the engine
    // passes them.
    e.morphy->transforms["КОТ|КОШКИ"] = {"КОТЫ", "КОТОВ"};
    e.morphy->bases["КОШКИ"] = {"КОШКИ", "", "КОШКА", "КОШКА"};
    e.morphy->bases["ДОМАМИ"] = {"ДОМ"};
    // Кошки has no row, so its base form КОШКА is looked up and gives кот. The fake then agrees
    // that with КОШКИ, and the first form, КОТЫ, is written with the original's capital.
    EXPECT_EQ(e.run("Кошки"), "Коты");
    EXPECT_EQ(e.run("домами"), "изба"); // no agreed form: the base's own form
    EXPECT_EQ(e.run("бах кошка"), "бах кот");
    e.replaced.clear(); // no cached lists from here on
    e.options({{"Synonimizer/maxformsnormcount", "0"}, {"Synonimizer/usenormform", "0"}});
    // With base forms switched off only the word itself is looked up, and домами has no row.
    EXPECT_EQ(e.run("домами"), "домами");
    e.options({{"SynonimizerphpMorphyLib/IGNORE_PREDICT", "1"}, {"SynonimizerphpMorphyLib/CASH", "0"}});
    EXPECT_TRUE(e.morphy->options.GetVal("IGNORE_PREDICT")->AsBoolean());
    EXPECT_FALSE(e.morphy->options.GetVal("USE_PREDICT_BY_SUFFIX")->AsBoolean());
    EXPECT_FALSE(e.morphy->options.GetVal("USE_CASH_FORMS_COLLECTORS")->AsBoolean());
    // When both are set, ONLY_PREDICT wins: the ignore flag is dropped and prediction stays on.
    e.options({{"SynonimizerphpMorphyLib/ONLY_PREDICT", "1"}, {"SynonimizerphpMorphyLib/IGNORE_PREDICT", "1"}});
    EXPECT_FALSE(e.morphy->options.GetVal("IGNORE_PREDICT")->AsBoolean());
    EXPECT_TRUE(e.morphy->options.GetVal("USE_PREDICT_BY_DB")->AsBoolean());
    e.options({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}});
    // Without the morphology no base form leads from Кошки to the row of кошка.
    EXPECT_EQ(e.run("Кошки"), "Кошки");
    e.options({{"Synonimizer/maxformsnormcount", "1"}});
    EXPECT_EQ(e.run("Кошки"), "Коты"); // "КОШКИ" itself and "" are not counted
    // The list kept from the last run would otherwise answer for Кошки and hide the limit.
    e.replaced.clear();
    // МЫШЬ uses up the single form allowed and has no row, so КОШКА is not reached until the limit
    // is 2.
    e.morphy->bases["КОШКИ"] = {"КОШКИ", "", "МЫШЬ", "КОШКА"};
    EXPECT_EQ(e.run("Кошки"), "Кошки");
    e.options({{"Synonimizer/maxformsnormcount", "2"}});
    EXPECT_EQ(e.run("Кошки"), "Коты");

    // Back to the defaults, so that the morphology is asked and its exception comes through
    // wrapped in the engine's own message.
    e.options({});
    try {
        e.run("дом бум");
        FAIL();
    } catch (const std::runtime_error &err) {
        EXPECT_EQ(QString::fromUtf8(err.what()), "Ошибка морфологического анализа!\r\n[dictionary broken]");
    }
}

TEST(SynonimizerRun, BaseErrorsAreWrappedAndKeepTheScoreSoFar)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    Engine e;
    qx::synonymizer::ReplacedWordList other;
    TSynonimizer idle(&other);
    idle.SetMorphologyFactory({});
    EXPECT_THROW(idle.SinonimizeText("дом"), std::runtime_error); // not initialised
    EXPECT_EQ(e.run("дом"), "изба");
    // Without the kept list, дом has to be looked up and replaced afresh.
    e.replaced.clear();
    // The table goes at the first replacement, so дом succeeds and the next lookup, of кошка,
    // fails in the middle of the run.
    e.syn.OnAddHigl = [&](const QString &, const QString &) {
        sh("sqlite3 " + q(root.base()) + " 'DROP TABLE wlist'");
    };
    try {
        e.run("дом кошка утро");
        FAIL();
    } catch (const std::runtime_error &err) {
        EXPECT_TRUE(QString::fromUtf8(err.what()).startsWith("Ошибка доступа базы данных!\r\n[")) << err.what();
    }
    // кошка was counted before its lookup failed, so two are processed and one replaced. Only дом
    // is scored, and it shares no letter with изба, hence 100.
    EXPECT_EQ(e.syn.ProcessedWords, 2);
    EXPECT_EQ(e.syn.ReplacedWords, 1);
    EXPECT_EQ(e.syn.Uniqueness, 100);
    // The failed run must leave neither the running flag nor a transaction behind, or the engine
    // could not be used again.
    EXPECT_FALSE(e.syn.Running());
    EXPECT_FALSE(e.syn.Connection().InTransaction());
}

TEST(SynonimizerRun, StopMidRunKeepsReplacementsAndSummary)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", baseRows());
    Engine e;
    e.syn.OnAddHigl = [&](const QString &, const QString &) {
        // The callback comes before the counter rises: it reads 0 at the first replacement and 1
        // at the second, which is where the abort lands.
        if (e.syn.ReplacedWords == 1)
            e.syn.AbortSinonimizeText();
    };
    EXPECT_EQ(e.run("дом дом дом"), "изба дом дом");
    EXPECT_EQ(e.syn.ReplacedWords, 2); // the replacement under way is counted, its word stays
    EXPECT_FALSE(e.syn.Running());
    // Left in place, the callback would stop the next run at its second replacement too.
    e.syn.OnAddHigl = nullptr;
    e.syn.CurrentBaseTitle = "General";
    // A thousand times six characters makes 6,000, and "кот " with its space makes 4,000.
    e.run(QString("кошка ").repeated(1000));
    const QString html = e.syn.GetOperationStringStatus();
    EXPECT_TRUE(html.contains("Символов: оригинал: <B>6,000</B>, результат: <B>4,000</B>        [Текущая база: "
                              "<B><A href=\"base:ru_sdb.db\">General</A></B>"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("Всего обработано слов: <B>1,000</B>, заменено: <A href=\"replasedwords\"><B>1,000</B>"));
    EXPECT_TRUE(html.contains("<B>" + QString::number(e.syn.Uniqueness) + "%</B>"));
    EXPECT_TRUE(html.contains("<BR>" + QString(40, '_') + "<BR>"));
}

TEST(SynonimizerRun, GetPosXRoundsHalvesToEven)
{
    // Halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. A
    // total of zero or less counts as 1, so 2 of -5 gives 200. The largest values must not
    // overflow when scaled to a percentage.
    struct { int64_t total, part; int32_t out; } cases[] = {
        {8, 1, 12}, {8, 3, 38}, {200, 1, 0}, {200, 3, 2}, {0, 1, 100}, {-5, 2, 200}, {3, 1, 33}, {3, 2, 67},
        {INT64_MAX, INT64_MAX, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSynonimizer::GetPosX(c.total, c.part), c.out) << c.total << " " << c.part;
}

TEST(SynonimizerInit, StatesMessagesAndNoFileCreated)
{
    DataRoot root;
    qx::synonymizer::ReplacedWordList replaced;
    {
        TSynonimizer syn(&replaced);
        syn.SetMorphologyFactory({});
        QList<int> steps;
        syn.OnStatus = [&](const QString &, int step) { steps << step; };
        syn.InitializeProject();
        EXPECT_EQ(syn.InitState(), 0);
        EXPECT_TRUE(syn.InitError().contains("ru_sdb.db"));
        // Initialising must not create the base it looks for; SQLite can do that when it opens a
        // missing file.
        EXPECT_FALSE(QFile::exists(root.base()));
        EXPECT_TRUE(syn.GetAfterInitializeStatusString().contains("href=\"initself\""));
        // A failed start ends after step 2; the successful one below goes on to step 4.
        EXPECT_EQ(steps, QList<int>({0, 1, 2}));
    }
    // SQLite accepts an empty file as a database without tables, so it is the missing table that
    // has to be noticed.
    QFile(root.base()).open(QIODevice::WriteOnly); // an empty file: no wlist
    {
        TSynonimizer syn(&replaced);
        syn.SetMorphologyFactory({});
        syn.InitializeProject();
        EXPECT_EQ(syn.InitState(), 0);
    }
    {
        TSynonimizer syn(&replaced); // the dictionaries' engine over a missing folder
        syn.InitializeProject();
        EXPECT_EQ(syn.InitState(), 0);
        EXPECT_FALSE(syn.InitError().isEmpty());
    }
    QFile::remove(root.base());
    // A table without rows is enough for state 2.
    root.makeBase("ru_sdb.db", "");
    {
        TSynonimizer syn(&replaced);
        syn.SetMorphologyFactory({});
        QList<int> steps;
        syn.OnStatus = [&](const QString &, int step) { steps << step; };
        syn.InitializeProject();
        EXPECT_EQ(syn.InitState(), 2);
        EXPECT_EQ(steps, QList<int>({0, 1, 2, 4}));
        EXPECT_TRUE(syn.GetAfterInitializeStatusString().startsWith(
            "Текущая база: <B><A href=\"base:ru_sdb.db\">Общая</A></B>"));
    }
    // Abort while the dictionaries load; the keep-in-memory option reaches the morphology only with it on.
    for (bool useMorphy : {true, false}) {
        // Declared before the engine, which is given its address, so that it outlives it.
        const qx::TSettingsSnapshot s = settings({{"SynonimizerphpMorphyLib/memory", "1"},
                                                  {"SynonimizerphpMorphyLib/usephpmorphy", useMorphy ? "1" : "0"}});
        TSynonimizer syn(&replaced, &s);
        bool gotOptions = false;
        syn.SetMorphologyFactory([&](TValList *options, const QString &lang, const QString &) {
            EXPECT_EQ(lang, "rus");
            // Read before the options are deleted, which the factory has to do.
            gotOptions = options && options->GetVal("STORAGE_DICTS") &&
                         options->GetVal("STORAGE_DICTS")->AsInteger() == 1;
            delete options;
            // Aborts from inside the loading step, on the same thread, before the morphology is
            // handed over.
            syn.AbortInitialize();
            return std::unique_ptr<qx::SynMorphology>(new FakeMorphy);
        });
        syn.InitializeProject();
        EXPECT_EQ(gotOptions, useMorphy);
        // The base is usable here, so state 0 in both rounds comes from the abort in the factory,
        // which is thus called even with the option off.
        EXPECT_EQ(syn.InitState(), 0);
        EXPECT_TRUE(syn.GetAfterInitializeStatusString().contains("initself"));
        syn.AbortInitialize(); // not initialising: nothing
        EXPECT_EQ(syn.InitState(), 0);
    }
}

TEST(SynonimizerThreads, AbortFromAnotherThreadMidRun)
{
    DataRoot root;
    root.makeBaseInProcess("ru_sdb.db", {{"кошка", {"кот"}}, {"дом", {"изба"}}});
    Engine e;
    e.replaced.clear();
    // Raised on the worker thread and read on this one, so it has to be atomic.
    std::atomic<int> replacements{0};
    e.syn.OnAddHigl = [&](const QString &, const QString &) { replacements.fetch_add(1); };
    // 40,000 words, enough for the run to be still going when the abort comes.
    const QString text = QString("дом кошка ").repeated(20000);
    QString result;
    std::thread worker([&] { result = e.syn.SinonimizeText(text); });
    // Wait until the run has replaced something, then stop it.
    const bool replaced = qx::test::WaitFor([&] { return replacements.load() >= 10; });
    e.syn.AbortSinonimizeText();
    // The result and the engine's plain counters may be read only once the worker has finished.
    worker.join();
    ASSERT_TRUE(replaced);
    ASSERT_GE(replacements.load(), 10);
    // Fewer than all the words shows that the run stopped midway and did not just finish first.
    EXPECT_LT(e.syn.ProcessedWords, 40000);
    // At least ten replacements were seen before the abort, so the first four words are certain to
    // be replaced.
    EXPECT_TRUE(result.startsWith("изба кот изба кот"));
    EXPECT_FALSE(e.syn.Running());
}
