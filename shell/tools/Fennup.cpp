// The updater: started by the program from its own folder with the data root as working folder, it
// puts the files of the last verified download in place and ends. It runs nothing else.
#include "foundation/core/ConsoleOutput.h"
#include "shell/updates/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList log;
    const bool ok = qx::ApplyStagedUpdate(QDir::currentPath(), &log);
    for (const QString &line : log)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return ok ? 0 : 1;
}
