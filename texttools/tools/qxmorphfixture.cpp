// qxmorphfixture [--tree] [--lang ID] [--encoding NAME] [--header-cache] [--no-gram-list] OUTDIR TABLE
// Writes a morphology dictionary set from a UTF-8 table (see MorphyFixtureWriter.h).
#include "foundation/core/ConsoleOutput.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"

#include "foundation/core/AtomicFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Leaves with 2 when the arguments do not come down to exactly two positionals, with 1 when the
// table cannot be read or the set cannot be written, and with 0 otherwise. The error text filled
// in by the failing call goes to stderr.
int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qx::MorphyFixtureOptions options;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A value option matches only when another argument follows it. A trailing --lang, like an
        // unknown switch, drops into rest instead, so "OUT TABLE --lang" gives three entries there
        // and ends in the usage message through the count check.
        if (a == u"--tree")
            options.tree = true;
        else if (a == u"--header-cache")
            options.headerCache = true;
        else if (a == u"--no-gram-list")
            options.gramList = false;
        else if ((a == u"--lang" || a == u"--encoding") && i + 1 < args.size())
            (a == u"--lang" ? options.langId : options.encoding) = args[++i];
        else
            rest.append(a);
    }
    if (rest.size() != 2) {
        std::fprintf(stderr,
                     "usage: qxmorphfixture [--tree] [--lang ID] [--encoding NAME] [--header-cache] "
                     "[--no-gram-list] OUTDIR TABLE\n");
        return 2;
    }
    QByteArray table;
    QString error;
    if (!qx::ReadWholeFile(rest[1], table, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!qx::WriteMorphyFixture(rest[0], QString::fromUtf8(table), options, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
