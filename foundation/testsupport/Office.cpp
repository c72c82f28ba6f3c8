#include "Office.h"

#include "foundation/testsupport/ChildProgram.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace qx::test {

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool SofficeConvert(const QString &filter, const QString &outDir, const QStringList &files, QString *log)
{
    // The office's home and profile, for the process's life; one conversion at a time uses them.
    static QMutex lock;
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qx-office-XXXXXX"));
    const QMutexLocker locked(&lock);
    if (!home.isValid()) {
        *log = QStringLiteral("no folder for the office's profile: ") + home.errorString();
        return false;
    }
    const QString profile = QUrl::fromLocalFile(home.filePath(QStringLiteral("profile"))).toString();
    // oosplash starts soffice.bin as its child: the timeout kills the whole process group.
    // A cold start of an office suite on a busy machine is slow; the bound only turns a hang into a failure.
    const ChildResult r = RunChild(
        QStringLiteral("env"),
        QStringList{QStringLiteral("HOME=") + home.path(), Soffice(), QStringLiteral("-env:UserInstallation=") + profile,
                    QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
                    QStringLiteral("--outdir"), outDir} +
            files,
        {}, 300000, ChildErrors::MergeErrors);
    *log = QString::fromUtf8(r.out);
    if (r.exitCode == -1)
        log->prepend(QStringLiteral("soffice did not finish (killed, or past five minutes)\n"));
    return r.Ok();
}

} // namespace qx::test
