// The synonymizer's choice through the readings of the word it replaces, over a small morphology that
// reads lemmas (a table of forms): gender, case and class kept, unknown and ambiguous words left alone,
// the context's prepositions, adjectives, articles and modal verbs, and ё.
#include "SynFixture.h"
#include "TableMorphy.h"

#include "foundation/helpers/SqlText.h"

using namespace synfix;

namespace {

const QStringList kRussianForms = {
    "СОБАКА СОБАКА С жр,ед,им",         "БЕЖАЛА БЕЖАТЬ Г жр,ед,прш",        "ПЕС ПЕС С мр,ед,им,од",
    "ПСИНА ПСИНА С жр,ед,им",           "ДОКТОР ДОКТОР С мр,ед,им,од",      "ВРАЧ ВРАЧ С мр,ед,им,од",
    "ЮНЫЙ ЮНЫЙ П мр,ед,им",             "РАБОТЕ РАБОТА С жр,ед,дт",         "РАБОТЕ РАБОТА С жр,ед,пр",
    "ЗАНЯТИЕ ЗАНЯТИЕ С жр,ед,им",       "ЗАНЯТИЮ ЗАНЯТИЕ С жр,ед,дт",       "ЗАНЯТИИ ЗАНЯТИЕ С жр,ед,пр",
    "НОВОЙ НОВЫЙ П жр,ед,дт",           "НОВОЙ НОВЫЙ П жр,ед,пр",           "ДОМЕ ДОМ С мр,ед,пр,но",
    "ОСОБНЯК ОСОБНЯК С мр,ед,им,но",    "ОСОБНЯКЕ ОСОБНЯК С мр,ед,пр,но",   "ТЕРЕМ ТЕРЕМ С мр,ед,им,но",
    "ТЕРЕМЕ ТЕРЕМ С мр,ед,пр,но",       "БОЛЬШОЙ БОЛЬШОЙ П мр,ед,им",       "БОЛЬШОЙ БОЛЬШОЙ П жр,ед,рд",
    "СЕМЬИ СЕМЬЯ С жр,ед,рд",           "СЕМЬИ СЕМЬЯ С жр,мн,им,но",        "КРУПНЫЙ КРУПНЫЙ П мр,ед,им",
    "КРУПНОЙ КРУПНЫЙ П жр,ед,рд",       "СЛОЖНУЮ СЛОЖНЫЙ П жр,ед,вн",       "ПОМОЩЬ ПОМОЩЬ С жр,ед,им",
    "ПОМОЩЬ ПОМОЩЬ С жр,ед,вн",         "ПОДДЕРЖКА ПОДДЕРЖКА С жр,ед,им",   "ПОДДЕРЖКУ ПОДДЕРЖКА С жр,ед,вн",
    "ВЕСЕЛАЯ ВЕСЕЛЫЙ П жр,ед,им",       "РАДОСТНАЯ РАДОСТНЫЙ П жр,ед,им",   "ДЕВОЧКА ДЕВОЧКА С жр,ед,им",
    "ГОРОД ГОРОД С мр,ед,им,но",        "ПОСЁЛОК ПОСЁЛОК С мр,ед,им,но",    "ЛЕКАРЬ ЛЕКАРЬ С мр,ед,им,од",    "СТАЛИ СТАЛЬ С жр,ед,рд",
    "СТАЛИ СТАТЬ Г мн,прш",             "ЖЕЛЕЗА ЖЕЛЕЗО С ср,ед,рд",          "ОКАЗАЛИСЬ ОКАЗАТЬСЯ Г мн,прш",
    "ГОСУДАРСТВО ГОСУДАРСТВО С ср,ед,им,но", "ГОСУДАРСТВА ГОСУДАРСТВО С ср,ед,рд,но",
    "ГОСУДАРСТВА ГОСУДАРСТВО С ср,мн,им,но", "ГОСУДАРСТВА ГОСУДАРСТВО С ср,мн,вн,но",
    "ГОСУДАРСТВ ГОСУДАРСТВО С ср,мн,рд,но",  "ГОСУДАРСТВАМИ ГОСУДАРСТВО С ср,мн,тв,но",
    "СТРАНА СТРАНА С жр,ед,им,но",           "СТРАНЫ СТРАНА С жр,ед,рд,но",
    "СТРАНЫ СТРАНА С жр,мн,им,но",           "СТРАН СТРАНА С жр,мн,рд,но",
    "СТРАНАМИ СТРАНА С жр,мн,тв,но",         "ДЕРЖАВ ДЕРЖАВА С жр,мн,рд,но", "ДЕРЖАВА ДЕРЖАВА С жр,ед,им,но",
    "КРУПНЫХ КРУПНЫЙ П мн,рд",               "ОБОИХ ОБА ЧИСЛ мн,рд",
    "МЕЖДУ МЕЖДУ ПРЕДЛ"};

const QStringList kEnglishForms = {
    "DOCTOR DOCTOR NOUN sg",     "DOCTOR DOCTOR VERB inf", "REPAIR REPAIR NOUN sg", "REPAIR REPAIR VERB inf",
    "PHYSICIAN PHYSICIAN NOUN sg", "CAME COME VERB past",  "OLD OLD ADJECTIVE",    "SENIOR SENIOR ADJECTIVE",
    "AGED AGED ADJECTIVE",       "HOUSE HOUSE NOUN sg",    "BOOK BOOK NOUN sg",     "BOOK BOOK VERB inf",
    "RESERVE RESERVE VERB inf",  "VOLUME VOLUME NOUN sg",  "YOUNG YOUNG ADJECTIVE",
    "RECOVERED RECOVER VERB past", "REGAINED REGAIN VERB past", "RECUPERATED RECUPERATE VERB past",
    "RETRIEVED RETRIEVE VERB past", "MONEY MONEY NOUN sg",     "LOSS LOSS NOUN sg",     "SLOWLY SLOWLY ADVERB",
    "BUSINESS BUSINESS NOUN sg", "IT IT PN"};

struct ChoiceEngine {
    DataRoot root;
    qx::synonymizer::ReplacedWordList replaced;
    TSynonimizer syn{&replaced};

    // `rows`: word -> its synonyms, each "synonym" or "synonym/class.class"; `broad`: those of the broad
    // base beside it (none: no broad base).
    ChoiceEngine(int language, const QList<QPair<QString, QStringList>> &rows,
                 const QList<QPair<QString, QStringList>> &broad = {})
    {
        write(root.base(), rows);
        if (!broad.isEmpty())
            write(root.base("ru_broad.db"), broad);
        const QStringList forms = language == 1 ? kEnglishForms : kRussianForms;
        syn.SetMorphologyFactory([forms](TValList *options, const QString &, const QString &) {
            delete options;
            return std::unique_ptr<qx::SynMorphology>(new TableMorphy(forms));
        });
        syn.InitializeProject();
        EXPECT_EQ(syn.InitState(), 2) << syn.InitError().toStdString();
        syn.SetLanguage(language);
        syn.SetAllOptions(settings({{"Synonimizer/syngettype", "0"}}));
    }

    static void write(const QString &path, const QList<QPair<QString, QStringList>> &rows)
    {
        {
            qx::SqliteDatabase db;
            db.Open(path, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
            qx::synbase::Create(db);
            for (const auto &[word, items] : rows) {
                QStringList synonyms;
                QVector<QStringList> classes;
                for (const QString &item : items) {
                    synonyms.append(item.section('/', 0, 0));
                    classes.append(item.section('/', 1).split('.', Qt::SkipEmptyParts));
                }
                qx::synbase::Insert(db, word, synonyms.size(),
                                    qx::EncodeToSQL(qx::synbase::SynonymsToText(synonyms, classes)));
            }
        }
    }
};

} // namespace

TEST(SynonimizerChoice, KeepsTheWordsGrammarOrLeavesItAlone)
{
    const struct {
        const char *what;
        int language;
        QList<QPair<QString, QStringList>> base;
        const char *text, *out;
    } cases[] = {
        // A noun takes a noun of its gender: пёс comes first but has no feminine form.
        {"gender", 0, {{"собака", {"пес", "псина"}}}, "Собака бежала.", "Псина бежала."},
        {"no synonym of its gender", 0, {{"собака", {"пес"}}}, "Собака бежала.", "Собака бежала."},
        // Молодой is no word of the dictionary: no reading guessed from its ending.
        {"unknown word", 0, {{"молодой", {"юный"}}, {"доктор", {"врач"}}}, "Молодой доктор", "Молодой врач"},
        // Readings of two lemmas (сталь, стать): the word stays, whichever has synonyms.
        {"two lemmas", 0, {{"сталь", {"железо"}}, {"стать", {"оказаться"}}}, "стали", "стали"},
        // о governs the prepositional, к the dative; a preposition before the phrase's adjective too.
        {"о: prepositional", 0, {{"работа", {"занятие"}}}, "о работе", "о занятии"},
        {"к: dative", 0, {{"работа", {"занятие"}}}, "к работе", "к занятию"},
        {"о before the adjective", 0, {{"работа", {"занятие"}}}, "о новой работе", "о новой занятии"},
        // о before a consonant, в before either: the synonym is spelled as the preposition asks.
        {"о/об", 0, {{"дом", {"особняк", "терем"}}}, "о доме", "о тереме"},
        {"в", 0, {{"дом", {"особняк", "терем"}}}, "в доме", "в особняке"},
        // An adjective takes the reading that agrees with its noun, a noun the one that agrees with its
        // adjective.
        {"adjective before its noun", 0, {{"большой", {"крупный"}}}, "большой семьи", "крупной семьи"},
        {"noun after its adjective", 0, {{"помощь", {"поддержка"}}}, "сложную помощь", "сложную поддержку"},
        // Ё: the whole word is replaced, read with Е where the dictionary spells it so, and a synonym the
        // dictionary spells with Ё is found as written.
        {"ё in the word", 0, {{"веселый", {"радостный"}}}, "Весёлая девочка", "Радостная девочка"},
        {"ё in the synonym", 0, {{"город", {"посёлок"}}}, "город", "посёлок"},
        // English: the synonyms of the senses of the word's class only; a determiner rules the verb out.
        {"sense class", 1, {{"doctor", {"repair/verb", "physician/noun"}}}, "The doctor came.", "The physician came."},
        {"noun or verb", 1, {{"doctor", {"repair/verb", "physician/noun"}}}, "Doctor came.", "Doctor came."},
        {"adjective before", 1, {{"doctor", {"repair/verb", "physician/noun"}}}, "young doctor", "young physician"},
        {"modal", 1, {{"book", {"volume/noun", "reserve/verb"}}}, "will book", "will reserve"},
        {"a/an", 1, {{"old", {"senior/adj", "aged/adj"}}}, "an old house", "an aged house"},
    };
    for (const auto &c : cases) {
        ChoiceEngine e(c.language, c.base);
        EXPECT_EQ(e.syn.SinonimizeText(QString::fromUtf8(c.text)).toStdString(), std::string(c.out)) << c.what;
    }
}

// The synonyms recorded with a replacement are those of the word's class, and the word's next occurrence
// takes them without asking the base again.
TEST(SynonimizerChoice, RecordsTheClassesSynonymsForTheNextOccurrence)
{
    ChoiceEngine e(1, {{"doctor", {"repair/verb", "physician/noun"}}});
    EXPECT_EQ(e.syn.SinonimizeText("The doctor came."), "The physician came.");
    ASSERT_EQ(e.replaced.size(), 1u);
    EXPECT_EQ(qx::synbase::SynonymChoices(e.replaced[0].data).All(), QStringList({"physician"}));
    qx::SqliteDatabase db;
    db.Open(e.root.base(), qx::SqliteDatabase::OpenMode::ReadWrite);
    qx::synbase::DeleteAll(db);
    db.Close();
    EXPECT_EQ(e.syn.SinonimizeText("The doctor came."), "The physician came.");
}

// A synonym that holds only in some phrases is the alternatives menu's: no choice (first, last, random)
// takes it, a word with no other synonym stays, and the menu lists it after those that hold anywhere.
TEST(SynonimizerChoice, PhraseBoundSynonymsAreLeftToTheMenu)
{
    for (const char *type : {"0", "1", "2"}) {
        ChoiceEngine e(0, {{"врач", {"медик/noun.phrase", "доктор/noun", "эскулап/noun.phrase"}},
                           {"работа", {"занятие/noun.phrase"}}});
        e.syn.SetAllOptions(settings({{"Synonimizer/syngettype", type}}));
        const QString text = "Врач, врач, врач, врач, врач, врач, врач, врач. О работе.";
        EXPECT_EQ(e.syn.SinonimizeText(text), "Доктор, доктор, доктор, доктор, доктор, доктор, доктор, доктор. О работе.")
            << "choice " << type;
        ASSERT_FALSE(e.replaced.empty());
        EXPECT_EQ(qx::synbase::SynonymChoices(e.replaced[0].data).All(), QStringList({"доктор", "медик", "эскулап"}));
    }
}

// The broad base beside the curated one adds its synonyms to the alternatives menu, after the curated
// base's; a run never takes them, and a word the curated base has no synonym for stays.
TEST(SynonimizerChoice, TheBroadBasesSynonymsComeLastInTheMenu)
{
    for (const char *type : {"0", "1", "2"}) {
        ChoiceEngine e(0, {{"врач", {"медик/noun.phrase", "доктор/noun"}}},
                       {{"врач", {"доктор/noun", "лекарь/noun", "эскулап/noun"}}, {"работа", {"занятие/noun"}}});
        e.syn.SetAllOptions(settings({{"Synonimizer/syngettype", type}}));
        EXPECT_EQ(e.syn.SinonimizeText("Врач, врач, врач, врач, врач, врач. О работе."),
                  "Доктор, доктор, доктор, доктор, доктор, доктор. О работе.")
            << "choice " << type;
        ASSERT_FALSE(e.replaced.empty());
        const qx::synbase::SynonymChoices menu(e.replaced[0].data);
        EXPECT_EQ(menu.All(), QStringList({"доктор", "медик", "лекарь", "эскулап"}));
        EXPECT_EQ(menu.ClassesAt(2), QStringList({"noun", "broad"}));
    }
}

// An English verb with no direct object after it in the text ("business slowly recovered", "recovered
// from") never takes a synonym that needs one, and one with an object never takes a synonym that takes
// none.
TEST(SynonimizerChoice, AnEnglishVerbKeepsItsObjectOrItsLackOfOne)
{
    const QStringList base{"regain/verb.obj", "recuperate/verb.noobj", "retrieve/verb.obj"};
    const struct {
        const char *text, *out;
    } cases[] = {
        {"Business slowly recovered.", "Business slowly recuperated."},
        {"Business recovered from the loss.", "Business recuperated from the loss."},
        {"Business recovered slowly.", "Business recuperated slowly."},
        {"Business recovered", "Business recuperated"},
        {"They recovered the money.", "They regained the money."},
        {"They recovered money.", "They regained money."},
        {"They recovered it.", "They regained it."},
    };
    for (const char *type : {"0", "1"}) {
        for (const auto &c : cases) {
            ChoiceEngine e(1, {{"recover", base}});
            e.syn.SetAllOptions(settings({{"Synonimizer/syngettype", type}}));
            const QString out = e.syn.SinonimizeText(QString::fromUtf8(c.text));
            if (QByteArray(type) == "1" && QByteArray(c.out).contains("regained"))
                EXPECT_EQ(out, QString::fromUtf8(c.out).replace("regained", "retrieved")) << c.text;
            else
                EXPECT_EQ(out.toStdString(), std::string(c.out)) << c.text << " choice " << type;
        }
    }
}

// A noun of another gender marked plural-only takes the place of a plural form, in its case: gender does
// not show in the plural. A singular form, a form the text does not tell singular or plural, and a plural
// after оба (обоих, обеих: gendered) stay; the pair is in the alternatives menu where the word was
// replaced. A base without the mark keeps today's rule: the noun needs the head's gender.
TEST(SynonimizerChoice, ANounOfAnotherGenderTakesOnlyThePlural)
{
    const QList<QPair<QString, QStringList>> marked{{"государство", {"страна/noun.plural"}}};
    const QList<QPair<QString, QStringList>> unmarked{{"государство", {"страна/noun"}}};
    const struct {
        const char *what;
        QList<QPair<QString, QStringList>> base;
        const char *text, *out;
    } cases[] = {
        {"genitive plural", marked, "Союз государств.", "Союз стран."},
        {"instrumental plural", marked, "Между государствами.", "Между странами."},
        {"plural after its adjective", marked, "Союз крупных государств.", "Союз крупных стран."},
        {"singular", marked, "Государство.", "Государство."},
        {"singular or plural", marked, "Государства.", "Государства."},
        {"after обоих", marked, "Союз обоих государств.", "Союз обоих государств."},
        {"after обоих and an adjective", marked, "Союз обоих крупных государств.", "Союз обоих крупных государств."},
        {"unmarked: plural", unmarked, "Союз государств.", "Союз государств."},
        {"unmarked: singular", unmarked, "Государство.", "Государство."},
    };
    for (const char *type : {"0", "1", "2"}) {
        for (const auto &c : cases) {
            ChoiceEngine e(0, c.base);
            e.syn.SetAllOptions(settings({{"Synonimizer/syngettype", type}}));
            EXPECT_EQ(e.syn.SinonimizeText(QString::fromUtf8(c.text)).toStdString(), std::string(c.out))
                << c.what << ", choice " << type;
        }
    }

    // Beside a synonym of the head's gender: the plural takes either, the singular that one; the menu
    // lists both.
    ChoiceEngine e(0, {{"страна", {"государство/noun.plural", "держава/noun"}}});
    EXPECT_EQ(e.syn.SinonimizeText("Союз стран. Страна."), "Союз государств. Держава.");
    ASSERT_EQ(e.replaced.size(), 2u);
    EXPECT_EQ(qx::synbase::SynonymChoices(e.replaced[0].data).All(), QStringList({"государство", "держава"}));
    e.syn.SetAllOptions(settings({{"Synonimizer/syngettype", "1"}}));
    EXPECT_EQ(e.syn.SinonimizeText("Союз стран."), "Союз держав.");
}

// A run that does not read the word's lemmas (no morphology) cannot tell its number: it never takes a
// plural-only synonym, as written or transformed.
TEST(SynonimizerChoice, APluralOnlySynonymNeedsTheWordsReadings)
{
    for (const char *type : {"0", "1"}) {
        ChoiceEngine e(0, {{"государство", {"страна/noun.plural", "держава/noun"}}, {"дом", {"терем/noun.plural"}}});
        e.syn.SetAllOptions(settings({{"Synonimizer/syngettype", type}, {"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
        EXPECT_EQ(e.syn.SinonimizeText("государство, дом"), "держава, дом") << "choice " << type;
    }
}
