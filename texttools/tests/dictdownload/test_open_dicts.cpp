// The build from the system's open dictionaries: Apertium analyses mapped to the readers' grammemes, the
// MyThes reader, the whole build on a slice of Debian's analysers (placed, checked, entered in the base
// list) and, through the console driver and the synonymizer's own driver, rewritten paragraphs whose
// forms lt-proc reads as agreeing with the words they replaced.
#include "DictServer.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/FileSetPlacement.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include "texttools/morphy/MorphologySet.h"
#include "texttools/morphy/TMorphy.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/synonymizer/SynonimizerStrings.h"

#include <QDirIterator>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using dictfix::readAll;
using namespace qx::opendicts;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A small MyThes file: heads, senses and marks as Debian's thesauri have them.
const char *kRussianThesaurus = "UTF-8\n"
                                "дом|2\n"
                                "(синоним)|здание|строение|жилой дом\n"
                                "(антоним)|улица\n"
                                "новый|1\n"
                                "(синоним)|свежий|новёхонький (прост.)\n"
                                "ребёнок|1\n"
                                "(синоним)|малыш|дитя\n"
                                "бросать|2\n"
                                "(синоним)|кидать\n"
                                "(связанный термин)|оставлять\n"
                                "быстрый|1\n"
                                "(сходный термин)|стремительный\n"
                                // Each synonym lists its head back (a common sense of both).
                                "здание|1\n(синоним)|дом|строение\n"
                                "строение|1\n(синоним)|здание|дом\n"
                                "свежий|1\n(синоним)|новый\n"
                                "малыш|1\n(синоним)|ребёнок\n"
                                "кидать|1\n(синоним)|бросать\n";

const char *kEnglishThesaurus = "UTF-8\n"
                                "house|3\n"
                                "(noun)|building (generic term)|home\n"
                                "(noun)|firm|business (generic term)\n"
                                "(verb)|shelter|put up\n"
                                "big|1\n"
                                "(adj)|large|small (antonym)|bigger (similar term)\n"
                                "fast|1\n"
                                "(adj)|quick (similar term)|slow (antonym)\n"
                                "child|1\n"
                                "(noun)|kid|youngster\n"
                                "throw|1\n"
                                "(verb)|hurl|cast\n"
                                "stone|1\n"
                                "(noun)|rock\n"
                                "be|1\n"
                                "(verb)|exist\n"
                                "home|1\n(noun)|house\n"
                                "large|1\n(adj)|big\n"
                                "kid|1\n(noun)|child\n"
                                "youngster|1\n(noun)|child\n"
                                "hurl|1\n(verb)|throw\n"
                                "cast|1\n(verb)|throw\n"
                                "rock|1\n(noun)|stone\n";

const QStringList kRussianSlice = {"дом<*>",    "здание<*>",      "строение<*>", "новый<*>",  "свежий<*>",
                                   "ребёнок<*>", "малыш<*>",       "бросать<*>",  "кидать<*>", "быстрый<*>",
                                   "стремительный<*>", "стоять<*>", "вода<*>"};
const QStringList kEnglishSlice = {"house<*>", "home<*>",  "big<*>",  "large<*>", "fast<*>", "quick<*>", "child<*>",
                                   "kid<*>",   "throw<*>", "hurl<*>", "cast<*>",  "stone<*>", "rock<*>", "stand<*>",
                                   "be<*>",    "exist<*>"};

// "head: synonym/class.class, ..." for each entry.
QStringList entryTexts(const QVector<ThesaurusEntry> &entries)
{
    QStringList out;
    for (const ThesaurusEntry &e : entries) {
        QStringList synonyms;
        for (qsizetype i = 0; i < e.synonyms.size(); ++i)
            synonyms.append(e.synonyms[i] + (i < e.classes.size() && !e.classes[i].isEmpty()
                                                 ? "/" + e.classes[i].join('.')
                                                 : QString()));
        out.append(e.word + ": " + synonyms.join(", "));
    }
    return out;
}

const char *kRussianText = "Новый дом стоял у воды. В новом доме дети бросали камни в быстрые воды.";
const char *kEnglishText = "The big house stood near the fast water. The children threw stones at the bigger houses. "
                           "The house was there.";

// A fresh data root with the thesaurus of a language and a slice of its analyser as the sources.
struct SliceRoot {
    explicit SliceRoot(int language) : language(language)
    {
        writeFile(dir.path() + "/thesaurus.dat", language == 1 ? kEnglishThesaurus : kRussianThesaurus);
        QDir().mkpath(dir.path() + "/projects/list");
        sources = DefaultSources(language);
        sources.thesaurus = dir.path() + "/thesaurus.dat";
        sources.patterns = language == 1 ? kEnglishSlice : kRussianSlice;
        // The small thesaurus alone says which senses are common (its words are no WordNet senses).
        sources.wordnet.clear();
    }
    QString projects(const QString &rel) const { return dir.path() + "/projects/" + rel; }
    QString dicts(const QString &name = QString()) const { return projects("phpmorphy/dicts/" + name); }
    QString baseFolder() const { return projects(language == 1 ? "synlib/base_en/" : "synlib/base/"); }
    BuildRequest request() const
    {
        BuildRequest r;
        r.language = language;
        r.sources = sources;
        r.morphyFolder = dicts();
        r.baseFolder = baseFolder();
        r.baseFile = "ru_sdb.db";
        return r;
    }
    int language;
    QTemporaryDir dir;
    Sources sources;
};

// The forms the engine puts `word` into to match `pattern`.
QStringList formsLike(TMorphy &morphy, const char *word, const char *pattern)
{
    std::unique_ptr<TValList> forms(
        morphy.TransformWordByPatternWord(QString::fromUtf8(word), QString::fromUtf8(pattern)));
    QStringList got;
    for (int i = 0; forms && i < forms->GetCount(); ++i)
        got.append(forms->GetVal(i)->AsString());
    return got;
}

// Whether the engine reads `form` as a form of `lemma` of part of speech `pos` with `grammeme`; `readings`
// gets every reading it gives.
bool readsAs(TMorphy &morphy, const char *form, const char *lemma, const char *pos, const char *grammeme,
             QStringList &readings)
{
    bool found = false;
    for (const TMorphy_Lexeme &l : morphy.GetLexemes(QString::fromUtf8(form)))
        for (const TMorphy_Reading &r : l.readings) {
            readings.append(l.normalForm + ' ' + r.pos + ' ' + r.grammems.join(','));
            found = found || (l.normalForm == QString::fromUtf8(lemma) && r.pos == QString::fromUtf8(pos) &&
                              r.grammems.contains(QString::fromUtf8(grammeme)));
        }
    return found;
}

} // namespace

TEST(OpenDictsMapping, AnalysesBecomeTheReadersGrammemes)
{
    const struct {
        int language;
        const char *line;
        const char *pos;       // empty: left out
        const char *grammems;  // sorted, comma-separated
        const char *common;
    } cases[] = {
        // Nouns: case, number and gender (what their adjectives and verbs agree with), animacy where it
        // selects the accusative of their adjectives (masculine singular, plural).
        {0, "дом<n><m><nn><sg><prp>:доме", "С", "ед,мр,но,пр", ""},
        {0, "ребёнок<n><m><aa><pl><nom>:дети", "С", "им,мн,мр,од", ""},
        {0, "сад<n><m><nn><sg><loc>:саду", "С", "ед,мр,но,пр", ""},
        {0, "книга<n><f><nn><sg><acc>:книгу", "С", "вн,ед,жр", ""},
        {0, "книга<n><f><nn><pl><acc>:книги", "С", "вн,жр,мн,но", ""},
        {0, "сирота<n><mf><aa><sg><nom>:сирота", "С", "ед,жр,им,мр,од", ""},
        {0, "Маша<np><ant><f><sg><gen>:Маши", "С", "ед,жр,рд", "имя"},
        // Adjectives agree in gender, number and case; the animate accusative says so.
        {0, "новый<adj><sint><f><an><sg><ins>:новой", "П", "ед,жр,тв", ""},
        {0, "новый<adj><sint><m><aa><sg><acc>:нового", "П", "вн,ед,мр,од", ""},
        {0, "новый<adj><sint><mfn><an><pl><nom>:новые", "П", "им,мн", ""},
        {0, "новый<adj><sint><short><f><sg>:нова", "КР_ПРИЛ", "ед,жр", ""},
        {0, "быстрый<adj><sint><comp>:быстрее", "П", "сравн", ""},
        {0, "свой<det><pos><f><an><sg><acc>:свою", "П", "вн,ед,жр", ""},
        // Verbs: aspect and transitivity are the lemma's own.
        {0, "бросать<vblex><impf><tv><inf>:бросать", "ИНФИНИТИВ", "", "нс,пе"},
        {0, "бросать<vblex><impf><tv><pres><p3><sg>:бросает", "Г", "3л,ед,нст", "нс,пе"},
        {0, "бросить<vblex><perf><tv><past><f><sg>:бросила", "Г", "ед,жр,прш", "пе,св"},
        {0, "бросать<vblex><impf><tv><imp><p2><pl>:бросайте", "Г", "2л,мн,пвл", "нс,пе"},
        {0, "бросить<vblex><perf><tv><pp><pasv><f><an><sg><nom>:брошенная", "ПРИЧАСТИЕ", "ед,жр,им,прш,стр", "пе,св"},
        {0, "бросить<vblex><perf><tv><pp><pasv><short><m><sg>:брошен", "КР_ПРИЧАСТИЕ", "ед,мр,прш,стр", "пе,св"},
        {0, "бросить<vblex><perf><tv><pp><adv>:бросив", "ДЕЕПРИЧАСТИЕ", "прш", "пе,св"},
        {0, "в<pr>:в", "ПРЕДЛ", "", ""},
        {0, "ёлочный<adj><sint><m><an><sg><nom>:ёлочный", "П", "ед,им,мр", ""},
        // Left out: words the synonymizer never reads as one word, and unknown kinds.
        {0, "австралийский<adj><comp><m><an><sg><nom>:австралийскболее ий", "", "", ""},
        {0, "ООН<abbr>:ООН", "", "", ""},
        // English: only what must agree (English has no gram_list).
        {1, "house<n><pl>:houses", "NOUN", "pl", ""},
        {1, "Paris<np><loc><sg>:Paris", "NOUN", "sg", "prop"},
        {1, "Miss<n><sg>:Miss", "NOUN", "sg", "prop"}, // a capitalised common noun is a title, no synonym
        {1, "run<vblex><inf>:run", "VERB", "inf", ""},
        {1, "run<vblex><pres>:run", "VERB", "pres", ""},
        {1, "run<vblex><pri><p3><sg>:runs", "VERB", "3,pres,sg", ""},
        {1, "run<vblex><past>:ran", "VERB", "past", ""},
        // "was" tells person and number, no other past does: the synonym of "was" is "existed".
        {1, "be<vbser><past><p3><sg>:was", "VERB", "past", ""},
        {1, "run<vblex><pprs>:running", "VERB", "ing", ""},
        {1, "big<adj><sint><comp>:bigger", "ADJECTIVE", "comp", ""},
        {1, "big<adj><sint>:big", "ADJECTIVE", "", ""},
        {1, "café<n><sg>:café", "NOUN", "sg", ""},
        {1, "can<vaux><pres>+not<adv>:can't", "", "", ""},
        {1, "22-calibre<adj>:22-calibre", "", "", ""},
    };
    for (const auto &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        Analysis a;
        QVector<TableLine> lines;
        if (ParseAnalysis(line, a))
            lines = MapAnalysis(c.language, a);
        if (!*c.pos) {
            EXPECT_TRUE(lines.isEmpty()) << c.line;
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.line;
        QStringList g = lines[0].grammems, common = lines[0].common;
        g.sort();
        common.sort();
        EXPECT_EQ(lines[0].pos, QString::fromUtf8(c.pos)) << c.line;
        EXPECT_EQ(g.join(u','), QString::fromUtf8(c.grammems)) << c.line;
        EXPECT_EQ(common.join(u','), QString::fromUtf8(c.common)) << c.line;
        EXPECT_FALSE(lines[0].form.contains(u'Ё')) << c.line;
        EXPECT_EQ(lines[0].form, lines[0].form.toUpper()) << c.line;
    }
}

TEST(OpenDictsMapping, TableGroupsLemmasWithTheNormalFormFirst)
{
    QVector<Analysis> analyses;
    for (const char *line : {"бросать<vblex><impf><tv><past><mfn><pl><pass>:бросались",
                             "бросать<vblex><impf><tv><pres><p3><sg>:бросает",
                             "новый<adj><sint><f><nn><sg><acc>:новую", "новый<adj><sint><f><an><sg><acc>:новую",
                             "бросать<vblex><impf><tv><inf><pass>:бросаться", "новый<adj><sint><m><an><sg><nom>:новый",
                             "бросать<vblex><impf><tv><inf>:бросать", "дом<n><m><nn><sg><gen>:дома",
                             "дом<n><m><nn><pl><nom>:дома", "дом<n><m><nn><sg><nom>:дом"}) {
        Analysis a;
        ASSERT_TRUE(ParseAnalysis(QString::fromUtf8(line), a)) << line;
        analyses.append(a);
    }
    QHash<QString, QStringList> lemmas; // first form -> the lemma's rows
    QStringList order;
    QString current;
    for (const QString &row : MorphologyTable(0, analyses).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cols = row.split(u'\t');
        if (cols[0] != current) {
            current = cols[0];
            order.append(cols[1]);
        }
        lemmas[order.last()].append(cols.mid(1).join(u' '));
    }
    // The reflexive forms make a verb of their own; each lemma opens with its normal form.
    EXPECT_EQ(order, QStringList({"БРОСАТЬСЯ", "БРОСАТЬ", "НОВЫЙ", "ДОМ"}));
    EXPECT_EQ(lemmas["БРОСАТЬСЯ"].size(), 2);
    // The same form given with and without animacy keeps the row without.
    EXPECT_EQ(lemmas["НОВЫЙ"], QStringList({"НОВЫЙ П мр,ед,им", "НОВУЮ П жр,ед,вн"}));
    // The normal form, the nominative plural, then the other cases in their order.
    EXPECT_EQ(lemmas["ДОМ"], QStringList({"ДОМ С ед,им,мр,но", "ДОМА С мн,им,мр,но", "ДОМА С ед,рд,мр,но"}));
}

// Nouns in -а/-я share the dative and prepositional singular: an accusative given as the dative (the
// analyser's книгу) takes the prepositional form; other nouns and a right dative stay.
TEST(OpenDictsMapping, FirstDeclensionDativeIsThePrepositional)
{
    const struct {
        std::vector<const char *> lines;
        const char *dative; // the dative singular after mending
    } cases[] = {
        {{"книга<n><f><nn><sg><nom>:книга", "книга<n><f><nn><sg><dat>:книгу", "книга<n><f><nn><sg><acc>:книгу",
          "книга<n><f><nn><sg><prp>:книге"},
         "книге"},
        {{"мужчина<n><m><aa><sg><nom>:мужчина", "мужчина<n><m><aa><sg><dat>:мужчину",
          "мужчина<n><m><aa><sg><prp>:мужчине"},
         "мужчине"},
        {{"линия<n><f><nn><sg><nom>:линия", "линия<n><f><nn><sg><dat>:линии", "линия<n><f><nn><sg><prp>:линии"},
         "линии"},
        // Other declensions keep their own dative.
        {{"труд<n><m><nn><sg><nom>:труд", "труд<n><m><nn><sg><dat>:труду", "труд<n><m><nn><sg><prp>:труде"}, "труду"},
        {{"время<n><nt><nn><sg><nom>:время", "время<n><nt><nn><sg><dat>:времени", "время<n><nt><nn><sg><prp>:времени"},
         "времени"},
        // No prepositional form to take: the dative stays.
        {{"книга<n><f><nn><sg><nom>:книга", "книга<n><f><nn><sg><dat>:книгу"}, "книгу"},
    };
    for (const auto &c : cases) {
        QVector<Analysis> analyses;
        for (const char *line : c.lines) {
            Analysis a;
            ASSERT_TRUE(ParseAnalysis(QString::fromUtf8(line), a)) << line;
            analyses.append(a);
        }
        const QVector<Analysis> before = analyses;
        MendDatives(1, analyses);
        for (qsizetype i = 0; i < analyses.size(); ++i)
            EXPECT_EQ(analyses[i].form, before[i].form) << "English is left alone";
        MendDatives(0, analyses);
        ASSERT_EQ(analyses.size(), before.size());
        for (qsizetype i = 0; i < analyses.size(); ++i) {
            const bool dative = analyses[i].tags.contains("dat");
            EXPECT_EQ(analyses[i].form, dative ? QString::fromUtf8(c.dative) : before[i].form) << c.lines[i];
        }
    }
}

// The analyser spells a few paradigms with й before а, у, ы, э (бойа for боя): their lemmas go, others stay.
TEST(OpenDictsMapping, MisspelledParadigmsGo)
{
    QVector<Analysis> analyses;
    for (const char *line : {"бой<n><m><nn><sg><nom>:бой", "бой<n><m><nn><sg><gen>:бойа", "бой<n><m><nn><sg><dat>:бойу",
                             "район<n><m><nn><sg><gen>:района", "район<n><m><nn><sg><nom>:район",
                             "бой<vblex><impf><iv><inf>:бить"}) {
        Analysis a;
        ASSERT_TRUE(ParseAnalysis(QString::fromUtf8(line), a)) << line;
        analyses.append(a);
    }
    QVector<Analysis> english = analyses;
    DropMisspelledParadigms(1, english);
    EXPECT_EQ(english.size(), analyses.size()) << "English is left alone";
    DropMisspelledParadigms(0, analyses);
    QStringList left;
    for (const Analysis &a : analyses)
        left.append(a.form);
    EXPECT_EQ(left, QStringList({"района", "район", "бить"}));
}

TEST(OpenDictsBuild, MainBaseNameFollowsTheLanguageStrings)
{
    QTemporaryDir dir;
    EXPECT_EQ(MainBaseFileOf(0, dir.path()), qx::str::sc_general_synbasefile.BuiltIn());
    EXPECT_EQ(MainBaseFileOf(1, dir.path()), qx::str::sc_general_synbasefile.BuiltIn()); // no language file
    writeFile(dir.path() + "/list/language.en.bin", "[Const_List]\nsc_general_synbasefile=en_sdb.db\n");
    EXPECT_EQ(MainBaseFileOf(1, dir.path()), QString("en_sdb.db"));
    EXPECT_EQ(MainBaseFileOf(0, dir.path()), qx::str::sc_general_synbasefile.BuiltIn());
    writeFile(dir.path() + "/list/language.en.bin", "[Const_List]\nsc_general_synbasefile=../x.db\n");
    EXPECT_EQ(MainBaseFileOf(1, dir.path()), qx::str::sc_general_synbasefile.BuiltIn());
    // The shipped English file names a base of its own or the built-in one; never a path.
    const QString shipped = MainBaseFileOf(1, QStringLiteral(QX_SOURCE_DIR "/projects"));
    EXPECT_TRUE(qx::IsPlainFileName(shipped) && shipped.endsWith(".db")) << shipped.toStdString();
}

// The whole build on slices of both analysers: a set the readers take, a base, placed like downloads.
TEST(OpenDictsBuild, SliceMakesACheckedSetAndBase)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    for (int language : {0, 1}) {
        SliceRoot root(language);
        ASSERT_TRUE(MissingPackages(root.sources).isEmpty()) << MissingPackages(root.sources).join(' ').toStdString();
        BuildProgress progress;
        QVector<int> seen;
        progress.onPercent = [&](int p) { seen.append(p); };
        const BuildResult made = Build(root.request(), progress, {});
        ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
        EXPECT_EQ(seen.last(), 100);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GT(progress.analyses.load(), 0);
        const QString id = MorphyLangId(language);
        QStringList expected{"common_aut." + id + ".bin", "predict_aut." + id + ".bin", "morph_data." + id + ".bin",
                             "gramtab_txt_." + id + ".bin"};
        if (language == 0)
            expected.append("gram_list.ru_ru.bin");
        expected.append("ru_sdb.db");
        EXPECT_EQ(made.placed, expected);
        // Nothing staged is left behind; every file passes the download's full check.
        EXPECT_EQ(QDir(root.dicts()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  expected.size() - 1);
        for (const QString &name : expected)
            EXPECT_TRUE(qx::dicts::CheckFileFormat((name.endsWith(".db") ? root.baseFolder() : root.dicts()) + name,
                                                   name, true))
                << name.toStdString();
        qx::SqliteDatabase db;
        db.Open(root.baseFolder() + "ru_sdb.db", qx::SqliteDatabase::OpenMode::ReadOnly);
        EXPECT_EQ(qx::synbase::Count(db).toLongLong(), made.baseWords);
        // Synonyms the slice does not know, antonyms and words of two are not in the base.
        const auto stored = qx::synbase::LookupSynonyms(db, {language == 1 ? "house" : "дом"});
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(QStringList(qx::synbase::SynonymChoices(*stored).All()),
                  language == 1 ? QStringList({"home"}) : QStringList({"здание", "строение"}));
        // The set answers the engine.
        TMorphy morphy(nullptr, MorphyCode(language), root.dicts());
        std::unique_ptr<TValList> forms(morphy.TransformWordByPatternWord(language == 1 ? "ROCK" : "СТРОЕНИЕ",
                                                                           language == 1 ? "STONES" : "ЗДАНИЯМИ"));
        ASSERT_EQ(forms->GetCount() > 0, true);
        EXPECT_EQ(forms->GetVal(0)->AsString(), language == 1 ? "ROCKS" : "СТРОЕНИЯМИ");
        // A noun takes the form of a noun of its own gender only.
        forms.reset(morphy.TransformWordByPatternWord("ЗДАНИЕ", language == 1 ? "STONES" : "ДОМАМИ"));
        EXPECT_EQ(forms->GetCount(), 0);
    }
}

// The analyser marks homonymous lemmas (год², писать¹): a pattern of the plain word lists them, the
// morphology knows them under the word as written, and the marked lemma's own spellings (год¹а) stay out.
TEST(OpenDictsBuild, HomonymLemmasAreKnownAsTheWordItself)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    Analysis a;
    EXPECT_FALSE(ParseAnalysis(QString::fromUtf8("год¹<n><m><nn><sg><gen>:год¹а"), a));
    ASSERT_TRUE(ParseAnalysis(QString::fromUtf8("год²<n><m><nn><pl><gen>:лет"), a));
    const QVector<TableLine> mapped = MapAnalysis(0, a);
    ASSERT_EQ(mapped.size(), 1);
    EXPECT_EQ(mapped[0].form, "ЛЕТ");
    EXPECT_TRUE(mapped[0].lemma.endsWith("|ГОД")) << mapped[0].lemma.toStdString();

    SliceRoot root(0);
    root.sources.patterns = {"год<*>", "писать<*>", "дом<*>"};
    BuildProgress progress;
    const BuildResult made = Build(root.request(), progress, {});
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    TMorphy morphy(nullptr, MorphyCode(0), root.dicts());
    const struct {
        const char *word, *lemma, *pos;
    } cases[] = {{"ГОД", "ГОД", "С"}, {"ЛЕТ", "ГОД", "С"}, {"ГОДАМИ", "ГОД", "С"}, {"ПИСАТЬ", "ПИСАТЬ", "ИНФИНИТИВ"},
                 {"ПИШЕТ", "ПИСАТЬ", "Г"}, {"ДОМА", "ДОМ", "С"}};
    for (const auto &c : cases) {
        QStringList lemmas;
        for (const TMorphy_Lexeme &l : morphy.GetLexemes(QString::fromUtf8(c.word)))
            for (const TMorphy_Reading &r : l.readings)
                if (r.pos == QString::fromUtf8(c.pos))
                    lemmas.append(l.normalForm);
        EXPECT_TRUE(lemmas.contains(QString::fromUtf8(c.lemma))) << c.word << ": " << lemmas.join(' ').toStdString();
        EXPECT_FALSE(lemmas.join(' ').contains(QString::fromUtf8("¹"))) << c.word;
    }
}

TEST(OpenDictsBuild, FailuresAndStopLeaveTheInstalledFilesAlone)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    SliceRoot root(0);
    writeFile(root.dicts("common_aut.ru_ru.bin"), "old");
    const struct {
        const char *what;
        std::function<void(BuildRequest &)> change;
        bool stop;
        const char *error; // a part of the error
    } cases[] = {
        {"no lister", [](BuildRequest &r) { r.sources.lister = "/nonexistent/lt-paradigm"; }, false, "lt-paradigm"},
        {"lister fails", [](BuildRequest &r) { r.sources.analyser = "/nonexistent.bin"; }, false, "lt-paradigm"},
        {"nothing listed", [](BuildRequest &r) { r.sources.patterns = {"нетакогослова<*>"}; }, false, "rus-ukr"},
        {"no thesaurus", [](BuildRequest &r) { r.sources.thesaurus = "/nonexistent.dat"; }, false, "nonexistent.dat"},
        {"stopped", [](BuildRequest &) {}, true, "Выполнение прервано"},
    };
    for (const auto &c : cases) {
        BuildRequest request = root.request();
        c.change(request);
        std::stop_source stop;
        if (c.stop)
            stop.request_stop();
        BuildProgress progress;
        const BuildResult made = Build(request, progress, stop.get_token());
        EXPECT_TRUE(made.error.contains(QString::fromUtf8(c.error))) << c.what << ": " << made.error.toStdString();
        EXPECT_TRUE(made.placed.isEmpty()) << c.what;
        EXPECT_EQ(readAll(root.dicts("common_aut.ru_ru.bin")), QByteArray("old")) << c.what;
        EXPECT_FALSE(QFile::exists(root.baseFolder() + "ru_sdb.db")) << c.what;
        EXPECT_EQ(QDir(root.dicts()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"common_aut.ru_ru.bin"}))
            << c.what;
    }
}

// The dictionary window's path without the window: the checker asks, the build makes what it queued,
// the base gets its base-list entry, and the next check asks nothing.
TEST(OpenDictsBuild, CheckerFlowPlacesTheQueuedFilesAndListsTheBase)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    SliceRoot root(0);
    TFileToLoaderDictsDWChecker checker(0, root.dir.path());
    int asked = 0;
    QString result;
    checker.Hooks().ask = [&](const QString &) { return ++asked > 0; };
    checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        auto worker = qx::MakeWorker<qx::OpenDictsWorker>(&c, root.sources, std::function<void()>(),
                                                          [&](const QString &text) { result = text; });
        const qx::opendicts::BuildRequest request = qx::OpenDictsWorker::RequestFor(c, root.sources);
        EXPECT_TRUE(request.morphology && request.base);
        EXPECT_EQ(request.baseFile, TSynonimizer::MainBaseFile());
        worker->ProcessAction();
        EXPECT_TRUE(worker->WaitFor());
        for (const auto &f : c.Files())
            if (f->Required)
                EXPECT_EQ(qx::dicts::GetProgressString(*f), qx::str::dictsloadcomplete.Text()) << f->FileName.toStdString();
        return result.isEmpty();
    };
    EXPECT_TRUE(checker.ChekForStartSynonimizerService(true)) << result.toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readAll(root.projects("synlib/baselist.bin")),
              QString("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1)))").toUtf8());
    EXPECT_TRUE(checker.ChekForStartSynonimizerService(true));
    EXPECT_EQ(asked, 1);
}

// The supplementary lexicon a data folder has beside its bases (as the program ships it): the morphology
// its build makes reads and generates the forms of the words the analyser lacks, each inflected as its
// model (an adjective's cases, a verb with its aspect, a noun's plural), the models listed by the build
// without the slice naming them. A line whose model the analyser does not know with that part of speech,
// a word it knows already and a line out of format are reported and add nothing.
TEST(OpenDictsBuild, TheLexiconGivesTheMorphologyWordsTheAnalyserLacks)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    SliceRoot root(0);
    root.sources.patterns = {"дом<*>", "новый<*>"};
    writeFile(root.projects("synlib/") + LexiconFileOf(0), "# a supplementary lexicon\n"
                                                           "крупный\ta\tновый\n"
                                                           "обрести\tv\tприобрести\n"
                                                           "кинокартина\tn\tкартина\n"
                                                           "прочий\ta\tнетакогослова\n"
                                                           "хороший\tv\tновый\n"
                                                           "дом\tn\tкартина\n"
                                                           "строение n картина\n");
    TFileToLoaderDictsDWChecker checker(0, root.dir.path());
    BuildResult made;
    checker.Hooks().ask = [](const QString &) { return true; };
    checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        EXPECT_EQ(qx::OpenDictsWorker::RequestFor(c, root.sources).sources.lexicon,
                  root.projects("synlib/lexicon_ru.txt"));
        auto worker = qx::MakeWorker<qx::OpenDictsWorker>(&c, root.sources, std::function<void()>(),
                                                          [](const QString &) {});
        worker->ProcessAction();
        EXPECT_TRUE(worker->WaitFor());
        made = worker->Result();
        return made.error.isEmpty();
    };
    ASSERT_TRUE(checker.ChekForStartSynonimizerService(true)) << made.error.toStdString();
    EXPECT_EQ(made.lexiconLemmas, 3);
    const QString faults = made.lexiconFaults.join('\n');
    EXPECT_EQ(made.lexiconFaults.size(), 4) << faults.toStdString();
    for (const char *word : {"lexicon_ru.txt:5: прочий: the model нетакогослова is not known as a",
                             "lexicon_ru.txt:6: хороший: the model новый is not known as v",
                             "lexicon_ru.txt:7: дом: already known as n", "lexicon_ru.txt:8: not"})
        EXPECT_TRUE(faults.contains(QString::fromUtf8(word))) << word << "\n" << faults.toStdString();

    auto *options = new TValList;
    options->AddVal("IGNORE_PREDICT")->SetData(int32_t(1));
    TMorphy morphy(options, MorphyCode(0), root.dicts());
    const struct {
        const char *word, *pattern, *form;
    } made_forms[] = {{"КРУПНЫЙ", "НОВОГО", "КРУПНОГО"},        {"КРУПНЫЙ", "НОВОЙ", "КРУПНОЙ"},
                      {"КРУПНЫЙ", "НОВЫЕ", "КРУПНЫЕ"},          {"ДОМ", "КРУПНЫМИ", ""},
                      // a model's comparative is no pattern for the lexicon's adjective ("непростее")
                      {"КРУПНЫЙ", "НОВЕЕ", ""},
                      {"ОБРЕСТИ", "ПРИОБРЕТУТ", "ОБРЕТУТ"},     {"ОБРЕСТИ", "ПРИОБРЕЛА", "ОБРЕЛА"},
                      {"КИНОКАРТИНА", "КАРТИНАМИ", "КИНОКАРТИНАМИ"}, {"КИНОКАРТИНА", "ДОМАМИ", ""}};
    for (const auto &c : made_forms) {
        const QStringList got = formsLike(morphy, c.word, c.pattern);
        if (*c.form)
            EXPECT_TRUE(got.contains(QString::fromUtf8(c.form))) << c.word << " as " << c.pattern << ": "
                                                                 << got.join(' ').toStdString();
        else
            EXPECT_TRUE(got.isEmpty()) << c.word << " as " << c.pattern << ": " << got.join(' ').toStdString();
    }
    // The forms read back as the lemma's, of its part of speech; the verb perfective as its model.
    const struct {
        const char *form, *lemma, *pos, *grammeme;
    } read[] = {{"КРУПНОГО", "КРУПНЫЙ", "П", "рд"},
                {"ОБРЕТУ", "ОБРЕСТИ", "Г", "св"},
                {"ОБРЕТШИЙ", "ОБРЕСТИ", "ПРИЧАСТИЕ", "св"},
                {"КИНОКАРТИН", "КИНОКАРТИНА", "С", "мн"}};
    for (const auto &c : read) {
        QStringList readings;
        EXPECT_TRUE(readsAs(morphy, c.form, c.lemma, c.pos, c.grammeme, readings))
            << c.form << ": " << readings.join("; ").toStdString();
    }
}

// An irregular word names a model for its endings and gives its own stems (взять: возьм- where снять has
// сним-, взя- where it has сня-) or whole forms (тратить's imperative трать where коптить has копти): the
// morphology has the forms they make and none of the model's forms no stem fits. A line whose stems do not
// make the model into the word, one with a stem that fits no form of the model and one whose stems break
// the format are reported and add nothing. An item with nothing on the right leaves a form out (господь,
// which has no plural, from студент). A word the analyser knows only in part, without its normal form,
// takes its entry's paradigm in place of its own.
TEST(OpenDictsBuild, TheLexiconGivesAnIrregularWordItsOwnStems)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    SliceRoot root(0);
    root.sources.patterns = {"дом<*>"};
    root.sources.lexicon = root.projects("synlib/") + LexiconFileOf(0);
    writeFile(root.sources.lexicon, "взять\tv\tснять\tсним-=возьм- сня-=взя-\n"
                                    "тратить\tv\tкоптить\tкопч-=трач- копт-=трат- копти=трать коптите=тратьте\n"
                                    "брать\tv\tснять\tсним-=бер-\n"
                                    "отнять\tv\tснять\tсним-=отним- сня-=отня- сдх-=х-\n"
                                    "нести\tv\tснять\tсня-=нес\n"
                                    "понять\tv\tснять\t=пойм-\n"
                                    "мечтание\tn\tпитание\n"
                                    "господь\tn\tстудент\tстудент-=господ- студент=господь студенты= студентов= "
                                    "студентам= студентами= студентах=\n");
    BuildProgress progress;
    const BuildResult made = Build(root.request(), progress, {});
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    const QString faults = made.lexiconFaults.join('\n');
    EXPECT_EQ(made.lexiconLemmas, 4) << faults.toStdString();
    EXPECT_EQ(made.lexiconFaults.size(), 4) << faults.toStdString();
    for (const char *fault : {"lexicon_ru.txt:3: брать: the stems make the model снять into \"\", not the lemma",
                              "lexicon_ru.txt:4: отнять: no form of the model снять fits сдх-",
                              "lexicon_ru.txt:5: not", "lexicon_ru.txt:6: not"})
        EXPECT_TRUE(faults.contains(QString::fromUtf8(fault))) << fault << "\n" << faults.toStdString();

    auto *options = new TValList;
    options->AddVal("IGNORE_PREDICT")->SetData(int32_t(1));
    TMorphy morphy(options, MorphyCode(0), root.dicts());
    const struct {
        const char *word, *pattern, *form;
    } cases[] = {{"ВЗЯТЬ", "СНИМЕТ", "ВОЗЬМЕТ"},   {"ВЗЯТЬ", "СНИМУ", "ВОЗЬМУ"},     {"ВЗЯТЬ", "СНЯЛА", "ВЗЯЛА"},
                 {"ВЗЯТЬ", "СНЯТЫЙ", "ВЗЯТЫЙ"},    {"ВЗЯТЬ", "СНЯВШИХ", "ВЗЯВШИХ"}, {"ТРАТИТЬ", "КОПЧУ", "ТРАЧУ"},
                 {"ТРАТИТЬ", "КОПТИТ", "ТРАТИТ"}, {"ТРАТИТЬ", "КОПТИ", "ТРАТЬ"},    {"ТРАТИТЬ", "КОПТИТЕ", "ТРАТЬТЕ"},
                 {"ОТНЯТЬ", "СНЯЛА", ""},          {"БРАТЬ", "СНЯЛА", ""},          {"МЕЧТАНИЕ", "ПИТАНИЯМИ", "МЕЧТАНИЯМИ"},
                 {"ГОСПОДЬ", "СТУДЕНТОМ", "ГОСПОДОМ"}, {"ГОСПОДЬ", "СТУДЕНТА", "ГОСПОДА"}, {"ГОСПОДЬ", "СТУДЕНТАМИ", ""},
                 {"ГОСПОДЬ", "СТУДЕНТЫ", ""}};
    for (const auto &c : cases) {
        const QStringList got = formsLike(morphy, c.word, c.pattern);
        if (*c.form)
            EXPECT_EQ(got, QStringList{QString::fromUtf8(c.form)}) << c.word << " as " << c.pattern;
        else
            EXPECT_TRUE(got.isEmpty()) << c.word << " as " << c.pattern << ": " << got.join(' ').toStdString();
    }
    // The forms read back as the lemma's, a perfective verb as its model; a lemma the analyser has without
    // its normal form (мечтание: only "мечтаний") takes the entry's paradigm.
    QStringList readings;
    EXPECT_TRUE(readsAs(morphy, "ВОЗЬМУТ", "ВЗЯТЬ", "Г", "св", readings)) << readings.join("; ").toStdString();
    EXPECT_TRUE(readsAs(morphy, "МЕЧТАНИЕ", "МЕЧТАНИЕ", "С", "им", readings)) << readings.join("; ").toStdString();
}

// English takes the lexicon the same way: a verb its past and -ing spelling, an adjective its comparison,
// an irregular verb the forms its line gives (slay like draw: slew, slain).
TEST(OpenDictsBuild, TheEnglishLexiconGivesVerbsAndAdjectivesTheirForms)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    SliceRoot root(1);
    root.sources.patterns = {"house<*>"};
    root.sources.lexicon = root.projects("synlib/") + LexiconFileOf(1);
    writeFile(root.sources.lexicon, "grab\tv\tstab\ntardy\ta\thardy\nslay\tv\tdraw\tdraw-=slay- drew=slew drawn=slain\n");
    BuildProgress progress;
    const BuildResult made = Build(root.request(), progress, {});
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    EXPECT_EQ(made.lexiconLemmas, 3) << made.lexiconFaults.join('\n').toStdString();
    // Without the engine's guesses for unknown words: the forms are the dictionary's own.
    auto *options = new TValList;
    options->AddVal("IGNORE_PREDICT")->SetData(int32_t(1));
    TMorphy morphy(options, MorphyCode(1), root.dicts());
    const struct {
        const char *word, *pattern, *form;
    } cases[] = {{"GRAB", "STABBED", "GRABBED"}, {"GRAB", "STABBING", "GRABBING"}, {"GRAB", "STABS", "GRABS"},
                 {"TARDY", "HARDIER", "TARDIER"}, {"TARDY", "HARDIEST", "TARDIEST"},
                 // an irregular verb's own forms
                 {"SLAY", "DREW", "SLEW"},        {"SLAY", "DRAWN", "SLAIN"},        {"SLAY", "DRAWING", "SLAYING"},
                 {"SLAY", "DRAWS", "SLAYS"}};
    for (const auto &c : cases) {
        const QStringList got = formsLike(morphy, c.word, c.pattern);
        EXPECT_TRUE(got.contains(c.form)) << c.word << " as " << c.pattern << ": " << got.join(' ').toStdString();
    }
}

// With the main base already there (the curated base the program ships), the build makes the morphology
// and, beside it, the thesaurus's base as the broad base: listed under its own title, not made current,
// and the main base left as it was.
TEST(OpenDictsBuild, TheThesaurusBecomesTheBroadBaseBesideTheShippedOne)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    SliceRoot root(0);
    QDir().mkpath(root.baseFolder());
    QString error;
    QVector<ThesaurusEntry> shipped{{"дом", {"жилище"}, {{"noun"}}, {}}};
    ASSERT_TRUE(WriteSynonymBase(root.baseFolder() + "ru_sdb.db", shipped, {}, &error)) << error.toStdString();
    const QByteArray mainBefore = readAll(root.baseFolder() + "ru_sdb.db");
    TFileToLoaderDictsDWChecker checker(0, root.dir.path());
    QString result;
    checker.Hooks().ask = [](const QString &) { return true; };
    checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        const BuildRequest request = qx::OpenDictsWorker::RequestFor(c, root.sources);
        EXPECT_TRUE(request.morphology && request.base);
        EXPECT_EQ(request.baseFile, BroadBaseFileOf(0));
        auto worker = qx::MakeWorker<qx::OpenDictsWorker>(&c, root.sources, std::function<void()>(),
                                                          [&](const QString &text) { result = text; });
        worker->ProcessAction();
        EXPECT_TRUE(worker->WaitFor());
        return result.isEmpty();
    };
    EXPECT_TRUE(checker.ChekForStartSynonimizerService(true)) << result.toStdString();
    EXPECT_EQ(readAll(root.baseFolder() + "ru_sdb.db"), mainBefore);
    EXPECT_TRUE(qx::dicts::CheckFileFormat(root.baseFolder() + "ru_broad.db", "ru_broad.db", true));
    EXPECT_EQ(QString::fromUtf8(readAll(root.projects("synlib/baselist.bin"))),
              QString("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))"
                      "a:(ru_broad.db=d:(name=Широкая база (из тезаурусов))d:(readonly=0)d:(active=0)))"));
}

namespace {

// The morphology set's files in the dictionaries' folder (hidden staging folders left out).
QMap<QString, QByteArray> morphologySet(const SliceRoot &root)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(root.dicts()).entryList(QDir::Files))
        out[name] = readAll(root.dicts(name));
    return out;
}

} // namespace

// The console build killed as it begins each rename in turn, while a set made before is in place: the
// next start's check finds that set or the new one, every file of it, never a mix.
TEST(OpenDictsBuild, AKillAtAnyRenameLeavesTheOldSetOrTheNewOne)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    SliceRoot root(0);
    const QString home = "QUORVEX_HOME=" + root.dir.path();
    const auto build = [&](const QStringList &patterns, int killAt) {
        QStringList line{home, "ASAN_OPTIONS=detect_leaks=0"};
        if (killAt > 0)
            line << "strace" << "-f" << "-qq" << "-o" << "/dev/null" << "-e" << "trace=rename,renameat,renameat2" << "-e"
                 << QStringLiteral("inject=rename,renameat,renameat2:signal=SIGKILL:when=%1").arg(killAt);
        line << QXOPENDICTS << "--lang" << "rus" << "--thesaurus" << root.sources.thesaurus << "--patterns"
             << patterns.join(';');
        return qx::test::RunChild("env", line, {}, 120000, qx::test::ChildErrors::MergeErrors);
    };
    ASSERT_EQ(build(kRussianSlice.mid(0, 5), 0).exitCode, 0);
    // One file gone: the check asks for the set again, and the build makes and places all of it.
    ASSERT_TRUE(QFile::remove(root.dicts("predict_aut.ru_ru.bin")));
    const QMap<QString, QByteArray> before = morphologySet(root);
    const QDir folder(root.dicts());
    const auto restore = [&] {
        QDir(root.dicts()).removeRecursively();
        QDir(root.projects("synlib")).removeRecursively();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            writeFile(root.dicts(it.key()), it.value());
    };
    ASSERT_EQ(build(kRussianSlice, 0).exitCode, 0);
    const QMap<QString, QByteArray> after = morphologySet(root);
    ASSERT_EQ(after.size(), 5);
    ASSERT_NE(after.value("common_aut.ru_ru.bin"), before.value("common_aut.ru_ru.bin"));
    int kills = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 60);
        restore();
        const qx::test::ChildResult run = build(kRussianSlice, n);
        if (run.exitCode != -1) {
            EXPECT_EQ(run.exitCode, 0) << run.out.constData();
            EXPECT_EQ(morphologySet(root), after);
            break;
        }
        ++kills;
        TFileToLoaderDictsDWChecker checker(0, root.dir.path());
        const bool missing = checker.CheckForDownLoadPHPMorphyDicts();
        const QMap<QString, QByteArray> seen = morphologySet(root);
        EXPECT_TRUE(seen == before || seen == after) << seen.keys().join(' ').toStdString();
        EXPECT_EQ(missing, seen == before);
        EXPECT_FALSE(folder.entryList(QDir::Files | QDir::Hidden).join(' ').contains(".placing"));
    }
    EXPECT_GE(kills, 5);
}

// A build killed half-way leaves its stage folders beside the dictionaries; the next build removes them.
TEST(OpenDictsBuild, TheNextBuildRemovesTheStageFoldersOfAKilledOne)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    SliceRoot root(0);
    QStringList line{"QUORVEX_HOME=" + root.dir.path(), "ASAN_OPTIONS=detect_leaks=0"};
    const QStringList build = {QXOPENDICTS, "--lang", "rus", "--thesaurus", root.sources.thesaurus, "--patterns",
                               kRussianSlice.join(';')};
    const auto killedAt = [&](int n) {
        return QStringList{"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                           QStringLiteral("inject=rename,renameat,renameat2:signal=SIGKILL:when=%1").arg(n)}
               + build;
    };
    const auto stages = [&] {
        QStringList found;
        for (const QString &folder : {root.dicts(), root.baseFolder()})
            for (const QString &name : QDir(folder).entryList({".opendicts-*"}, QDir::Dirs | QDir::Hidden))
                found << folder + name;
        return found;
    };
    // Killed at each rename in turn until one finds the stage folders made (the renames of the
    // placement, after the building).
    for (int n = 1; stages().isEmpty(); ++n) {
        ASSERT_LT(n, 60);
        ASSERT_EQ(qx::test::RunChild("env", line + killedAt(n), {}, 120000, qx::test::ChildErrors::MergeErrors).exitCode, -1)
            << "the build ran through";
    }
    const qx::test::ChildResult again = qx::test::RunChild("env", line + build, {}, 120000, qx::test::ChildErrors::MergeErrors);
    ASSERT_EQ(again.exitCode, 0) << again.out.constData();
    EXPECT_EQ(stages(), QStringList());
}

// A build killed while it placed the set, its journal then damaged (cut): the next build looks at the
// journal before it clears anything, stops with the message that tells how to put the set right, and
// leaves the stage folder the journal names, the journal and the set as the kill left them.
TEST(OpenDictsBuild, AStageFolderADamagedJournalNamesStays)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    SliceRoot root(0);
    QStringList line{"QUORVEX_HOME=" + root.dir.path(), "ASAN_OPTIONS=detect_leaks=0"};
    const QStringList build = {QXOPENDICTS, "--lang", "rus", "--thesaurus", root.sources.thesaurus, "--patterns",
                               kRussianSlice.join(';')};
    const QString journal = qx::FileSetPlacement::JournalPath(root.dicts(), qx::MorphologySetName("ru_ru"));
    // Killed at each rename in turn until one lands in the placement (its journal there).
    for (int n = 1; !QFile::exists(journal); ++n) {
        ASSERT_LT(n, 60);
        ASSERT_EQ(qx::test::RunChild("env",
                                     line + QStringList{"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
                                                        "-e", QStringLiteral("inject=rename,renameat,renameat2:signal=SIGKILL:when=%1").arg(n)} +
                                         build,
                                     {}, 120000, qx::test::ChildErrors::MergeErrors)
                      .exitCode,
                  -1)
            << "the build ran through";
    }
    QByteArray bytes = readAll(journal);
    bytes.chop(1);
    writeFile(journal, bytes);
    // What the killed build left of its lock is no file of the set: the next look clears it.
    QFile::remove(qx::FileSetPlacement::LockPath(root.dicts(), qx::MorphologySetName("ru_ru")));
    const auto state = [&] {
        QMap<QString, QByteArray> files;
        QDirIterator it(root.dicts(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = readAll(path);
        }
        return files;
    };
    const QMap<QString, QByteArray> left = state();
    ASSERT_TRUE(std::any_of(left.keyBegin(), left.keyEnd(), [](const QString &p) { return p.contains("/.opendicts-"); }));
    const qx::test::ChildResult again = qx::test::RunChild("env", line + build, {}, 120000, qx::test::ChildErrors::MergeErrors);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(again.out).contains(qx::ProgramText(qx::str::set_journal_damaged, {journal})))
        << again.out.constData();
    const QMap<QString, QByteArray> after = state();
    EXPECT_EQ(after.keys(), left.keys());
    EXPECT_TRUE(after == left);
}

namespace {

// lt-proc's readings of each word: the tags a replacement must share with the word it replaced.
QHash<QString, QList<QSet<QString>>> readings(const QString &analyser, const QStringList &words, int language)
{
    const qx::test::ChildResult r =
        qx::test::RunChild("lt-proc", {"-w", analyser}, (words.join('\n').toLower() + "\n").toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    static const QSet<QString> russian{"n",   "np",   "adj", "vblex", "det",   "prn",  "nom",  "gen",  "dat",  "acc",
                                       "ins", "prp",  "sg",  "pl",    "pres",  "fut",  "past", "p1",   "p2",   "p3",
                                       "inf", "imp",  "comp", "short", "pp",   "pprs", "actv", "pasv", "m",    "f",
                                       "nt"};
    static const QSet<QString> english{"n",   "np",  "adj", "vblex", "vbser", "sg", "pl", "inf", "pres", "pri",
                                       "past", "pp", "ger", "pprs",  "p3", "comp", "sup"};
    const QSet<QString> &kept = language == 1 ? english : russian;
    static const QRegularExpression reading("/[^/<$]+((?:<[^>]+>)+)");
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    QHash<QString, QList<QSet<QString>>> out;
    for (qsizetype i = 0; i < words.size() && i < lines.size(); ++i) {
        auto it = reading.globalMatch(lines[i]);
        while (it.hasNext()) {
            QSet<QString> tags;
            for (const QString &t : it.next().captured(1).mid(1).chopped(1).split("><"))
                if (kept.contains(t))
                    tags.insert(t == u"np" ? QStringLiteral("n") : t == u"vbser" ? QStringLiteral("vblex") : t);
            // English tells person and number in the past of "be" only (was): "existed" fits it.
            if (language == 1 && tags.contains("past"))
                tags.subtract({"p3", "sg", "pl"});
            out[words[i]].append(tags);
        }
    }
    return out;
}

} // namespace

// The console driver builds each language's slice into a data root, and the synonymizer's console driver
// rewrites a paragraph with it: every word it replaced has a form that lt-proc reads with the same
// part of speech, case, number, gender (a noun's too), tense and person as the word it replaced.
TEST(OpenDictsBuild, ConsoleBuildRewritesParagraphsWithAgreeingForms)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    for (int language : {0, 1}) {
        SliceRoot root(language);
        if (language == 1)
            writeFile(root.projects("list/language.index.bin"), "[Type]\nL=1\n");
        qputenv("QUORVEX_HOME", root.dir.path().toUtf8());
        const qx::test::ChildResult built =
            qx::test::RunChild(QXOPENDICTS, {"--lang", language == 1 ? "eng" : "rus", "--thesaurus", root.sources.thesaurus,
                                             "--wordnet", "", "--patterns", root.sources.patterns.join(';')});
        ASSERT_EQ(built.exitCode, 0) << built.out.toStdString() << built.err.toStdString();
        EXPECT_TRUE(built.out.contains("placed common_aut")) << built.out.toStdString();
        // A second run finds nothing missing.
        EXPECT_TRUE(qx::test::RunChild(QXOPENDICTS, {"--lang", language == 1 ? "eng" : "rus"}).out.contains("nothing"));

        writeFile(root.dir.path() + "/text.txt", language == 1 ? kEnglishText : kRussianText);
        QList<QPair<QString, QString>> replaced;
        for (const char *seed : {"1", "2", "3"}) {
            const qx::test::ChildResult run = qx::test::RunChild(QXSYNONYMIZE, {"--seed", seed, root.dir.path() + "/text.txt"});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            for (const QString &line : QString::fromUtf8(run.err).split('\n')) {
                const QStringList cols = line.split('\t');
                if (cols.size() == 3 && cols[0] == "replace")
                    replaced.append({cols[1], cols[2]});
            }
        }
        QStringList words;
        for (const auto &[was, now] : replaced)
            words << was << now;
        const auto read = readings(root.sources.analyser, words, language);
        for (const auto &[was, now] : replaced) {
            bool agree = false;
            for (const QSet<QString> &a : read.value(was))
                agree = agree || read.value(now).contains(a);
            EXPECT_TRUE(agree) << was.toStdString() << " -> " << now.toStdString();
        }
        // Every word with a synonym of its grammar, in each run: the Russian дом has only neuter ones
        // (здание, строение) and stays; быстрый has a similar term, no synonym; "was" is an auxiliary.
        EXPECT_GE(replaced.size(), language == 1 ? 18 : 12) << words.join(' ').toStdString();
        for (const auto &[was, now] : replaced)
            EXPECT_FALSE(was.startsWith("дом")) << was.toStdString() << " -> " << now.toStdString();
    }
    qunsetenv("QUORVEX_HOME");
}
