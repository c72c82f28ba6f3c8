// The morphology engine beside Apertium's lt-proc over the same word list and the same forms: every form
// of a ~1,000-noun dictionary generated from Apertium's Russian paradigms; ours reads the dictionary made
// of that table (qxmorphfixture's writer), the peer an analyser compiled by lt-comp from the same table
// (one entry per form and reading, with Apertium's tags), so neither side loads more forms than the other.
//
// BM_VsLtProc/0 (file mode), /1 (memory mode): both sides as whole processes started the same way
// (posix_spawn, the list on standard input, the output read from a pipe, wall time from the start to the
// exit), start-up and dictionary loading included: ours is the console driver qxmorph, the peer
// `lt-proc -w` over the compiled fixture. The two take turns, seven times, the one to go first changing
// from turn to turn; the counters are the medians ours_ms and ltproc_ms and ratio = ours_ms / ltproc_ms
// (below 1: ours is faster), with the load average and the cores ("load", "cores") and the label naming
// the peer's analyser. Every run's output is checked: ours must be the answers of the engine in this
// process, and of the words lt-proc reads as nouns, at least 99% must have our normal forms among its
// lemmas (counter "agree").
// BM_GetBaseForm_Memory, BM_GetBaseForm_File: the engine alone, in-process, the dictionary opened before
// the timing starts. The file-mode runs over a quarter, a half and all of the list show the time per
// character staying flat: linear in total word length.
// On a shared machine pin the benchmark (both sides inherit it):
//   taskset -c 6,7 build/release/texttools/morphy/bench_morphy
#include "texttools/morphy/TMorphy.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"

#include "foundation/core/ValList.h"
#include "foundation/testsupport/ChildProgram.h"
#include "web/bench/BenchMachine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Dictionary {
    QTemporaryDir dir;
    QStringList forms;
    qsizetype chars = 0;
    QString peerAnalyser; // lt-comp's analyser of the same table
    bool ok = false;
};

// An Apertium dictionary of the fixture's table: each form (lower case, as lt-proc reads the list) with
// its reading, "lemma<n><gender><animacy><number><case>" in Apertium's tags. Lines of the table:
// "lemma#gender#animacy <TAB> FORM <TAB> С <TAB> case,number <TAB> gender,animacy".
QByteArray peerDictionary(const QString &table)
{
    static const QHash<QString, QString> tags = {
        {QStringLiteral("им"), QStringLiteral("nom")}, {QStringLiteral("рд"), QStringLiteral("gen")},
        {QStringLiteral("дт"), QStringLiteral("dat")}, {QStringLiteral("вн"), QStringLiteral("acc")},
        {QStringLiteral("тв"), QStringLiteral("ins")}, {QStringLiteral("пр"), QStringLiteral("prp")},
        {QStringLiteral("ед"), QStringLiteral("sg")},  {QStringLiteral("мн"), QStringLiteral("pl")}};
    QSet<QString> symbols{QStringLiteral("n")};
    QString entries;
    for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        const QStringList key = cells.value(0).split(u'#');
        const QStringList caseNumber = cells.value(3).split(u',');
        if (key.size() != 3 || caseNumber.size() != 2)
            continue;
        const QStringList reading = {QStringLiteral("n"), key[1], key[2], tags.value(caseNumber[1]), tags.value(caseNumber[0])};
        entries += QStringLiteral("<e><p><l>") + cells.value(1).toLower() + QStringLiteral("</l><r>") + key[0];
        for (const QString &tag : reading) {
            symbols.insert(tag);
            entries += QStringLiteral("<s n=\"") + tag + QStringLiteral("\"/>");
        }
        entries += QStringLiteral("</r></p></e>\n");
    }
    QString sdefs;
    for (const QString &tag : symbols)
        sdefs += QStringLiteral("<sdef n=\"") + tag + QStringLiteral("\"/>");
    const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dictionary>\n<alphabet>") + letters +
            letters.toUpper() + QStringLiteral("</alphabet>\n<sdefs>") + sdefs +
            QStringLiteral("</sdefs>\n<section id=\"main\" type=\"standard\">\n") + entries +
            QStringLiteral("</section>\n</dictionary>\n"))
        .toUtf8();
}

Dictionary &dictionary()
{
    static Dictionary d = [] {
        Dictionary out;
        const QString table = QString::fromUtf8(
            qx::test::RunChild(QStringLiteral("python3"),
                               {QStringLiteral(QX_SOURCE_DIR "/texttools/tests/morphy/ltproc_paradigms.py"),
                                QStringLiteral("--count"), QStringLiteral("1000")})
                .out);
        for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
            out.forms.append(line.section(u'\t', 1, 1));
            out.chars += out.forms.last().size();
        }
        QString error;
        out.ok = !out.forms.isEmpty() && qx::WriteMorphyFixture(out.dir.path(), table, {}, &error);
        if (!out.ok)
            std::fprintf(stderr, "no dictionary: %s (is lt-proc installed?)\n", qPrintable(error));
        const QString dix = out.dir.filePath(QStringLiteral("peer.dix"));
        out.peerAnalyser = out.dir.filePath(QStringLiteral("peer.bin"));
        QFile f(dix);
        const QByteArray bytes = peerDictionary(table);
        if (out.ok && (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dix));
            out.ok = false;
        }
        f.close();
        if (out.ok) {
            const qx::test::ChildResult comp = qx::test::RunChild(QStringLiteral("lt-comp"), {QStringLiteral("lr"), dix, out.peerAnalyser});
            out.ok = comp.Ok();
            if (!out.ok)
                std::fprintf(stderr, "lt-comp failed: %s\n", comp.err.constData());
        }
        return out;
    }();
    return d;
}

void getBaseForms(benchmark::State &state, bool memory, qsizetype count)
{
    Dictionary &d = dictionary();
    if (!d.ok) {
        state.SkipWithError("no dictionary");
        return;
    }
    auto *options = new TValList;
    if (memory)
        options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
    TMorphy morphy(options, QStringLiteral("rus"), d.dir.path());
    qsizetype chars = 0;
    for (qsizetype i = 0; i < count; ++i)
        chars += d.forms[i].size();
    for (auto _ : state) {
        for (qsizetype i = 0; i < count; ++i)
            delete morphy.GetBaseForm(d.forms[i]);
    }
    state.counters["words"] = double(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * chars); // "bytes" here are characters
}

void BM_GetBaseForm_Memory(benchmark::State &state)
{
    getBaseForms(state, true, dictionary().forms.size());
}

void BM_GetBaseForm_File(benchmark::State &state)
{
    const qsizetype all = dictionary().forms.size();
    getBaseForms(state, false, all * state.range(0) / 4);
}

QString fold(const QString &s)
{
    return s.toUpper().replace(u'Ё', u'Е');
}

// What qxmorph prints for the list: the answers of the engine in this process.
const QByteArray &expectedAnswers()
{
    static const QByteArray answers = [] {
        Dictionary &d = dictionary();
        auto *options = new TValList;
        options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
        TMorphy morphy(options, QStringLiteral("rus"), d.dir.path());
        QString out;
        for (const QString &form : d.forms) {
            std::unique_ptr<TValList> list(morphy.GetBaseForm(form.toUpper()));
            QStringList bases;
            for (int32_t i = 0; i < list->GetCount(); ++i)
                bases.append(list->GetVal(i)->AsString());
            out += form + u'\t' + bases.join(u'|') + u'\n';
        }
        return out.toUtf8();
    }();
    return answers;
}

// Of the words lt-proc reads as nouns, the share whose normal forms from us are all among its lemmas.
double agreement(const QByteArray &ours, const QByteArray &peer)
{
    const QStringList a = QString::fromUtf8(ours).split(u'\n', Qt::SkipEmptyParts);
    const QStringList b = QString::fromUtf8(peer).split(u'\n', Qt::SkipEmptyParts);
    if (a.size() != b.size())
        return 0;
    static const QRegularExpression lemma(QStringLiteral("^([^<]*)<n>"));
    int nouns = 0, agree = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QSet<QString> lemmas;
        const QStringList readings = b[i].mid(1, b[i].size() - 2).split(u'/');
        for (qsizetype r = 1; r < readings.size(); ++r) {
            const QRegularExpressionMatch m = lemma.match(readings[r]);
            if (m.hasMatch())
                lemmas.insert(fold(m.captured(1)));
        }
        if (lemmas.isEmpty())
            continue;
        ++nouns;
        const QStringList mine = a[i].section(u'\t', 1).split(u'|', Qt::SkipEmptyParts);
        agree += !mine.isEmpty() && std::all_of(mine.begin(), mine.end(), [&](const QString &m) { return lemmas.contains(fold(m)); });
    }
    return nouns ? double(agree) / nouns : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_VsLtProc(benchmark::State &state)
{
    Dictionary &d = dictionary();
    if (!d.ok) {
        state.SkipWithError("no dictionary");
        return;
    }
    const bool memory = state.range(0) == 1;
    const QByteArray ourInput = (d.forms.join(u'\n') + u'\n').toUtf8();
    const QByteArray peerInput = (d.forms.join(u'\n').toLower() + u'\n').toUtf8();
    QStringList ourArgs;
    if (memory)
        ourArgs << QStringLiteral("--memory");
    ourArgs << d.dir.path() << QStringLiteral("rus") << QStringLiteral("base") << QStringLiteral("-");
    const QStringList peerArgs{QStringLiteral("-w"), d.peerAnalyser};
    std::vector<double> ours, peer;
    double agree = 1;
    int turn = 0;
    for (auto _ : state) {
        qx::test::ChildResult a, b;
        const auto runOurs = [&] {
            QElapsedTimer t;
            t.start();
            a = qx::test::RunChild(QStringLiteral(QXMORPH_PATH), ourArgs, ourInput);
            ours.push_back(t.nsecsElapsed() / 1e6);
        };
        const auto runPeer = [&] {
            QElapsedTimer t;
            t.start();
            b = qx::test::RunChild(QStringLiteral("lt-proc"), peerArgs, peerInput);
            peer.push_back(t.nsecsElapsed() / 1e6);
        };
        if (turn++ % 2 == 0) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
        state.SetIterationTime(ours.back() / 1e3);
        if (!a.Ok() || !b.Ok() || a.out != expectedAnswers()) {
            state.SkipWithError(a.Ok() && b.Ok() ? "qxmorph's answers differ from the engine's" : "a side failed");
            return;
        }
        agree = std::min(agree, agreement(a.out, b.out));
        if (agree < 0.99) {
            state.SkipWithError("the normal forms disagree with lt-proc's lemmas");
            return;
        }
    }
    state.counters["words"] = double(d.forms.size());
    state.counters["ours_ms"] = median(ours);
    state.counters["ltproc_ms"] = median(peer);
    state.counters["ratio"] = median(ours) / median(peer);
    state.counters["agree"] = agree;
    state.SetLabel("peer: lt-proc over lt-comp's analyser of the same forms");
    qx::bench::NoteMachine(state);
}

BENCHMARK(BM_GetBaseForm_Memory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetBaseForm_File)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VsLtProc)->Arg(0)->Arg(1)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
