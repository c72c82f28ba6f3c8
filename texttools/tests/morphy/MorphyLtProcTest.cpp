// The engine against independent peers: Apertium's Russian analyser and generator (lt-proc over the
// rus-ukr pair) on a dictionary made from the generator's own noun paradigms, and hunspell's stems as a
// second opinion on normal forms.
#include "foundation/testsupport/ChildProgram.h"
#include "MorphyTestSupport.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace morphytest;

namespace {

const QString kData = QStringLiteral("/usr/share/apertium/apertium-rus-ukr");

// A non-zero exit is recorded but does not stop the test, since gtest's fatal ASSERT macros cannot
// be used in a function that returns a value; callers must check the output before indexing into
// it.
QString RunPeer(const QString &program, const QStringList &args, const QString &input)
{
    const qx::test::ChildResult r = qx::test::RunChild(program, args, input.toUtf8(), 300000);
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << " (see scripts/packages.txt): " << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

// Both sides of each word-set comparison pass through here, so neither letter case nor Ё against Е
// makes words differ.
QString Fold(QString s)
{
    return s.toUpper().replace(u'Ё', u'Е');
}

QSet<QString> SetOf(TValList *list)
{
    const QString joined = Joined(list);
    QSet<QString> out;
    for (const QString &s : joined.split(u'|', Qt::SkipEmptyParts))
        out.insert(Fold(s));
    return out;
}

// Builds the text Readings gives for one noun reading, so the grammemes must be sorted: рд, ед,
// жр, од becomes "С:ед,жр,од,рд".
QString Reading(QStringList grammems)
{
    std::sort(grammems.begin(), grammems.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return QStringLiteral("С:") + grammems.join(u',');
}

// Covers every tag the pattern in SetUp can capture; an absent key in a const hash would silently
// yield an empty string.
const QHash<QString, QString> &Tags()
{
    static const QHash<QString, QString> tags{
        {"nom", "им"}, {"gen", "рд"}, {"dat", "дт"}, {"acc", "вн"}, {"ins", "тв"}, {"prp", "пр"},
        {"sg", "ед"},  {"pl", "мн"},  {"m", "мр"},   {"f", "жр"},   {"nt", "ср"},  {"aa", "од"}, {"nn", "но"}};
    return tags;
}

struct Noun {
    QString normal;                  // the nominative singular
    QString g, a;                    // Apertium's gender and animacy tags
    QMap<QString, QString> cells;    // "case,number" (our grammemes) -> form
};

// SetUp runs before each test: the script's table fills m_nouns and m_forms, the dictionary is
// written from that same table, and the analyser then reads every form. A failed ASSERT there
// keeps the test body from running.
class MorphyLtProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString table =
            RunPeer(QStringLiteral("python3"),
                {QStringLiteral(QX_SOURCE_DIR "/texttools/tests/morphy/ltproc_paradigms.py"), QStringLiteral("--count"),
                 QStringLiteral("60")},
                QString());
        ASSERT_FALSE(table.isEmpty());
        for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList c = line.split(u'\t');
            ASSERT_EQ(c.size(), 5) << line.toStdString();
            Noun &n = m_nouns[c[0]];
            // Only a noun's first row sets its normal form, so the script must list the nominative
            // singular first.
            if (n.normal.isEmpty()) {
                const QStringList key = c[0].split(u'#');
                n.normal = c[1];
                n.g = key[1];
                n.a = key[2];
            }
            n.cells.insert(c[3], c[1]);
            m_forms.insert(c[1]);
        }
        ASSERT_GT(m_nouns.size(), 40);
        m_fixture = WriteFixture(table);
        m_morphy = Open(m_fixture.Path(), QStringLiteral("rus"), true);

        // The analyser's readings of every form, kept for the nouns of the table.
        const QStringList forms(m_forms.begin(), m_forms.end());
        // One form goes in per line, so output line i belongs to forms[i]. Only the analyser sees
        // lower case; results stay filed under the table's spelling.
        const QString analysed =
            RunPeer(QStringLiteral("lt-proc"), {QStringLiteral("-w"), kData + QStringLiteral("/rus-ukr.automorf.bin")},
                forms.join(u'\n').toLower() + u'\n');
        // Each match starts at the slash before a reading, so one line can give several. A reading
        // of кот tagged n, m, aa, pl, ins yields the key кот#m#aa, case ins and number pl.
        static const QRegularExpression reading(
            QStringLiteral("/([^/<$]+)<n><(m|f|nt)><(aa|nn)><(sg|pl)><(nom|gen|dat|acc|ins|prp)>"));
        const QStringList lines = analysed.split(u'\n');
        for (qsizetype i = 0; i < forms.size() && i < lines.size(); ++i) {
            auto it = reading.globalMatch(lines[i]);
            while (it.hasNext()) {
                const auto m = it.next();
                const QString key = m.captured(1) + u'#' + m.captured(2) + u'#' + m.captured(3);
                // Dropping lemmas outside the table also guarantees that later m_nouns[a.key]
                // lookups find an entry and never insert an empty noun.
                if (m_nouns.contains(key))
                    m_analyses[forms[i]].append({key, m.captured(5), m.captured(4)});
            }
        }
    }

    struct Analysis {
        QString key, kase, number;
    };
    QMap<QString, Noun> m_nouns;
    QSet<QString> m_forms;
    QHash<QString, QVector<Analysis>> m_analyses;
    // Declared before the engine so that it is destroyed after it, as the engine is opened on this
    // fixture's path.
    Fixture m_fixture;
    std::unique_ptr<TMorphy> m_morphy;
};

TEST_F(MorphyLtProc, NormalFormsAndReadingsAgreeWithTheAnalyser)
{
    int compared = 0;
    for (const QString &form : m_forms) {
        const QVector<Analysis> &analyses = m_analyses[form];
        if (analyses.isEmpty())
            continue; // the analyser does not know a form its generator makes
        QSet<QString> bases;
        QSet<QString> readings;
        for (const Analysis &a : analyses) {
            const Noun &n = m_nouns[a.key];
            // Readings the generator does not make for this form are the analyser's own business.
            if (n.cells.value(Tags()[a.kase] + u',' + Tags()[a.number]) != form)
                continue;
            bases.insert(Fold(n.normal));
            readings.insert(Reading({Tags()[a.kase], Tags()[a.number], Tags()[n.g], Tags()[n.a]}));
        }
        if (bases.isEmpty())
            continue;
        ++compared;
        EXPECT_EQ(SetOf(m_morphy->GetBaseForm(form)), bases) << form.toStdString();
        const QStringList ours = Readings(m_morphy->GetGramInfo(form)).split(u'|');
        EXPECT_EQ(QSet<QString>(ours.begin(), ours.end()), readings) << form.toStdString();
    }
    // Skipped forms must stay rare, or the test could pass having checked almost nothing: of 400
    // forms, at least 361 must be compared.
    EXPECT_GT(compared, int(m_forms.size()) * 9 / 10);
}

TEST_F(MorphyLtProc, AllFormsAgreeWithTheGenerator)
{
    QHash<QString, int> normals;
    for (const Noun &n : m_nouns)
        ++normals[n.normal];
    for (const Noun &n : m_nouns) {
        if (normals[n.normal] > 1)
            continue; // homonyms answer with the forms of every lemma
        QSet<QString> expected;
        for (const QString &f : n.cells)
            expected.insert(Fold(f));
        EXPECT_EQ(SetOf(m_morphy->GetAllForms(n.normal)), expected) << n.normal.toStdString();
    }
}

// Each noun put into the forms of the next noun's forms, against the generator making the same cells.
TEST_F(MorphyLtProc, TransformAgreesWithTheGenerator)
{
    const QStringList keys = m_nouns.keys();
    QStringList queries;
    struct Pair {
        QString word, pattern;
        QVector<int> lines;
    };
    QVector<Pair> pairs;
    // The step of 3 pairs key 0 with 1, 3 with 4, 6 with 7, so 45 nouns give 15 couples and, with
    // two patterns each, 30 pairs.
    for (qsizetype i = 0; i + 1 < keys.size(); i += 3) {
        const Noun &word = m_nouns[keys[i]];
        const Noun &other = m_nouns[keys[i + 1]];
        // The map is sorted by "case,number", so in a full paradigm these are the вн,ед and тв,мн
        // cells.
        for (const QString &pattern : {other.cells.first(), other.cells.last()}) {
            Pair p{word.normal, pattern, {}};
            for (const Analysis &a : m_analyses[pattern]) {
                if (m_nouns[a.key].cells.value(Tags()[a.kase] + u',' + Tags()[a.number]) != pattern)
                    continue;
                // A pattern with several readings adds one query for each, and the pair remembers
                // their positions because all queries go to the generator in a single run.
                p.lines.append(int(queries.size()));
                const QString lemma = keys[i].section(u'#', 0, 0);
                queries.append(QStringLiteral("^%1<n><%2><%3><%4><%5>$").arg(lemma, word.g, word.a, a.number, a.kase));
            }
            pairs.append(p);
        }
    }
    const QStringList generated =
        RunPeer(QStringLiteral("lt-proc"), {QStringLiteral("-g"), kData + QStringLiteral("/ukr-rus.autogen.bin")},
            queries.join(u'\n') + u'\n')
            .split(u'\n');
    // The stored positions index into this list, so a short output must stop the test here.
    ASSERT_GE(generated.size(), queries.size());
    int compared = 0;
    for (const Pair &p : pairs) {
        if (p.lines.isEmpty())
            continue;
        QSet<QString> expected;
        // lt-proc marks a form it cannot generate with a leading #, and such lines add nothing.
        for (int line : p.lines)
            if (!generated[line].trimmed().startsWith(u'#'))
                expected.insert(Fold(generated[line].trimmed()));
        // A pair with no generated form is not counted, yet the engine must still answer it with
        // an empty set.
        compared += expected.isEmpty() ? 0 : 1;
        EXPECT_EQ(SetOf(m_morphy->TransformWordByPatternWord(p.word, p.pattern)), expected)
            << p.word.toStdString() << " by " << p.pattern.toStdString();
    }
    EXPECT_GT(compared, 20);
}

TEST(MorphyHunspell, NormalFormsAgreeWithHunspellStems)
{
    const Fixture f = WriteFixture(HandTable());
    auto morphy = Open(f.Path(), QStringLiteral("rus"), false);
    const QStringList words{"СТАЛИ", "КОШКИ", "КОТА", "КОТАМИ", "СТАЛЬЮ", "КОШЕК", "БЫСТРОГО", "СТАЛО"};
    const QString out =
        RunPeer(QStringLiteral("hunspell"), {QStringLiteral("-s"), QStringLiteral("-d"), QStringLiteral("ru_RU")},
            words.join(u'\n') + u'\n');
    // A word with several stems takes several output lines, which gather in one set; lines without
    // a stem are passed over.
    QHash<QString, QSet<QString>> stems;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 2)
            stems[parts[0]].insert(Fold(parts[1]));
    }
    // A word without a hunspell stem passes only if the engine finds no normal form either.
    for (const QString &w : words)
        EXPECT_EQ(SetOf(morphy->GetBaseForm(w)), stems[w]) << w.toStdString();
}

} // namespace
