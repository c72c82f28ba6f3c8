// The four word operations over the hand-made dictionary, in both automaton encodings and both storage
// modes, which must answer alike.
#include "MorphyTestSupport.h"

#include "texttools/morphy/TMorphy_Morphier_Helper.h"

using namespace morphytest;

namespace {

struct Mode {
    bool tree;
    bool memory;
};

class MorphyOperations : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        qx::MorphyFixtureOptions o;
        o.tree = GetParam().tree;
        m_fixture = WriteFixture(HandTable(), o);
        m_morphy = Open(m_fixture.Path(), QStringLiteral("rus"), GetParam().memory);
    }
    Fixture m_fixture;
    std::unique_ptr<TMorphy> m_morphy;
};

TEST_P(MorphyOperations, NormalForms)
{
    const struct {
        const char *word;
        const char *expected;
    } cases[] = {
        {"СТАЛИ", "СТАЛЬ|СТАТЬ"},          // two records, base affixes of each
        {"КОТ", "КОТ"},                    // form 0 is its own normal form
        {"КОТАМИ", "КОТ"},
        {"КОШКИ", "КОШКА"},                // one packed form, two ancodes
        {"НАИБЫСТРЕЙШИЙ", "БЫСТРЫЙ"},      // form prefix
        {"ПОЛУЧШЕГО", "ПОЛУЧШИЙ"},         // common prefix
        {"ПОНАИЛУЧШИЙ", "ПОЛУЧШИЙ"},       // both
        {"МЕГАКОШКАМ", "МЕГАКОШКА"},       // by suffix
        {"ХКОШКИ", "ХКОШКА"},              // by ending
        {"ЩЩЩЩЩЩЩЩ", ""},                  // unknown
        {"", ""},
        {"КОТ漢", ""},                      // a character the code page lacks: not found, never "?"
    };
    for (const auto &c : cases)
        EXPECT_EQ(Joined(m_morphy->GetBaseForm(QString::fromUtf8(c.word))), QString::fromUtf8(c.expected)) << c.word;
}

TEST_P(MorphyOperations, AllForms)
{
    EXPECT_EQ(Joined(m_morphy->GetAllForms(QStringLiteral("КОШКИ"))),
              QStringLiteral("КОШКА|КОШКИ|КОШКЕ|КОШКУ|КОШКОЙ|КОШЕК|КОШКАМ|КОШКАМИ|КОШКАХ"));
    EXPECT_EQ(Joined(m_morphy->GetAllForms(QStringLiteral("ПОНАИЛУЧШИЙ"))),
              QStringLiteral("ПОЛУЧШИЙ|ПОЛУЧШЕГО|ПОНАИЛУЧШИЙ"));
    // An unknown word whose ending predicts two flexion models gets the forms of both, each once.
    EXPECT_EQ(Joined(m_morphy->GetAllForms(QStringLiteral("ХСТАЛИ"))),
              QStringLiteral("ХСТАЛЬ|ХСТАЛИ|ХСТАЛЬЮ|ХСТАТЬ|ХСТАЛ|ХСТАЛА|ХСТАЛО"));
    EXPECT_EQ(Joined(m_morphy->GetAllForms(QStringLiteral("ЩЩЩЩЩЩЩЩ"))), QString());
}

TEST_P(MorphyOperations, Readings)
{
    EXPECT_EQ(Readings(m_morphy->GetGramInfo(QStringLiteral("КОШКИ"))),
              QStringLiteral("С:ед,жр,од,рд|С:жр,им,мн,од"));
    EXPECT_EQ(Readings(m_morphy->GetGramInfo(QStringLiteral("СТАЛИ"))),
              QStringLiteral("С:ед,жр,но,рд|С:дт,ед,жр,но|С:ед,жр,но,пр|Г:мн,прш"));
    EXPECT_EQ(Readings(m_morphy->GetGramInfo(QString())), QString());
    std::unique_ptr<TValList> info(m_morphy->GetGramInfo(QStringLiteral("КОТА")));
    ASSERT_EQ(info->GetCount(), 1);
    TValList *reading = info->GetVal(0)->AsList()->GetVal(0)->AsList();
    EXPECT_EQ(reading->GetVal(QStringLiteral("form_no"))->AsString(), QStringLiteral("1"));
}

TEST_P(MorphyOperations, Transform)
{
    const struct {
        const char *word;
        const char *pattern;
        const char *expected;
    } cases[] = {
        {"КОТ", "КОШКИ", "КОТА|КОТЫ"},      // two readings, first reading first
        {"КОШКА", "КОТАМИ", "КОШКАМИ"},
        {"КОТ", "ЩЩЩЩЩЩЩЩ", ""},           // unknown pattern
        {"ЩЩЩЩЩЩЩЩ", "КОТА", ""},          // unknown word
        {"СТАТЬ", "КОШКИ", ""},            // another part of speech never qualifies
        {"БЫСТРЫЙ", "ПОНАИЛУЧШИЙ", "БЫСТРЕЙШИЙ|НАИБЫСТРЕЙШИЙ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Joined(m_morphy->TransformWordByPatternWord(QString::fromUtf8(c.word), QString::fromUtf8(c.pattern))),
                  QString::fromUtf8(c.expected))
            << c.word << " by " << c.pattern;

    // Without the unique flag each result is an entry with its form number and grammemes.
    std::unique_ptr<TValList> detailed(
        m_morphy->TransformWordByPatternWord(QStringLiteral("КОТ"), QStringLiteral("КОТА"), false));
    ASSERT_EQ(detailed->GetCount(), 2); // КОТА as genitive and as accusative
    TValList *first = detailed->GetVal(0)->AsList();
    EXPECT_EQ(first->GetVal(QStringLiteral("form"))->AsString(), QStringLiteral("КОТА"));
    EXPECT_EQ(first->GetVal(QStringLiteral("form_no"))->AsInteger(), 1);
    EXPECT_EQ(first->GetVal(QStringLiteral("pos"))->AsString(), QStringLiteral("С"));
    EXPECT_TRUE(first->GetList(QStringLiteral("grammems"))->DataExists(QStringLiteral("рд")));
}

// The lemmas the dictionary itself holds a word under, and the cast of a word into one reading of another.
TEST_P(MorphyOperations, LexemesAndCastByOneReading)
{
    auto lexemes = [&](const char *word) {
        QStringList out;
        for (const TMorphy_Lexeme &l : m_morphy->GetLexemes(QString::fromUtf8(word))) {
            QStringList readings;
            for (const TMorphy_Reading &r : l.readings)
                readings.append(r.pos + u':' + r.grammems.join(u','));
            out.append(l.normalForm + u'=' + readings.join(u'|'));
        }
        return out.join(u' ');
    };
    const struct {
        const char *word;
        const char *expected;
    } cases[] = {
        {"СТАЛИ", "СТАЛЬ=С:ед,жр,но,рд|С:дт,ед,жр,но|С:ед,жр,но,пр СТАТЬ=Г:мн,прш"},
        {"КОШКИ", "КОШКА=С:ед,жр,од,рд|С:жр,им,мн,од"},
        {"ПОНАИЛУЧШИЙ", "ПОЛУЧШИЙ=П:ед,им,прев"},
        // Read by suffix or by ending, the dictionary does not hold them.
        {"МЕГАКОШКАМ", ""},
        {"ХКОШКИ", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lexemes(c.word), QString::fromUtf8(c.expected)) << c.word;
    EXPECT_FALSE(Readings(m_morphy->GetGramInfo(QStringLiteral("ХКОШКИ"))).isEmpty()) << "prediction reads it";

    // Each reading of a pattern casts the word as the transform does for that reading alone.
    const QVector<TMorphy_Lexeme> cat = m_morphy->GetLexemes(QStringLiteral("КОШКИ"));
    ASSERT_EQ(cat.size(), 1);
    ASSERT_EQ(cat[0].readings.size(), 2);
    EXPECT_EQ(m_morphy->CastWordByReading(QStringLiteral("КОТ"), cat[0].readings[0]), QStringList({"КОТА"}));
    EXPECT_EQ(m_morphy->CastWordByReading(QStringLiteral("КОТ"), cat[0].readings[1]), QStringList({"КОТЫ"}));
    EXPECT_EQ(m_morphy->CastWordByReading(QStringLiteral("СТАТЬ"), cat[0].readings[0]), QStringList());
    EXPECT_EQ(m_morphy->CastWordByReading(QStringLiteral("ХКОТ"), cat[0].readings[0]), QStringList())
        << "a word the dictionary does not hold";
}

INSTANTIATE_TEST_SUITE_P(Modes, MorphyOperations,
                         ::testing::Values(Mode{false, false}, Mode{false, true}, Mode{true, false}, Mode{true, true}),
                         [](const auto &info) {
                             return std::string(info.param.tree ? "Tree" : "Sparse") +
                                    (info.param.memory ? "Memory" : "File");
                         });

TEST(MorphyHelper, GetBaseAndPrefix)
{
    const struct {
        const char *word;
        int cplen, plen, flen;
        const char *base;
        const char *prefix;
    } cases[] = {
        {"KOTAMI", 0, 0, 0, "KOTAMI", ""}, {"KOTAMI", 0, 0, 3, "KOT", ""},
        {"PONAILUCHSHIJ", 2, 3, 2, "LUCHSH", "PO"}, {"KOT", 0, 0, 5, "", ""},
        {"KOT", 0, 0, 3, "", ""}, {"KOT", 5, 0, 0, "", "KOT"}, {"KOT", 1, 0, 1, "O", "K"},
    };
    for (const auto &c : cases) {
        const QByteArray word = QByteArray(c.word);
        const auto r = TMorphy_Morphier_Helper::GetBaseAndPrefix(word, c.cplen, c.plen, c.flen);
        EXPECT_EQ(r.base, QByteArray(c.base)) << c.word << c.cplen << c.plen << c.flen;
        EXPECT_EQ(r.prefix, QByteArray(c.prefix)) << c.word;
    }
}

// The English dictionary is Windows-1250 and has no gram_list: every grammeme of the pattern's reading
// must be present in a form.
TEST(MorphyEnglish, Cp1250WithoutGramList)
{
    qx::MorphyFixtureOptions o;
    o.langId = QStringLiteral("en_en");
    o.gramList = false;
    const Fixture f = WriteFixture(EnglishTable(), o);
    EXPECT_EQ(QFile(f.File("morph_data", "en_en")).exists(), true);
    for (bool memory : {false, true}) {
        auto morphy = Open(f.Path(), QStringLiteral("eng"), memory);
        EXPECT_EQ(morphy->GetEncoding(), QStringLiteral("windows-1250"));
        EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("CAFÉS"))), QStringLiteral("CAFÉ"));
        EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("WENT"))), QStringLiteral("GO"));
        EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("КОТ"))), QString()); // not in the code page
        EXPECT_EQ(Joined(morphy->TransformWordByPatternWord(QStringLiteral("CAT"), QStringLiteral("DOGS"))),
                  QStringLiteral("CATS"));
        // CATS carries "an", which no form of DOG has.
        EXPECT_EQ(Joined(morphy->TransformWordByPatternWord(QStringLiteral("DOG"), QStringLiteral("CATS"))), QString());
    }
}

} // namespace
