// The finder chain: the dictionary, prediction by suffix, prediction by endings, and the options that
// choose among them.
#include "MorphyTestSupport.h"

#include "texttools/morphy/TMorphy_FSA.h"
#include "texttools/morphy/TMorphy_Morphier_Common.h"

using namespace morphytest;

namespace {

class MorphyLookup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fixture = new Fixture(WriteFixture(HandTable())); }
    static void TearDownTestSuite() { delete s_fixture; }
    static std::unique_ptr<TMorphy> Engine(std::initializer_list<std::pair<const char *, int>> options = {})
    {
        return Open(s_fixture->Path(), QStringLiteral("rus"), false, options);
    }
    static Fixture *s_fixture;
};
Fixture *MorphyLookup::s_fixture = nullptr;

// Endings of six letters and more, longest first; the dictionary knows КОШКАМ, КОШКАМИ and КОШКИ.
TEST_F(MorphyLookup, PredictionBySuffix)
{
    auto morphy = Engine({{"USE_PREDICT_BY_DB", 0}});
    const struct {
        const char *word;
        const char *expected;
    } cases[] = {
        {"ЯКОШКИ", ""},                  // six letters: no try
        {"ЯКОШКАМ", "ЯКОШКА"},           // seven: only its last six
        {"ЯЯКОШКИ", ""},                 // the five-letter ending is never tried
        {"МЕГАКОШКАМ", "МЕГАКОШКА"},     // ten: 9, 8, 7 and 6 letters
        {"ХХХКОШКАМИ", "ХХХКОШКА"},      // stops at the first known (КОШКАМИ, seven)
    };
    for (const auto &c : cases)
        EXPECT_EQ(Joined(morphy->GetBaseForm(QString::fromUtf8(c.word))), QString::fromUtf8(c.expected)) << c.word;
}

TEST_F(MorphyLookup, PredictionByEndings)
{
    auto morphy = Engine({{"USE_PREDICT_BY_SUFFIX", 0}});
    EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("ЯКОШКИ"))), QStringLiteral("ЯКОШКА"));
    // Records come back with cplen and plen 0 and keep only models whose affixes fit the word.
    std::unique_ptr<TValList> records(morphy->GetAnnotRecords(QStringLiteral("ЯЯЯПОЛУЧШЕГО"), true));
    ASSERT_EQ(records->GetCount(), 1);
    EXPECT_EQ(records->GetVal(0)->AsList()->GetVal(QStringLiteral("cplen"))->AsInteger(), 0);
    EXPECT_EQ(records->GetVal(0)->AsList()->GetVal(QStringLiteral("plen"))->AsInteger(), 0);
    // A reversed ending matching fewer than two letters: not found. "ЫЖ" is no ending, "ЫТ" is.
    EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("ЖЖЖЖЖЖЫ"))), QString());
    EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("ЩЩЩЩЩЩЩ"))), QString());
    EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("ЖЖЖЖЖТЫ"))), QStringLiteral("ЖЖЖЖЖТ"));
}

TEST_F(MorphyLookup, Options)
{
    const struct {
        std::initializer_list<std::pair<const char *, int>> options;
        const char *word;
        const char *expected;
    } cases[] = {
        {{{"IGNORE_PREDICT", 1}}, "МЕГАКОШКАМ", ""},
        {{{"IGNORE_PREDICT", 1}}, "КОШКАМ", "КОШКА"},
        {{{"USE_PREDICT_BY_SUFFIX", 0}}, "МЕГАКОШКАМ", "МЕГАКОШКА"},
        {{{"USE_PREDICT_BY_SUFFIX", 0}, {"USE_PREDICT_BY_DB", 0}}, "МЕГАКОШКАМ", ""},
        {{{"ONLY_PREDICT", 1}}, "КОШКАМ", "КОШКА"},
        {{{"ONLY_PREDICT", 1}, {"USE_PREDICT_BY_DB", 0}}, "КОШКАМ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Joined(Engine(c.options)->GetBaseForm(QString::fromUtf8(c.word))), QString::fromUtf8(c.expected))
            << c.word;
    // With ONLY_PREDICT a dictionary word is answered by prediction alone: its common prefix is lost.
    auto dictionary = Engine();
    auto predicted = Engine({{"ONLY_PREDICT", 1}});
    std::unique_ptr<TValList> a(dictionary->GetAnnotRecords(QStringLiteral("ПОЛУЧШЕГО"), false));
    std::unique_ptr<TValList> b(predicted->GetAnnotRecords(QStringLiteral("ПОЛУЧШЕГО"), false));
    EXPECT_EQ(a->GetVal(0)->AsList()->GetVal(QStringLiteral("cplen"))->AsInteger(), 2);
    EXPECT_EQ(b->GetVal(0)->AsList()->GetVal(QStringLiteral("cplen"))->AsInteger(), 0);
    // The defaults are added to the engine's options.
    EXPECT_EQ(dictionary->Options()->GetVal(QStringLiteral("USE_PREDICT_BY_DB"))->AsInteger(), 1);
    EXPECT_EQ(predicted->Options()->GetVal(QStringLiteral("USE_PREDICT_BY_SUFFIX"))->AsInteger(), 1);
}

// Forty nouns in -А with datives in -АМ: below the ending "АМ" lie far more than 33 annotations.
TEST(MorphyPrediction, CollectionStopsAfter33Annotations)
{
    QString table;
    const QString letters = QStringLiteral("БВГДЖЗКЛМНПРСТФХЦЧШЩ");
    for (int i = 0; i < 40; ++i) {
        const QString stem = QStringLiteral("О") + letters[i % 20] + letters[(i / 20) + 3] + QStringLiteral("О");
        const QString pos = i % 2 ? QStringLiteral("С") : QStringLiteral("Х");
        table += stem + u'\t' + stem + QStringLiteral("А\t") + pos + QStringLiteral("\tим,ед\n");
        table += stem + u'\t' + stem + QStringLiteral("АМ\t") + pos + QStringLiteral("\tдт,мн\n");
    }
    const Fixture f = WriteFixture(table);
    auto morphy = Open(f.Path(), QStringLiteral("rus"), true, {{"USE_PREDICT_BY_SUFFIX", 0}});
    // Matches "МА" of the reversed word and collects below it; one record per part of speech.
    EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("ЭЭЭЭЭЮАМ"))), QStringLiteral("ЭЭЭЭЭЮА"));
    EXPECT_EQ(morphy->Morphier()->PredictFinder()->Collector().Taken(), 33);
    EXPECT_EQ(morphy->Morphier()->PredictFinder()->Collector().Records().size(), 2);
}

// The one-word memory: asking the same word again reads nothing, asking another one does.
TEST(MorphyMemory, RepeatedWordReadsNoFile)
{
    const Fixture f = WriteFixture(HandTable());
    for (bool memory : {false, true}) {
        auto morphy = Open(f.Path(), QStringLiteral("rus"), memory);
        const TMorphy_File *aut = morphy->CommonFsa()->File();
        EXPECT_EQ(Joined(morphy->GetAllForms(QStringLiteral("КОТУ"))).count(u'|'), 9);
        const int64_t reads = aut->Reads();
        EXPECT_EQ(Joined(morphy->GetAllForms(QStringLiteral("КОТУ"))).count(u'|'), 9);
        EXPECT_EQ(aut->Reads(), reads);
        EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("КОТЫ"))), QStringLiteral("КОТ"));
        EXPECT_GT(aut->Reads(), reads);
    }
}

} // namespace

namespace {

// The whole reversed word walked to a state without an annotation: prediction collects below that
// state. Here the prediction automaton holds only the ending "ТАМ" (reversed "МАТ") with КОТАМ's
// records, and the word is "АМ".
TEST(MorphyPrediction, CompleteWalkWithoutAnnotationCollectsBelow)
{
    for (bool tree : {false, true}) {
        qx::MorphyFixtureOptions o;
        o.tree = tree;
        const Fixture f = WriteFixture(HandTable(), o);
        QByteArray kotam;
        {
            auto morphy = Open(f.Path(), QStringLiteral("rus"), true);
            QByteArray word;
            ASSERT_TRUE(morphy->EncodeWord(QStringLiteral("КОТАМ"), word));
            ASSERT_TRUE(morphy->CommonFsa()->FindAnnot(word, kotam));
        }
        QMap<QByteArray, QByteArray> keys;
        keys.insert(QByteArray("\xCC\xC0\xD2"), kotam);
        QFile predict(f.File("predict_aut"));
        ASSERT_TRUE(predict.open(QIODevice::WriteOnly | QIODevice::Truncate));
        predict.write(qx::BuildMorphyAutomaton(keys, tree));
        predict.close();
        auto morphy = Open(f.Path(), QStringLiteral("rus"), false, {{"USE_PREDICT_BY_SUFFIX", 0}});
        EXPECT_EQ(Joined(morphy->GetAllForms(QStringLiteral("ЖАМ"))).count(u'|'), 9); // "МА" matched, then collect
        std::unique_ptr<TValList> records(morphy->GetAnnotRecords(QStringLiteral("АМ"), true));
        EXPECT_EQ(records->GetCount(), 1) << (tree ? "tree" : "sparse");
    }
}

} // namespace
