// Every entry of the curated sources the program ships (texttools/synonymizer/curated/) is one a run can
// use: its head word and each synonym are known to the morphology built from the system's analyser with
// the entry's part of speech (a Russian verb's synonym with its aspect, reflexivity and objects), and each
// synonym takes the form of every form of its head. The morphology is built for the sources' words only
// (the analyser's patterns of them), as the program builds it, with the supplementary lexicon shipped
// beside the sources; each of its lines must be taken. A failure lists every entry and line to fix.
#include "foundation/testsupport/Sanitizers.h"
#include "texttools/synonymizer/CuratedBase.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/SynMorphology.h"
#include "texttools/synonymizer/SynWordChars.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cur = qx::curated;

namespace {

void checkSource(int language)
{
    const QString source =
        QStringLiteral(QX_CURATED_SOURCES "/") + (language == 1 ? "curated_en.txt" : "curated_ru.txt");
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
