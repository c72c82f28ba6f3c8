// qxfakes: the fake outside services as a process, for tests that drive whole programs.
//   qxfakes --fixtures DIR --endpoints FILE [--log FILE]
// Starts a listener per fixture folder, writes FILE (an [Endpoints] ini, usable as dataparam.ini) once
// every listener is up, logs each request as it arrives ("NAME<TAB>request line", flushed) and serves
// until SIGTERM or SIGINT.
#include "foundation/core/ConsoleOutput.h"
#include "web/tests/fakes/FakeServices.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <mutex>

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    // Block the ending signals before any thread starts, so every thread inherits the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    QCoreApplication app(argc, argv);
    QString fixtures, endpoints, logPath;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--fixtures")
            fixtures = args[i + 1];
        else if (args[i] == u"--endpoints")
            endpoints = args[i + 1];
        else if (args[i] == u"--log")
            logPath = args[i + 1];
        else {
            std::fprintf(stderr, "qxfakes: unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (fixtures.isEmpty() || endpoints.isEmpty() || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: qxfakes --fixtures DIR --endpoints FILE [--log FILE]\n");
        return 2;
    }
    qx::TFakeServices services;
    QString error;
    if (!services.LoadFixtures(fixtures, &error)) {
        std::fprintf(stderr, "qxfakes: %s\n", qPrintable(error));
        return 1;
    }
    FILE *log = nullptr;
    if (!logPath.isEmpty() && !(log = std::fopen(QFile::encodeName(logPath).constData(), "a"))) {
        std::fprintf(stderr, "qxfakes: cannot write %s\n", qPrintable(logPath));
        return 1;
    }
    std::mutex logLock;
    services.SetObserver([&](const QString &name, const QByteArray &line) {
        if (!log)
            return;
        std::lock_guard<std::mutex> guard(logLock);
        std::fprintf(log, "%s\t%s\n", name.toUtf8().constData(), line.constData());
        std::fflush(log);
    });
    if (!services.WriteEndpoints(endpoints)) {
        std::fprintf(stderr, "qxfakes: cannot write %s\n", qPrintable(endpoints));
        return 1;
    }
    int signal = 0;
    sigwait(&ending, &signal);
    if (log) {
        std::lock_guard<std::mutex> guard(logLock);
        std::fclose(log);
        log = nullptr;
    }
    return 0;
}
