// qxcuratedbase build SOURCE.txt OUT.db
// qxcuratedbase check SOURCE.txt rus|eng [DICT_FOLDER]
// The curated synonym bases (texttools/synonymizer/CuratedBase.h): "build" turns a source into the base
// the synonymizer reads (run by the build for the bases the package ships); "check" runs every head word
// and synonym of a source through the morphology (DICT_FOLDER, by default the data root's
// projects/phpmorphy/dicts/) and prints the entries a run cannot use, a line each ("line N: word: why"),
// then a count. Exit 1 when a base cannot be written, or a checked line breaks the format or cannot be
// used; 2 on bad arguments. A build leaves the lines that break the format out, with a warning each.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "texttools/synonymizer/CuratedBase.h"
#include "texttools/synonymizer/SynMorphology.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void put(FILE *to, const QString &text)
{
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), to);
}

int usage()
{
    put(stderr, "usage: qxcuratedbase build SOURCE.txt OUT.db\n"
                "       qxcuratedbase check SOURCE.txt rus|eng [DICT_FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == u"build" && args.size() == 3) {
        QString error;
        QVector<qx::curated::Fault> faults;
        if (!qx::curated::BuildBase(args[1], args[2], &faults, &error)) {
            put(stderr, error + u'\n');
            return 1;
        }
        // A line that breaks the format stays out of the base; the check lists it among the entries a
        // run cannot use.
        for (const qx::curated::Fault &f : faults)
            put(stderr, QStringLiteral("%1: warning: left out: %2\n").arg(args[1], f.Text()));
        return 0;
    }
    if (command != u"check" || args.size() < 3 || args.size() > 4 || (args[2] != u"rus" && args[2] != u"eng"))
        return usage();
    const int language = args[2] == u"eng" ? 1 : 0;
    QVector<qx::curated::Entry> entries;
    QVector<qx::curated::Fault> faults;
    QString error;
    if (!qx::curated::ReadSource(args[1], entries, &faults, &error)) {
        put(stderr, error + u'\n');
        return 1;
    }
    const QString folder = args.size() == 4 ? args[3] : qx::DataPath(QStringLiteral("projects/phpmorphy/dicts/"));
    if (entries.isEmpty()) {
        // Nothing to run through the morphology: the source's own faults only.
        for (const qx::curated::Fault &f : faults)
            put(stdout, f.Text() + u'\n');
        put(stdout, QStringLiteral("0 entries, 0 words, %1 cannot be used\n").arg(faults.size()));
        return faults.isEmpty() ? 0 : 1;
    }
    std::unique_ptr<qx::SynMorphology> morphology;
    try {
        morphology = qx::DefaultSynMorphologyFactory()(nullptr, args[2], folder.endsWith(u'/') ? folder : folder + u'/');
    } catch (const std::exception &e) {
        put(stderr, QStringLiteral("the morphology in %1 cannot be loaded: %2\n").arg(folder, QString::fromUtf8(e.what())));
        return 1;
    }
    if (!morphology) {
        put(stderr, QStringLiteral("no morphology\n"));
        return 1;
    }
    faults += qx::curated::CheckEntries(language, entries, *morphology);
    qsizetype words = 0;
    for (const qx::curated::Entry &e : entries)
        words += 1 + e.kept.size();
    for (const qx::curated::Fault &f : faults)
        put(stdout, f.Text() + u'\n');
    put(stdout, QStringLiteral("%1 entries, %2 words, %3 cannot be used\n").arg(entries.size()).arg(words).arg(faults.size()));
    return faults.isEmpty() ? 0 : 1;
}
