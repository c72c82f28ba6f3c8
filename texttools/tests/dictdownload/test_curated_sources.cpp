// Every entry of the curated sources the program ships (texttools/synonymizer/curated/) is one a run can
// use: its head word and each synonym are known to the morphology built from the system's analyser with
// the entry's part of speech (a Russian verb's synonym with its aspect, reflexivity and objects), and each
// synonym takes the form of every form of its head (a Russian noun of another gender, marked /g, of every
// plural form: a run takes it there only). The morphology is built for the sources' words only
// (the analyser's patterns of them), as the program builds it, with the supplementary lexicon shipped
// beside the sources; each of its lines must be taken. A failure lists every entry and line to fix.
#include "foundation/testsupport/Sanitizers.h"
#include "texttools/synonymizer/CuratedBase.h"
#include "texttools/tests/synonymizer/SynFixture.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/SynAltMenu.h"
#include "texttools/synonymizer/SynMorphology.h"
#include "texttools/synonymizer/SynWordChars.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cur = qx::curated;

namespace {

QString sourceOf(int language)
{
    return QStringLiteral(QX_CURATED_SOURCES "/") + (language == 1 ? "curated_en.txt" : "curated_ru.txt");
}

void checkSource(int language)
{
    const QString source = sourceOf(language);
    if (!QFileInfo::exists(source))
        GTEST_SKIP() << "no source " << source.toStdString();
    QVector<cur::Entry> entries;
    QVector<cur::Fault> faults;
    QString error;
    ASSERT_TRUE(cur::ReadSource(source, entries, &faults, &error)) << error.toStdString();

    qx::opendicts::BuildRequest request;
    request.language = language;
    request.base = false;
    request.sources = qx::opendicts::DefaultSources(language);
    request.sources.lexicon = QStringLiteral(QX_CURATED_SOURCES "/") + qx::opendicts::LexiconFileOf(language);
    if (const QStringList missing = qx::opendicts::MissingPackages(request.sources); !missing.isEmpty())
        GTEST_SKIP() << "missing " << missing.join(' ').toStdString();
    QSet<QString> patterns;
    for (const cur::Entry &e : entries) {
        QStringList words{e.head};
        for (const cur::Synonym &s : e.kept)
            if (!s.word.contains(u' '))
                words.append(s.word);
        for (const QString &w : words) {
            patterns.insert(w.toLower() + "<*>");
            patterns.insert(qx::synonymizer::FoldYo(w.toLower()) + "<*>");
        }
    }
    request.sources.patterns = QStringList(patterns.begin(), patterns.end());
    request.sources.patterns.sort();
    QTemporaryDir dir;
    request.morphyFolder = dir.filePath("dicts/");
    request.baseFolder = dir.filePath("base/");
    qx::opendicts::BuildProgress progress;
    const qx::opendicts::BuildResult built = qx::opendicts::Build(request, progress, {});
    ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();
    std::unique_ptr<qx::SynMorphology> morphology = qx::DefaultSynMorphologyFactory()(
        nullptr, language == 1 ? QStringLiteral("eng") : QStringLiteral("rus"), request.morphyFolder);
    ASSERT_TRUE(morphology);
    faults += cur::CheckEntries(language, entries, *morphology);
    QStringList lines = built.lexiconFaults;
    for (const cur::Fault &f : faults)
        lines.append(QFileInfo(source).fileName() + ':' + f.Text());
    EXPECT_TRUE(lines.isEmpty()) << faults.size() << " of " << entries.size()
                                  << " entries cannot be used:\n"
                                  << lines.join('\n').toStdString();
}

} // namespace

TEST(CuratedSources, EveryRussianEntryInflects)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    checkSource(0);
}

TEST(CuratedSources, EveryEnglishEntryInflects)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    checkSource(1);
}

// The Russian base's nouns of another gender (/g) over the morphology built from the system's analyser:
// a run puts them into the plural forms of their heads, in their case, and leaves the singular forms.
TEST(CuratedSources, ARussianPluralOnlyPairReplacesThePluralOnly)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!QFileInfo::exists(sourceOf(0)))
        GTEST_SKIP() << "no source";
    synfix::DataRoot root;
    QVector<cur::Fault> faults;
    QString error;
    ASSERT_TRUE(cur::BuildBase(sourceOf(0), root.base(), &faults, &error)) << error.toStdString();
    qx::opendicts::BuildRequest request;
    request.language = 0;
    request.base = false;
    request.sources = qx::opendicts::DefaultSources(0);
    if (const QStringList missing = qx::opendicts::MissingPackages(request.sources); !missing.isEmpty())
        GTEST_SKIP() << "missing " << missing.join(' ').toStdString();
    request.sources.lexicon = QStringLiteral(QX_CURATED_SOURCES "/") + qx::opendicts::LexiconFileOf(0);
    request.sources.patterns = QStringList{"государство<*>", "страна<*>", "держава<*>", "автомобиль<*>",
                                           "машина<*>",      "автомашина<*>", "болезнь<*>", "заболевание<*>",
                                           "недуг<*>"};
    request.morphyFolder = root.path("projects/phpmorphy/dicts/");
    qx::opendicts::BuildProgress progress;
    const qx::opendicts::BuildResult built = qx::opendicts::Build(request, progress, {});
    ASSERT_TRUE(built.error.isEmpty()) << built.error.toStdString();

    qx::synonymizer::ReplacedWordList replaced;
    TSynonimizer syn(&replaced);
    syn.InitializeProject();
    ASSERT_EQ(syn.InitState(), 2) << syn.InitError().toStdString();
    syn.SetLanguage(0);
    syn.SetAllOptions(synfix::settings({{"SynonimizerphpMorphyLib/usephpmorphy", "1"}}));
    // The words of the text outside the morphology stay as they are.
    EXPECT_EQ(syn.SinonimizeText("Союз государств. Продажи автомобилей, лечение болезнями. Государство, автомобиль, болезнь."),
              "Союз стран. Продажи машин, лечение заболеваниями. Государство, автомобиль, болезнь.");
    // A pick from the alternatives menu is agreed the same way; a singular word keeps the pick as written.
    const auto first = [](int32_t) { return 0; };
    EXPECT_EQ(qx::synonymizer::AgreeWord("ГОСУДАРСТВО", "СТРАН", syn.GetMorphy(), first), "ГОСУДАРСТВ");
    EXPECT_EQ(qx::synonymizer::AgreeWord("МАШИНА", "АВТОМОБИЛЯМИ", syn.GetMorphy(), first), "МАШИНАМИ");
    EXPECT_EQ(qx::synonymizer::AgreeWord("СТРАНА", "ГОСУДАРСТВО", syn.GetMorphy(), first), "СТРАНА");
}
