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
// QX_SYNQUALITY_FAULTS=1 prints every fault found. Needs lttoolbox, apertium, cg3, apertium-rus-ukr,
// apertium-eng-spa, mythes-ru, mythes-en-us and wordnet-base (scripts/packages.txt).
#include "texttools/bench/GoldSubstitutes.h"
#include "texttools/tests/SynReadings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSeeds = 5;

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One language's data root with the dictionaries built from the open data, and its text read.
struct Language {
    int id = 0;
    QTemporaryDir root;
    QString text;
    QVector<synread::Word> original;
    QString error;
    gold::Text goldText;
    gold::Judge judge;
    QVector<synread::Word> goldOriginal;

    explicit Language(int language) : id(language)
    {
        text = readText(QStringLiteral(QX_SOURCE_DIR "/texttools/bench/data/") +
                        (language == 1 ? "news_en.txt" : "news_ru.txt"));
        if (text.isEmpty()) {
            error = "no fixture text";
            return;
        }
        const QString list = root.filePath("projects/list");
        QDir().mkpath(list);
        for (const QString &name : QDir(QStringLiteral(QX_SOURCE_DIR "/projects/list")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/list/") + name, list + u'/' + name);
        if (language == 1) {
            QFile index(list + "/language.index.bin");
            index.open(QIODevice::WriteOnly | QIODevice::Truncate);
            index.write("[Type]\nL=1\n");
        }
        QFile source(root.filePath("text.txt"));
        source.open(QIODevice::WriteOnly | QIODevice::Truncate);
        source.write(text.toUtf8());
        source.close();
        qputenv("QUORVEX_HOME", root.path().toUtf8());
        const qx::test::ChildResult built =
            qx::test::RunChild(QXOPENDICTS, {"--lang", language == 1 ? "eng" : "rus"}, {}, 900000);
        if (!built.Ok()) {
            error = "qxopendicts: " + QString::fromUtf8(built.out + built.err);
            return;
        }
        if (!synread::Read(language, text, original, true, &error))
            return;
        if (!gold::Load(QStringLiteral(QX_SOURCE_DIR "/texttools/bench/data/") +
                            (language == 1 ? "gold_en.txt" : "gold_ru.txt"),
                        goldText, &error) ||
            !judge.Prepare(language, goldText, &error) ||
            !synread::Read(language, goldText.plain, goldOriginal, true, &error))
            return;
        QFile goldSource(root.filePath("gold.txt"));
        goldSource.open(QIODevice::WriteOnly | QIODevice::Truncate);
        goldSource.write(goldText.plain.toUtf8());
    }

    // The rewriting of one seed (of the news text, or of the gold substitutes' prose).
    bool rewrite(int seed, QString &out, const char *file = "text.txt")
    {
        qputenv("QUORVEX_HOME", root.path().toUtf8());
        const qx::test::ChildResult run =
            qx::test::RunChild(QXSYNONYMIZE, {"--seed", QString::number(seed), root.filePath(file)});
        if (!run.Ok()) {
            error = "qxsynonymize: " + QString::fromUtf8(run.err);
            return false;
        }
        out = QString::fromUtf8(run.out);
        return true;
    }
};

Language &language(int id)
{
    static std::unique_ptr<Language> made[2];
    if (!made[id])
        made[id] = std::make_unique<Language>(id);
    return *made[id];
}

void BM_RewrittenTextReadsRight(benchmark::State &state)
{
    Language &l = language(int(state.range(0)));
    if (!l.error.isEmpty()) {
        state.SkipWithError(l.error.toUtf8().constData());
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
            if (!l.rewrite(seed, rewritten) || !synread::Read(l.id, rewritten, after, false, &error)) {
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
            std::fprintf(stderr, "%s: %s\n", l.id == 1 ? "en" : "ru", fault.toUtf8().constData());
    auto pct = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
    state.counters["agree_pct"] = pct(total.agreeing, total.phrases);
    state.counters["same_pos_pct"] = pct(total.samePos, total.replaced);
    state.counters["replaced"] = double(total.replaced) / std::max(runs, 1);
    state.counters["replaced_pct"] = pct(total.replaced, total.words);
    state.counters["phrases"] = double(total.phrases) / std::max(runs, 1);
    state.SetLabel(l.id == 1 ? "en" : "ru");
}

void BM_RewrittenTextKeepsItsMeaning(benchmark::State &state)
{
    Language &l = language(int(state.range(0)));
    if (!l.error.isEmpty()) {
        state.SkipWithError(l.error.toUtf8().constData());
        return;
    }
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
            if (!l.rewrite(seed, rewritten, "gold.txt") || !synread::Read(l.id, rewritten, after, false, &error)) {
                state.SkipWithError((l.error + error).toUtf8().constData());
                return;
            }
            synread::Figures f;
            if (!synread::Compare(l.id, l.goldOriginal, after, f)) {
                state.SkipWithError("the rewriting has another number of words");
                return;
            }
            for (qsizetype i = 0; i < after.size(); ++i) {
                if (!synread::Changed(l.goldOriginal[i], after[i]))
                    continue;
                if (l.judge.Accepts(l.goldText, i, after[i]))
                    ++accepted;
                else
                    wrong << QStringLiteral("%1 -> %2 {%3}").arg(l.goldOriginal[i].text, after[i].text,
                                                                 l.goldText.accepted.value(i).join(", "));
            }
            total += f;
            ++runs;
        }
    }
    if (qEnvironmentVariableIntValue("QX_SYNQUALITY_FAULTS")) {
        for (const QString &fault : total.faults)
            std::fprintf(stderr, "%s grammar: %s\n", l.id == 1 ? "en" : "ru", fault.toUtf8().constData());
        for (const QString &fault : wrong)
            std::fprintf(stderr, "%s meaning: %s\n", l.id == 1 ? "en" : "ru", fault.toUtf8().constData());
    }
    auto pct = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
    state.counters["precision_pct"] = pct(accepted, total.replaced);
    state.counters["replaced_pct"] = pct(total.replaced, total.words);
    state.counters["agree_pct"] = pct(total.agreeing, total.phrases);
    state.counters["same_pos_pct"] = pct(total.samePos, total.replaced);
    state.counters["replaced"] = double(total.replaced) / std::max(runs, 1);
    state.counters["judged"] = double(l.goldText.judged);
    state.SetLabel(l.id == 1 ? "en" : "ru");
}

} // namespace

BENCHMARK(BM_RewrittenTextReadsRight)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RewrittenTextKeepsItsMeaning)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
