// qxsecret: the protection of stored secrets without the program (a test tool, not installed). The key is
// the user's ($XDG_CONFIG_HOME/quorvex/secret.key).
//
//   qxsecret protect TEXT [--together DIR N]   prints the protected text of TEXT
//   qxsecret unprotect STORED                  prints the plain text
//
// A failure prints its cause on stderr and exits 1. With --together the tool first marks itself ready in
// DIR and waits until N tools have done so, so that several start their work at the same moment.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/secrets/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

int usage()
{
    std::fputs("usage: qxsecret protect TEXT [--together DIR N] | unprotect STORED\n", stderr);
    return 2;
}

void together(const QString &folder, int count)
{
    QDir dir(folder);
    (void)dir.mkpath(QStringLiteral("."));
    QFile mark(dir.filePath(QStringLiteral("ready.%1").arg(::getpid())));
    (void)mark.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    mark.close();
    while (dir.entryList({QStringLiteral("ready.*")}, QDir::Files).size() < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 5 && args[0] == QLatin1String("protect") && args[2] == QLatin1String("--together"))
        together(args[3], args[4].toInt());
    else if (args.size() != 2)
        return usage();
    bool ok = false;
    QString why, result;
    if (args[0] == QLatin1String("protect"))
        result = qx::SecretBox::Protect(args[1], &ok, &why);
    else if (args[0] == QLatin1String("unprotect"))
        result = qx::SecretBox::Unprotect(args[1], &ok, &why);
    else
        return usage();
    if (!ok) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", result.toUtf8().constData());
    return 0;
}
