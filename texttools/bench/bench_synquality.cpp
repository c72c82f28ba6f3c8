// How right a rewritten text reads: the synonymizer (qxsynonymize, the program's engine with its default
// settings) rewrites twenty news paragraphs of each language (texttools/bench/data/news_*.txt, some 1,500
// words each) with the dictionaries the program builds from Debian's open data (qxopendicts into a fresh
// data root), once per seed of its random choice; lt-proc of the same Apertium analysers reads the
// original and every rewriting (texttools/tests/SynReadings.h). Counters, over all seeds:
//   agree_pct    adjective-noun phrases of the original that still agree (Russian: gender, number, case,
//                the accusative's animacy; English: an article or determiner with its noun's number and
//                a/an with the next word), per cent;
//   same_pos_pct replaced words with the part of speech the original had in context, per cent;
//   replaced     replaced words per rewriting; replaced_pct the same per cent of the words;
//   phrases      the phrases counted per rewriting.
// A second measure rewrites the prose of the gold substitutes (texttools/bench/data/gold_*.txt, some 1,000
// words each, every word judged by an editor) the same way, as lexical substitution is measured:
//   precision_pct the replacements the gold substitutes accept, per cent of the replacements;
//   replaced_pct  replaced words per cent of all words; agree_pct and same_pos_pct as above.
// Each figure is given for both bases of a language: the curated base the program ships (its main
// base, built from texttools/synonymizer/curated/) and the broad base built from the thesaurus; and the
// second measure for each gold set there is (gold_*.txt; gold2_*.txt to gold5_*.txt: prose of other kinds,
// each written after the bases it first measured were frozen). Arguments: language (0 ru, 1 en), base (0 curated, 1 broad), gold set.
// QX_SYNQUALITY_FAULTS=1 prints every fault found. Needs lttoolbox, apertium, cg3, apertium-rus-ukr,
// apertium-eng-spa, mythes-ru, mythes-en-us and wordnet-base (scripts/packages.txt).
#include "texttools/bench/GoldSubstitutes.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/tests/SynReadings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stop_token>

namespace {

// Gold set 1 is news prose; sets 2 to 5 are prose of other kinds, each written after the bases it
// first measured were frozen.
constexpr int kGoldSets = 5;
QString goldName(int set) { return set == 1 ? QStringLiteral("gold") : QStringLiteral("gold%1").arg(set); }
const char *goldFile(int set)
{
    static const char *const kFiles[] = {"gold.txt", "gold.txt", "gold2.txt", "gold3.txt", "gold4.txt", "gold5.txt"};
    return kFiles[set];
}

constexpr int kSeeds = 5;

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

// A data root of one language whose main base is the curated one (or, for the broad base, the one built
// from the thesaurus), with the morphology built from the open data.
struct Root {
    QTemporaryDir dir;
    QString error;

    QString path(const QString &rel) const { return dir.filePath(rel); }
    QString baseFolder(int language) const
    {
        return path(language == 1 ? "projects/synlib/base_en" : "projects/synlib/base");
    }
    static QString mainBase(int language) { return language == 1 ? "en_sdb.db" : "ru_sdb.db"; }
    void prepare(int language)
    {
        copyFolder(QStringLiteral(QX_SOURCE_DIR "/projects/list"), path("projects/list"));
        if (language == 1) {
            QFile index(path("projects/list/language.index.bin"));
            index.open(QIODevice::WriteOnly | QIODevice::Truncate);
            index.write("[Type]\nL=1\n");
        }
        QDir().mkpath(baseFolder(language));
    }
    void write(const char *file, const QString &text) const
    {
        QFile f(path(file));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
};

// Fills synread::LexiconReadings with the forms the shipped lexicon gives: its models' analyses, as
// the analyser lists them, put on each word's stem as the morphology's build does.
bool readLexicon(int language, QString *error)
{
    namespace od = qx::opendicts;
    QVector<od::LexiconEntry> entries;
    QStringList faults;
    if (!od::ReadLexicon(QStringLiteral(QX_CURATED_OUT "/") + od::LexiconFileOf(language), entries, &faults, error))
        return false;
    od::Sources sources = od::DefaultSources(language);
    for (const od::LexiconEntry &e : entries)
        sources.patterns.append(e.model + QStringLiteral("<*>"));
    QVector<od::Analysis> analyses;
    std::stop_source never;
    if (!od::Enumerate(sources, analyses, never.get_token(), nullptr, error))
        return false;
    const qsizetype models = analyses.size();
    od::ApplyLexicon(language, entries, analyses);
    QHash<QString, QVector<synread::Reading>> &forms = synread::LexiconReadings(language);
    forms.clear();
    for (qsizetype i = models; i < analyses.size(); ++i)
        forms[analyses[i].form.toLower()].append(
            synread::ParseReading(analyses[i].lemma + u'<' + analyses[i].tags.join(QStringLiteral("><")) + u'>'));
    return true;
}

// One language: the curated root (the morphology and the broad base built there by qxopendicts) and the
// broad root (the same morphology, the broad base as its main base), the news text and the gold sets read.
struct Language {
    int id = 0;
    Root roots[2];
    QString text;
    QVector<synread::Word> original;
    QString error;
    struct Gold {
        QString error; // "no gold set" when the file is not there
        gold::Text text;
        gold::Judge judge;
        QVector<synread::Word> original;
    } golds[kGoldSets + 1];

    explicit Language(int language) : id(language)
    {
        text = readText(QStringLiteral(QX_SOURCE_DIR "/texttools/bench/data/") +
                        (language == 1 ? "news_en.txt" : "news_ru.txt"));
        if (text.isEmpty()) {
            error = "no fixture text";
            return;
        }
        Root &curated = roots[0], &broad = roots[1];
        curated.prepare(language);
        broad.prepare(language);
        const QString shipped = QStringLiteral(QX_CURATED_OUT "/") + (language == 1 ? "base_en/" : "base/") +
                                Root::mainBase(language);
        if (!QFile::copy(shipped, curated.baseFolder(language) + u'/' + Root::mainBase(language))) {
            curated.error = "no curated base " + shipped;
            // The build then makes the main base from the thesaurus: it is the broad base.
        }
        // The supplementary lexicon shipped beside the bases, as a fresh data folder has it.
        QFile::copy(QStringLiteral(QX_CURATED_OUT "/") + qx::opendicts::LexiconFileOf(language),
                    curated.path("projects/synlib/") + qx::opendicts::LexiconFileOf(language));
        qputenv("QUORVEX_HOME", curated.dir.path().toUtf8());
        const qx::test::ChildResult built =
            qx::test::RunChild(QXOPENDICTS, {"--lang", language == 1 ? "eng" : "rus"}, {}, 900000);
        if (!built.Ok()) {
            error = "qxopendicts: " + QString::fromUtf8(built.out + built.err);
            return;
        }
        copyFolder(curated.path("projects/phpmorphy/dicts"), broad.path("projects/phpmorphy/dicts"));
        // The base list the build wrote names the main base as the language has it.
        for (const char *list : {"projects/synlib/baselist.bin", "projects/synlib/baselist_en.bin"})
            QFile::copy(curated.path(list), broad.path(list));
        const QString thesaurusBase = curated.baseFolder(language) + u'/' +
                                      (curated.error.isEmpty() ? qx::opendicts::BroadBaseFileOf(language)
                                                               : Root::mainBase(language));
        if (!QFile::copy(thesaurusBase, broad.baseFolder(language) + u'/' + Root::mainBase(language)))
            broad.error = "no broad base " + thesaurusBase;
        // lt-proc does not know the lexicon's words the rewritings may hold: they are read as the
        // lexicon gives them, so that a replacement by one is judged by its lemma and class.
        if (!readLexicon(language, &error))
            return;
        if (!synread::Read(language, text, original, true, &error))
            return;
        for (Root &r : roots)
            r.write("text.txt", text);
        for (int set = 1; set <= kGoldSets; ++set) {
            Gold &g = golds[set];
            const QString file = QStringLiteral(QX_SOURCE_DIR "/texttools/bench/data/") + goldName(set) +
                                 (language == 1 ? "_en.txt" : "_ru.txt");
            if (!QFileInfo::exists(file)) {
                g.error = "no gold set " + file;
                continue;
            }
            if (!gold::Load(file, g.text, &g.error) || !g.judge.Prepare(language, g.text, &g.error) ||
                !synread::Read(language, g.text.plain, g.original, true, &g.error))
                continue;
            for (Root &r : roots)
                r.write(goldFile(set), g.text.plain);
        }
    }

    // The rewriting of one seed with one base (of the news text, or of a gold set's prose).
    bool rewrite(int base, int seed, QString &out, const char *file = "text.txt")
    {
        qputenv("QUORVEX_HOME", roots[base].dir.path().toUtf8());
        const qx::test::ChildResult run =
            qx::test::RunChild(QXSYNONYMIZE, {"--seed", QString::number(seed), roots[base].path(file)});
        if (!run.Ok()) {
            error = "qxsynonymize: " + QString::fromUtf8(run.err);
            return false;
        }
        out = QString::fromUtf8(run.out);
        return true;
    }

    // Why a measure of this base (and gold set) cannot run; empty when it can.
    QString unusable(int base, int set = 0) const
    {
        if (!error.isEmpty())
            return error;
        if (!roots[base].error.isEmpty())
            return roots[base].error;
        return set > 0 ? golds[set].error : QString();
    }
};

Language &language(int id)
{
    static std::unique_ptr<Language> made[2];
    if (!made[id])
        made[id] = std::make_unique<Language>(id);
    return *made[id];
}

QString label(int language, int base, int set = 0)
{
    return QStringLiteral("%1 %2%3").arg(language == 1 ? "en" : "ru", base == 1 ? "broad" : "curated",
                                         set > 0 ? QStringLiteral(" ") + goldName(set) : QString());
}

void BM_RewrittenTextReadsRight(benchmark::State &state)
{
    Language &l = language(int(state.range(0)));
    const int base = int(state.range(1));
    if (const QString why = l.unusable(base); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    synread::Figures total;
    int runs = 0;
    for (auto _ : state) {
        total = {};
        runs = 0;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            QString rewritten;
            QVector<synread::Word> after;
            QString error;
            if (!l.rewrite(base, seed, rewritten) || !synread::Read(l.id, rewritten, after, false, &error)) {
                state.SkipWithError((l.error + error).toUtf8().constData());
                return;
            }
            synread::Figures f;
            if (!synread::Compare(l.id, l.original, after, f)) {
                state.SkipWithError("the rewriting has another number of words");
                return;
            }
            total += f;
            ++runs;
        }
    }
    if (qEnvironmentVariableIntValue("QX_SYNQUALITY_FAULTS"))
        for (const QString &fault : total.faults)
            std::fprintf(stderr, "%s: %s\n", qPrintable(label(l.id, base)), fault.toUtf8().constData());
    auto pct = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
    state.counters["agree_pct"] = pct(total.agreeing, total.phrases);
    state.counters["same_pos_pct"] = pct(total.samePos, total.replaced);
    state.counters["replaced"] = double(total.replaced) / std::max(runs, 1);
    state.counters["replaced_pct"] = pct(total.replaced, total.words);
    state.counters["phrases"] = double(total.phrases) / std::max(runs, 1);
    state.SetLabel(label(l.id, base).toStdString());
}

void BM_RewrittenTextKeepsItsMeaning(benchmark::State &state)
{
    Language &l = language(int(state.range(0)));
    const int base = int(state.range(1)), set = int(state.range(2));
    if (const QString why = l.unusable(base, set); !why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    Language::Gold &g = l.golds[set];
    synread::Figures total;
    int accepted = 0, runs = 0;
    QStringList wrong;
    for (auto _ : state) {
        total = {};
        accepted = runs = 0;
        wrong.clear();
        for (int seed = 1; seed <= kSeeds; ++seed) {
            QString rewritten;
            QVector<synread::Word> after;
            QString error;
            if (!l.rewrite(base, seed, rewritten, goldFile(set)) ||
                !synread::Read(l.id, rewritten, after, false, &error)) {
                state.SkipWithError((l.error + error).toUtf8().constData());
                return;
            }
            synread::Figures f;
            if (!synread::Compare(l.id, g.original, after, f)) {
                state.SkipWithError("the rewriting has another number of words");
                return;
            }
            for (qsizetype i = 0; i < after.size(); ++i) {
                if (!synread::Changed(g.original[i], after[i]))
                    continue;
                if (g.judge.Accepts(g.text, i, after[i]))
                    ++accepted;
                else
                    wrong << QStringLiteral("%1 -> %2 {%3}").arg(g.original[i].text, after[i].text,
                                                                 g.text.accepted.value(i).join(", "));
            }
            total += f;
            ++runs;
        }
    }
    if (qEnvironmentVariableIntValue("QX_SYNQUALITY_FAULTS")) {
        for (const QString &fault : total.faults)
            std::fprintf(stderr, "%s grammar: %s\n", qPrintable(label(l.id, base, set)), fault.toUtf8().constData());
        for (const QString &fault : wrong)
            std::fprintf(stderr, "%s meaning: %s\n", qPrintable(label(l.id, base, set)), fault.toUtf8().constData());
    }
    auto pct = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
    state.counters["precision_pct"] = pct(accepted, total.replaced);
    state.counters["replaced_pct"] = pct(total.replaced, total.words);
    state.counters["agree_pct"] = pct(total.agreeing, total.phrases);
    state.counters["same_pos_pct"] = pct(total.samePos, total.replaced);
    state.counters["replaced"] = double(total.replaced) / std::max(runs, 1);
    state.counters["judged"] = double(g.text.judged);
    state.SetLabel(label(l.id, base, set).toStdString());
}

} // namespace

BENCHMARK(BM_RewrittenTextReadsRight)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_RewrittenTextKeepsItsMeaning)
    ->ArgsProduct({{0, 1}, {0, 1}, benchmark::CreateDenseRange(1, kGoldSets, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
