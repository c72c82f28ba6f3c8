// qxsynonymize [--dicts DIR | --no-morphology] [--seed N] [FILE]
// Initialises the synonymizer project under the data root ($QUORVEX_HOME) as the program's loader does
// (--no-morphology: without the morphology, whose dictionaries are then neither needed nor read),
// rewrites the UTF-8 text of FILE (or stdin) with the settings of dataparam.ini and writes the result
// exactly to stdout; to stderr: processed=N, replaced=N, uniqueness=N and one line per replacement,
// "replace<TAB>word<TAB>inserted". Exit 2 with the message when the initialisation fails, 3 when the
// run raises, 1 on bad arguments or an unreadable file.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/ValList.h"
#include "foundation/locale/LacaleAppObject.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/Synonimizer.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dicts, file;
    bool seeded = false, noMorphology = false;
    quint64 seed = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--dicts" && i + 1 < args.size()) {
            dicts = args[++i];
        } else if (a == "--no-morphology") {
            noMorphology = true;
        } else if (a == "--seed" && i + 1 < args.size()) {
            bool ok = false;
            seed = args[++i].toULongLong(&ok);
            if (!ok) {
                err("qxsynonymize: --seed needs a number\n");
                return 1;
            }
            seeded = true;
        } else if (a.startsWith("--") || !file.isEmpty()) {
            err("usage: qxsynonymize [--dicts DIR | --no-morphology] [--seed N] [FILE]\n");
            return 1;
        } else {
            file = a;
        }
    }

    QByteArray input;
    QFile in;
    if (file.isEmpty() ? !in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(file), !in.open(QIODevice::ReadOnly))) {
        err("qxsynonymize: cannot read " + (file.isEmpty() ? QString("stdin") : file) + "\n");
        return 1;
    }
    input = in.readAll();

    TLacaleAppObject locale(qx::DataPath("projects/"));
    SetLacaleAppObject(&locale);
    qx::TSettingsStore store(qx::DataPath("dataparam.ini"));
    store.LoadAll();
    const qx::TSettingsSnapshot settings = store.Snapshot();

    qx::synonymizer::ReplacedWordList replaced;
    int rc = 0;
    {
        TSynonimizer syn(&replaced, &settings);
        if (noMorphology) {
            syn.SetMorphologyFactory({});
        } else if (!dicts.isEmpty()) {
            qx::SynMorphologyFactory base = qx::DefaultSynMorphologyFactory();
            if (base)
                syn.SetMorphologyFactory([base, dicts](TValList *options, const QString &lang, const QString &) {
                    return base(options, lang, dicts);
                });
        }
        if (seeded)
            syn.SetRandomSeed(seed);
        syn.InitializeProject();
        if (syn.InitState() != 2) {
            err(syn.InitError() + "\n");
            rc = 2;
        } else {
            syn.SetAllOptions(settings);
            try {
                const QString out = syn.SinonimizeText(QString::fromUtf8(std::exchange(input, {})));
                // Written in pieces (none ends inside a surrogate pair): the text's UTF-8 is never held whole.
                constexpr qsizetype kOutPiece = 64 * 1024;
                for (qsizetype at = 0; at < out.size();) {
                    qsizetype n = std::min(kOutPiece, out.size() - at);
                    if (at + n < out.size() && out[at + n - 1].isHighSurrogate())
                        --n;
                    const QByteArray bytes = QStringView(out).mid(at, n).toUtf8();
                    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                    at += n;
                }
            } catch (const std::exception &e) {
                err(QString::fromUtf8(e.what()) + "\n");
                rc = 3;
            }
            // The report goes out in pieces of some 32,000 characters: a run replaces tens of thousands of
            // words, and a write a line (stderr is unbuffered) or one text of them all costs more.
            QString report = QString("processed=%1\nreplaced=%2\nuniqueness=%3\n")
                                 .arg(syn.ProcessedWords).arg(syn.ReplacedWords).arg(syn.Uniqueness);
            constexpr qsizetype kPiece = 32 * 1024;
            report.reserve(kPiece + 1024);
            for (const qx::synonymizer::ReplacedWord &entry : replaced) {
                report += QLatin1String("replace\t");
                report += entry.word;
                report += u'\t';
                report += entry.corrected;
                report += u'\n';
                if (report.size() >= kPiece) {
                    err(report);
                    report.resize(0);
                }
            }
            err(report);
        }
    }
    SetLacaleAppObject(nullptr);
    return rc;
}
