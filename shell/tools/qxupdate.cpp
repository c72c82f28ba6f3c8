// qxupdate --server URL --key PUB.pem --root DIR: one download run of the program's update against
// that server, without starting the updater. Prints each log line as level, tab, text; exits 0 only
// when the run would have started the updater (every listed file arrived and verified).
#include "foundation/core/ConsoleOutput.h"
#include "shell/updates/UpdateLoader.h"
#include "shell/updates/UpdateStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

class ConsoleSink : public qx::TUpdateSink {
public:
    void PrepereToDownLoad() override { line(qx::str::upd_preparing, 0); }
    void AddToStatus(const QString &text, int level) override { line(text, level); }
    void ShowProgressFull(int, int) override {}
    void ShowProgressFileAndTraf(int, const QString &, const QString &) override {}
    void CompliteDownLoad(const QString &errorText, bool runUpdater) override
    {
        line(errorText.isEmpty() ? QString(qx::str::upd_complete) : errorText, errorText.isEmpty() ? 0 : 1);
        allowed = runUpdater;
    }
    static void line(const QString &text, int level)
    {
        std::printf("%d\t%s\n", level, text.toUtf8().constData());
        std::fflush(stdout);
    }
    bool allowed = false;
};

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QString server, keyFile, root;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--server")
            server = args[i + 1];
        else if (args[i] == u"--key")
            keyFile = args[i + 1];
        else if (args[i] == u"--root")
            root = args[i + 1];
    }
    if (server.isEmpty() || keyFile.isEmpty() || root.isEmpty()) {
        std::fprintf(stderr, "usage: qxupdate --server URL --key PUB.pem --root DIR\n");
        return 2;
    }
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(keyFile));
        return 2;
    }
    qx::TUpdateConfig config;
    config.server = server;
    while (config.server.endsWith(u'/'))
        config.server.chop(1);
    config.key = QString::fromLatin1(key.readAll());
    config.root = QDir(root).absolutePath() + u'/';
    config.exeDir = QCoreApplication::applicationDirPath();
    QObject window;
    ConsoleSink sink;
    auto loader = qx::MakeWorker<TUpdateLoader>(&window, &sink, config);
    loader->ProcessDownLoad();
    loader->WaitFor();
    return sink.allowed ? 0 : 1;
}
