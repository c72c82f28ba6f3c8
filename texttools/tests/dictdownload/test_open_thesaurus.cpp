// The synonyms the build takes from a thesaurus, on small fixtures in the thesauri's and WordNet's own
// formats: true synonyms only, kept in a sense common to both words (each lists the other in its first
// sense; for English, WordNet's tag counts, usage marks, rarity and verb frames), and of the head's
// grammar (a verb's aspect, voice and objects, an adverb's kind).
#include "texttools/synonymizer/OpenThesaurus.h"
#include "texttools/synonymizer/WordNetSenses.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx::opendicts;

namespace {

void writeThesaurusFixture(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// "head: synonym/class.class@sense.sense, ..." for each entry.
QStringList thesaurusLines(const QVector<ThesaurusEntry> &entries, bool senses = true)
{
    QStringList out;
    for (const ThesaurusEntry &e : entries) {
        QStringList synonyms;
        for (qsizetype i = 0; i < e.synonyms.size(); ++i) {
            QString s = e.synonyms[i];
            if (i < e.classes.size() && !e.classes[i].isEmpty())
                s += "/" + e.classes[i].join('.');
            if (senses && i < e.senses.size())
                s += "@" + e.senses[i].join('.');
            synonyms.append(s);
        }
        out.append(e.word + ": " + synonyms.join(", "));
    }
    return out;
}

QVector<ThesaurusEntry> readFixture(const QTemporaryDir &dir, const QByteArray &text)
{
    writeThesaurusFixture(dir.filePath("th.dat"), text);
    QVector<ThesaurusEntry> entries;
    QString error;
    EXPECT_TRUE(ReadThesaurus(dir.filePath("th.dat"), entries, {}, &error)) << error.toStdString();
    return entries;
}

} // namespace

TEST(OpenThesaurus, ReadsTrueSynonymsWithTheirSenses)
{
    QTemporaryDir dir;
    const struct {
        const char *text;
        QStringList expected;
    } cases[] = {
        // Similar, related and opposite terms are no synonyms, nor is a word marked by usage; a sense that
        // is none (the antonyms' line) is not counted.
        {"UTF-8\n"
         "дом|3\n(синоним)|здание|строение|жилой дом\n(антоним)|улица\n(синоним)|жилище|хата (прост.)\n"
         "наконец|2\n(синоним)|напоследок|в конце концов\n(сходный термин)|конец|едва\n"
         "новый|1\n(связанный термин)|свежий\n",
         {"дом: здание@:1, строение@:1, жилище@:2", "наконец: напоследок@:1"}},
        // English senses name their part of speech and are counted per part of speech; a repeated head
        // adds to the first and counts on; generic, similar and opposite terms go.
        {"UTF-8\n"
         "house|3\n(noun)|building (generic term)|home\n(noun)|firm|business (generic term)\n(verb)|shelter|put up\n"
         "big|1\n(adj)|large|small (antonym)|bigger (similar term)\n"
         "love|2\n(verb)|adore\n(noun)|passion\nlove|1\n(noun)|beloved|adore\n",
         {"house: home/noun@noun:1, firm/noun@noun:2, shelter/verb@verb:1", "big: large/adj@adj:1",
          "love: adore/verb.noun@verb:1.noun:2, passion/noun@noun:1, beloved/noun@noun:2"}},
        // No senses, a head of two words, a count past the end: only what is there.
        {"UTF-8\nempty|0\ntwo words|1\n(noun)|pair\nshort|3\n(adj)|brief\n", {"short: brief/adj@adj:1"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(thesaurusLines(readFixture(dir, c.text)), c.expected);
    writeThesaurusFixture(dir.filePath("bad.dat"), "NO-SUCH-ENCODING\nword|1\n(noun)|other\n");
    QVector<ThesaurusEntry> entries;
    QString error;
    EXPECT_FALSE(ReadThesaurus(dir.filePath("bad.dat"), entries, {}, &error));
    EXPECT_TRUE(error.contains("bad.dat")) << error.toStdString();
    EXPECT_FALSE(ReadThesaurus(dir.filePath("missing.dat"), entries, {}, &error));
}

// Without sense counts: a synonym stays where each word lists the other in its first sense.
TEST(OpenThesaurus, KeepsASynonymWhereEachListsTheOtherFirst)
{
    QTemporaryDir dir;
    QVector<ThesaurusEntry> entries = readFixture(dir, "UTF-8\n"
                                                       "владелец|2\n(синоним)|хозяин|собственник\n(синоним)|помещик\n"
                                                       "хозяин|1\n(синоним)|владелец\n"
                                                       "собственник|2\n(синоним)|имущий\n(синоним)|владелец\n"
                                                       "помещик|1\n(синоним)|владелец\n"
                                                       "имущий|1\n(синоним)|богатый\n"
                                                       "наконец|2\n(синоним)|напоследок\n(сходный термин)|едва\n"
                                                       "напоследок|1\n(синоним)|наконец\n"
                                                       "едва|1\n(синоним)|наконец\n"
                                                       "быть|1\n(синоним)|существовать\n"
                                                       "существовать|1\n(синоним)|быть\n"
                                                       "огонь|1\n(синоним)|пламя|свет|жар\n"
                                                       "пламя|1\n(синоним)|огонь|жар\n"
                                                       "свет|1\n(синоним)|сияние|огонь\n");
    KeepCommonSenses(entries, nullptr);
    // собственник lists владелец only in its second sense, владелец помещик only in its second; имущий
    // does not list собственник; "быть" is as often an auxiliary as a verb of its own; the first senses of
    // огонь and пламя share жар, those of огонь and свет nothing (fire, and light).
    EXPECT_EQ(thesaurusLines(entries, false),
              QStringList({"владелец: хозяин", "хозяин: владелец", "наконец: напоследок", "напоследок: наконец",
                           "огонь: пламя", "пламя: огонь"}));
}

namespace {

// A WordNet of a few words in WordNet's own file formats.
void writeWordNet(const QString &folder)
{
    const QString licence = "  1 This software and database is being provided to you, the LICENSEE\n";
    auto write = [&](const char *name, const QString &text) {
        writeThesaurusFixture(folder + name, (licence + text).toUtf8());
    };
    // lemma pos synset_cnt p_cnt sense_cnt tagsense_cnt synset_offset...
    write("index.noun", "people n 2 0 2 2 00000001 00000002  \n"
                        "mass n 1 0 1 1 00000002  \n"
                        "year n 2 0 2 2 00000010 00000011  \n"
                        "twelvemonth n 1 0 1 0 00000010  \n"
                        "class n 1 0 1 1 00000011  \n");
    write("index.verb", "recover v 2 0 2 2 00000100 00000101  \n"
                        "recuperate v 2 0 2 0 00000101 00000100  \n"
                        "open v 1 0 1 1 00000110  \n"
                        "unfold v 1 0 1 0 00000110  \n"
                        "meet v 1 0 1 1 00000120  \n"
                        "encounter v 1 0 1 1 00000120  \n");
    write("index.adj", "");
    write("index.adv", "slowly r 1 0 1 1 00000200  \n"
                       "slow r 1 0 1 1 00000200  \n"
                       "quickly r 1 0 1 1 00000210  \n"
                       "rapidly r 1 0 1 1 00000210  \n"
                       "very r 1 0 1 1 00000220  \n");
    // offset lex_filenum ss_type w_cnt word lex_id ... p_cnt pointers [f_cnt frames] | gloss
    write("data.noun", "00000900 10 n 01 colloquialism 0 000 | a colloquial expression  \n"
                       "00000901 10 n 01 intensifier 0 000 | a modifier that adds force  \n");
    write("data.verb", "00000110 35 v 02 open 0 unfold 0 000 02 + 08 01 + 01 02 | start to operate  \n"
                       "00000120 41 v 02 meet 0 encounter 0 000 01 + 08 00 | come together  \n");
    write("data.adj", "");
    write("data.adv", "00000200 02 r 02 slowly 0 slow 0 001 ;u 00000900 n 0000 | without speed  \n"
                      "00000220 02 r 01 very 0 001 ;u 00000901 n 0000 | to a high degree  \n");
    writeThesaurusFixture(folder + "cntlist.rev", "people%1:14:00:: 1 257\npeople%1:14:02:: 2 3\nmass%1:14:01:: 1 10\n"
                                                  "year%1:28:01:: 1 426\nyear%1:14:00:: 2 1\nclass%1:14:00:: 1 5\n"
                                                  "recover%2:40:00:: 1 9\nrecover%2:29:00:: 2 7\n"
                                                  "slowly%4:02:02:: 1 78\nslow%4:02:00:: 1 2\n"
                                                  "quickly%4:02:00:: 1 60\nrapidly%4:02:00:: 1 40\n"
                                                  "open%2:35:00:: 1 50\nunfold%2:35:00:: 1 20\nmeet%2:41:00:: 1 30\nencounter%2:41:00:: 1 10\n"
                                                  "very%4:02:00:: 1 90\n");
}

} // namespace

// With WordNet: a synonym stays in a sense that is common for both words by their tagged uses, unmarked
// by usage, not much rarer than the word, and (a verb) with the word's objects.
TEST(OpenThesaurus, WeighsEnglishSensesByWordNet)
{
    QTemporaryDir dir;
    writeWordNet(dir.path() + "/");
    WordNetSenses wordnet;
    QString error;
    ASSERT_TRUE(wordnet.Load(dir.path() + "/", {}, &error)) << error.toStdString();
    EXPECT_EQ(wordnet.Synset("year", "noun", 2), "noun:00000011");
    EXPECT_NEAR(wordnet.Share("year", "noun", "noun:00000010"), 426.0 / 427.0, 1e-9);
    EXPECT_EQ(wordnet.Share("twelvemonth", "noun", "noun:00000010"), -1);
    EXPECT_TRUE(wordnet.Intensifier("very"));
    EXPECT_EQ(wordnet.VerbObjects("verb:00000110", "open"), 1);
    EXPECT_EQ(wordnet.VerbObjects("verb:00000110", "unfold"), 2);

    QVector<ThesaurusEntry> entries = readFixture(dir, "UTF-8\n"
                                                       "people|2\n(noun)|group (generic term)\n(noun)|multitude|mass\n"
                                                       "year|2\n(noun)|twelvemonth|yr\n(noun)|class\n"
                                                       "recover|2\n(verb)|regain\n(verb)|recuperate|convalesce\n"
                                                       "slowly|1\n(adv)|slow|easy\n"
                                                       "quickly|1\n(adv)|rapidly|speedily\n"
                                                       "open|1\n(verb)|unfold\n"
                                                       "meet|1\n(verb)|encounter\n");
    KeepCommonSenses(entries, &wordnet);
    // people: mass only in a sense of 3 uses in 260; year: class in one of 427, twelvemonth never met
    // in tagged text where year is met 427 times; recover: recuperate in a sense of 7 uses in 16, regain in
    // no sense of WordNet's; slowly: slow marked colloquial; open: unfold takes no object.
    EXPECT_EQ(thesaurusLines(entries), QStringList({"quickly: rapidly/adv@adv:1", "meet: encounter/verb@verb:1"}));
    EXPECT_FALSE(WordNetSenses().Load(dir.path() + "/missing/", {}, &error));
}

namespace {

// Readings of a few words: "pos:grammeme,grammeme" for the normal form; more (any form) after '|'.
ReadingsOf fixtureReadings(const QHash<QString, QString> &table)
{
    return [table](const QString &word, bool asNormalForm) {
        QVector<WordReading> out;
        const QStringList parts = table.value(word).split('|');
        for (qsizetype p = 0; p < parts.size() && (p == 0 || !asNormalForm); ++p)
            for (const QString &reading : parts[p].split(' ', Qt::SkipEmptyParts)) {
                const QStringList posAndGrammems = reading.split(':');
                out.append({posAndGrammems[0], posAndGrammems.value(1).split(',', Qt::SkipEmptyParts)});
            }
        return out;
    };
}

} // namespace

TEST(OpenThesaurus, KeepsSynonymsOfTheHeadsClass)
{
    QVector<ThesaurusEntry> entries{{"дом", {"здание", "жилой", "неизвестное"}, {}, {}},
                                    {"люди", {"персоны", "смертный"}, {}, {}},
                                    {"чужое", {"здание", "жилой"}, {}, {}},
                                    {"пустое", {"неизвестное"}, {}, {}},
                                    {"через", {"сквозь"}, {}, {}},
                                    // Senses that name a part of speech: a synonym keeps those of its own.
                                    {"doctor",
                                     {"physician", "repair", "mend", "medic"},
                                     {{"noun"}, {"verb"}, {"verb"}, {"noun", "verb"}},
                                     {}},
                                    {"бег", {"бегать"}, {}, {}}};
    // As a normal form: здание a noun, жилой an adjective; люди is a form of человек only; repair both
    // a noun and a verb, mend a verb only, medic a noun only; prepositions are no word class a synonym
    // is taken for.
    KeepKnownSynonyms(entries, fixtureReadings({{"дом", "С"},
                                                {"здание", "С"},
                                                {"жилой", "П"},
                                                {"люди", "|С"},
                                                {"персоны", "|С"},
                                                {"через", "ПРЕДЛ"},
                                                {"сквозь", "ПРЕДЛ"},
                                                {"doctor", "NOUN VERB"},
                                                {"physician", "NOUN"},
                                                {"repair", "NOUN VERB"},
                                                {"mend", "VERB"},
                                                {"medic", "NOUN"},
                                                {"бег", "С"},
                                                {"бегать", "ИНФИНИТИВ"}}));
    EXPECT_EQ(thesaurusLines(entries, false),
              QStringList({"дом: здание/noun", "чужое: здание/noun, жилой/adj",
                           "doctor: physician/noun, repair/verb, mend/verb, medic/noun"}));
}

// A verb only for a verb of its aspect, voice (-ся) and objects; an adverb only for one of its kind.
TEST(OpenThesaurus, KeepsSynonymsOfTheHeadsGrammar)
{
    QVector<ThesaurusEntry> entries{
        {"встретить", {"встретиться", "повстречать", "встречать", "прийти", "увидеть"}, {}, {}},
        {"открыться", {"отвориться", "открыть", "раскрыться"}, {}, {}},
        {"наконец", {"напоследок", "едва", "быстро"}, {}, {}},
        {"быстро", {"стремительно", "скоро", "живо"}, {}, {}},
        {"finally", {"eventually", "barely", "lastly"}, {}, {}},
        {"almost", {"nearly", "now"}, {}, {}},
        {"slowly", {"gradually", "soon"}, {}, {}},
    };
    KeepKnownSynonyms(entries, fixtureReadings({{"встретить", "ИНФИНИТИВ:пе,св"},
                                                {"встретиться", "ИНФИНИТИВ:нп,св"},
                                                {"повстречать", "ИНФИНИТИВ:пе,св"},
                                                {"встречать", "ИНФИНИТИВ:пе,нс"},
                                                {"прийти", "ИНФИНИТИВ:нп,св"},
                                                {"увидеть", "ИНФИНИТИВ:пе,св"},
                                                {"открыться", "ИНФИНИТИВ:нп,св"},
                                                {"отвориться", "ИНФИНИТИВ:нп,св"},
                                                {"открыть", "ИНФИНИТИВ:пе,св"},
                                                {"раскрыться", "ИНФИНИТИВ:нп,св"},
                                                {"наконец", "Н"},
                                                {"напоследок", "Н"},
                                                {"едва", "Н"},
                                                {"быстро", "Н|КР_ПРИЛ:ср,ед"},
                                                {"стремительно", "Н|КР_ПРИЛ:ср,ед"},
                                                {"скоро", "Н|КР_ПРИЛ:ср,ед"},
                                                {"живо", "Н|КР_ПРИЛ:ср,ед"},
                                                {"finally", "ADVERB"},
                                                {"eventually", "ADVERB"},
                                                {"barely", "ADVERB"},
                                                {"lastly", "ADVERB"},
                                                {"almost", "ADVERB"},
                                                {"nearly", "ADVERB"},
                                                {"now", "ADVERB"},
                                                {"slowly", "ADVERB"},
                                                {"gradually", "ADVERB"},
                                                {"soon", "ADVERB"}}));
    EXPECT_EQ(thesaurusLines(entries, false),
              QStringList({"встретить: повстречать/verb, увидеть/verb", "открыться: отвориться/verb, раскрыться/verb",
                           "наконец: напоследок/adv", "быстро: стремительно/adv, живо/adv",
                           "finally: eventually/adv, lastly/adv", "almost: nearly/adv", "slowly: gradually/adv"}));
    EXPECT_EQ(AdverbKind("наконец", {}, nullptr), "time");
    EXPECT_EQ(AdverbKind("едва", {}, nullptr), "degree");
    EXPECT_EQ(AdverbKind("тихо", {{"КР_ПРИЛ", {}}}, nullptr), "manner");
    EXPECT_EQ(AdverbKind("там", {{"Н", {}}}, nullptr), "");
}
