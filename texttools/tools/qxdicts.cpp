// qxdicts [--lang rus|eng] [--no] [--with FILE,...] [--key PUB.pem]: the synonymizer's dictionary check
// and download under $QUORVEX_HOME, without a window. The update server comes from dataparam.ini's
// [Endpoints] as the program reads it; the key is the program's own, or the PEM file --key names (a test
// tool's stand-in for a build's key). Answers the question Yes (No with --no), selects the named optional
// files, runs one download, prints a line per listed file (name, tab, status) and the run's result text
// on stderr; exit 0 when the check answers True.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/DictDownload.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    int language = 0;
    bool answer = true;
    QStringList with;
    QString keyFile;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--lang" && i + 1 < args.size() && (args[i + 1] == u"rus" || args[i + 1] == u"eng")) {
            language = args[++i] == u"eng" ? 1 : 0;
        } else if (args[i] == u"--no") {
            answer = false;
        } else if (args[i] == u"--with" && i + 1 < args.size()) {
            with = args[++i].split(u',', Qt::SkipEmptyParts);
        } else if (args[i] == u"--key" && i + 1 < args.size()) {
            keyFile = args[++i];
        } else {
            std::fprintf(stderr, "usage: qxdicts [--lang rus|eng] [--no] [--with FILE,...] [--key PUB.pem]\n");
            return 2;
        }
    }
    QString key;
    if (!keyFile.isEmpty()) {
        QFile f(keyFile);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(keyFile));
            return 2;
        }
        key = QString::fromLatin1(f.readAll());
    }
    qx::TSettingsStore store(qx::DataRoot() + QStringLiteral("dataparam.ini"));
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);
    int code = 1;
    {
        TFileToLoaderDictsDWChecker checker(language);
        if (!key.isEmpty())
            checker.Key = key;
        QString result;
        checker.Hooks().ask = [answer](const QString &) { return answer; };
        checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
            for (auto &f : c.Files())
                if (with.contains(f->FileName))
                    f->Selected = true;
            bool ended = false;
            if (!c.DoStartDownLoaded({}, [&](const QString &text) {
                    result = text;
                    ended = true;
                }))
                return false;
            c.WaitForRun();
            for (auto &f : c.Files())
                std::printf("%s\t%s\n", f->FileName.toUtf8().constData(),
                            qx::dicts::GetProgressString(*f).toUtf8().constData());
            std::fflush(stdout);
            return ended && result.isEmpty();
        };
        code = checker.ChekForStartSynonimizerService(true) ? 0 : 1;
        if (!result.isEmpty())
            std::fprintf(stderr, "%s\n", result.toUtf8().constData());
    }
    qx::DrainWorkers();
    qx::TSettingsStore::SetInstance(nullptr);
    return code;
}
