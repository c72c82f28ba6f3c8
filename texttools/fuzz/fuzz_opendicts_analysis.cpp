// The open-dictionary build's reading of the analyser's output (lt-paradigm lines "lemma<tag>...:form"),
// on arbitrary lines: the first byte picks the language, the rest is the listing. Each line is parsed and
// mapped to the readers' grammemes, the datives mended and the whole made into the morphology table, as
// the build does. Nothing reads past the data; an accepted analysis has a form and tags; every table row
// has the lemma number, the form, the part of speech and the grammemes, and no row holds a line break.
#include "texttools/synonymizer/OpenDicts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int language = data[0] % 2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    QVector<qx::opendicts::Analysis> analyses;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qx::opendicts::Analysis a;
        if (!qx::opendicts::ParseAnalysis(line, a))
            continue;
        if (a.form.isEmpty() || a.tags.isEmpty())
            std::abort();
        for (const qx::opendicts::TableLine &l : qx::opendicts::MapAnalysis(language, a))
            if (l.form.isEmpty() || l.form.contains(QLatin1Char('\n')) || l.lemma.isEmpty())
                std::abort();
        analyses.append(a);
    }
    qx::opendicts::MendDatives(language, analyses);
    const QString table = qx::opendicts::MorphologyTable(language, analyses);
    for (const QString &row : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (row.count(QLatin1Char('\t')) < 3 || row.contains(QLatin1Char('\r')))
            std::abort();
    return 0;
}
