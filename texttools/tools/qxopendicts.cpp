// qxopendicts [--lang rus|eng|both] [--patterns P;P...] [--analyser FILE] [--thesaurus FILE] [--lister PROGRAM]
//             [--wordnet FOLDER]
// Under $QUORVEX_HOME, what the dictionary window's build makes: the morphology set and the main synonym
// base the synonymizer lacks for each language, from Debian's Apertium analysers and MyThes thesauri,
// through the same check and placement. --patterns takes lt-paradigm patterns (a slice of the analyser,
// "*<*>" by default); --wordnet names WordNet's folder for English (empty: none, the thesaurus alone).
// The supplementary lexicon is the data root's projects/synlib/lexicon_ru.txt (lexicon_en.txt), as the
// program ships it. Prints a line per language: seconds, files and sizes, the lexicon's lemmas taken (its
// lines left out on stderr); exit 0 when every language ended ready.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/DictDownload.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/SynonimizerStrings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QList<int> languages{0};
    QStringList patterns;
    QString analyser, thesaurus, lister, wordnet;
    bool wordnetGiven = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const bool value = i + 1 < args.size();
        if (args[i] == u"--lang" && value) {
            const QString l = args[++i];
            languages = l == u"both" ? QList<int>{0, 1} : l == u"eng" ? QList<int>{1} : QList<int>{0};
        } else if (args[i] == u"--patterns" && value) {
            patterns = args[++i].split(u';', Qt::SkipEmptyParts);
        } else if (args[i] == u"--analyser" && value) {
            analyser = args[++i];
        } else if (args[i] == u"--thesaurus" && value) {
            thesaurus = args[++i];
        } else if (args[i] == u"--lister" && value) {
            lister = args[++i];
        } else if (args[i] == u"--wordnet" && value) {
            wordnet = args[++i];
            wordnetGiven = true;
        } else {
            std::fprintf(stderr, "usage: qxopendicts [--lang rus|eng|both] [--patterns P;P...] [--analyser FILE] "
                                 "[--thesaurus FILE] [--lister PROGRAM] [--wordnet FOLDER]\n");
            return 2;
        }
    }
    qx::TSettingsStore store(qx::DataRoot() + QStringLiteral("dataparam.ini"));
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);
    int code = 0;
    for (int language : languages) {
        qx::opendicts::Sources sources = qx::opendicts::DefaultSources(language);
        if (!analyser.isEmpty())
            sources.analyser = analyser;
        if (!thesaurus.isEmpty())
            sources.thesaurus = thesaurus;
        if (!lister.isEmpty())
            sources.lister = lister;
        if (wordnetGiven)
            sources.wordnet = wordnet.isEmpty() || wordnet.endsWith(u'/') ? wordnet : wordnet + u'/';
        sources.patterns = patterns;
        const char *name = language == 1 ? "eng" : "rus";
        if (const QStringList missing = qx::opendicts::MissingPackages(sources); !missing.isEmpty()) {
            std::fprintf(stderr, "%s: missing %s\n", name, missing.join(u' ').toUtf8().constData());
            code = 1;
            continue;
        }
        // The main base's name of the language built, as the program running in that language has it.
        qx::ProgramStrings::Replace(qx::str::sc_general_synbasefile.Key(),
                                    qx::opendicts::MainBaseFileOf(language, qx::DataRoot() + QStringLiteral("projects")));
        QElapsedTimer watch;
        watch.start();
        QString result;
        qx::opendicts::BuildResult made;
        bool built = false;
        TFileToLoaderDictsDWChecker checker(language);
        checker.Hooks().ask = [](const QString &) { return true; };
        checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
            auto worker = qx::MakeWorker<qx::OpenDictsWorker>(&c, sources, std::function<void()>(),
                                                              [&](const QString &text) { result = text; });
            worker->ProcessAction();
            (void)worker->WaitFor();
            made = worker->Result();
            built = true;
            return result.isEmpty();
        };
        const bool ready = checker.ChekForStartSynonimizerService(true);
        const double seconds = double(watch.elapsed()) / 1000.0;
        if (!built)
            std::printf("%s: nothing to build\n", name);
        else
            std::printf("%s: %.1f s; morphology %lld bytes (%lld lemmas, %lld words, %lld records left out); "
                        "base %s %lld bytes (%lld words); placed %s\n",
                        name, seconds, qlonglong(made.morphyBytes), qlonglong(made.lemmas), qlonglong(made.words),
                        qlonglong(made.droppedRecords), qPrintable(qx::str::sc_general_synbasefile.Text()),
                        qlonglong(made.baseBytes), qlonglong(made.baseWords),
                        made.placed.join(u' ').toUtf8().constData());
        std::fflush(stdout);
        if (built && (made.lexiconLemmas > 0 || !made.lexiconFaults.isEmpty()))
            std::printf("%s: lexicon %lld lemmas\n", name, qlonglong(made.lexiconLemmas));
        for (const QString &fault : made.lexiconFaults)
            std::fprintf(stderr, "%s: lexicon: %s\n", name, fault.toUtf8().constData());
        if (!result.isEmpty())
            std::fprintf(stderr, "%s: %s\n", name, result.toUtf8().constData());
        if (!ready)
            code = 1;
    }
    qx::DrainWorkers();
    qx::TSettingsStore::SetInstance(nullptr);
    return code;
}
