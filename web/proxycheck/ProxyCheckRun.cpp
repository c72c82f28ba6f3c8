/*
 * Turns a checked proxy into one text line and appends it to the result file chosen by outcome and
 * proxy type. AppendProxyResult drives the other two functions: it builds the line, picks the
 * file, makes its folder and writes. An empty folder, an untested item or an empty line counts as
 * success with nothing written.
 */
#include "ProxyCheckRun.h"

#include "ProxyCheckStrings.h"
#include "ProxyCheckerItem.h"
#include "foundation/core/AtomicFile.h"

#include <QDir>
#include <QFile>

QString qx::ProxyResultLine(const TProxyCheckerItem &item, const QString &lineTemplate, bool removeEmptySeparators)
{
    QString line = lineTemplate;
    line.replace(QStringLiteral("{host}"), item.FHost)
        .replace(QStringLiteral("{port}"), item.FPort)
        .replace(QStringLiteral("{user}"), item.FUser)
        .replace(QStringLiteral("{pass}"), item.FPass);
    line = line.trimmed();
    if (removeEmptySeparators) {
        while (line.indexOf(QStringLiteral("::")) > 0)
            line.replace(QStringLiteral("::"), QStringLiteral(":"));
        if (line.endsWith(QLatin1Char(':')))
            line.chop(1);
    }
    return line;
}

QString qx::ProxyResultFile(const TProxyCheckerItem &item, const QString &folder)
{
    static const char *const kNames[] = {"HTTP.txt", "SOCKS4.txt", "SOCKS5.txt"};
    // A type of 3 or more has no name in the table and goes to HTTP.txt.
    const char *name = item.FProxyType < 3 ? kNames[item.FProxyType] : kNames[0];
    return folder + (item.FWorks ? QStringLiteral("succesfuly/") : QStringLiteral("wrong/")) + QLatin1String(name);
}

bool qx::AppendProxyResult(const TProxyCheckerItem &item, const QString &folder, const QString &lineTemplate,
                           bool removeEmptySeparators, QString *error)
{
    if (folder.isEmpty() || !item.FTested)
        return true;
    const QString line = ProxyResultLine(item, lineTemplate, removeEmptySeparators);
    if (line.isEmpty())
        return true;
    const QString file = ProxyResultFile(item, folder);
    const auto failed = [&](const QString &why) {
        if (error)
            *error = ProgramText(str::chproxy_result_not_written, {file, why});
        return false;
    };
    QString why;
    if (!MakeFolders(file.left(file.lastIndexOf(QLatin1Char('/'))), &why))
        return failed(why);
    // Unbuffered, so that a write the disk refuses is heard of here; a line written in part is taken
    // back, so the file keeps whole lines.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failed(out.errorString());
    // The size to cut back to after a partial write; a sequential target such as a pipe cannot be
    // cut, hence -1.
    const qint64 before = out.isSequential() ? -1 : out.size();
    const QByteArray bytes = line.toLocal8Bit() + "\r\n";
    if (out.write(bytes) != bytes.size()) {
        // Taken before the resize, which can replace the file's error text.
        why = out.errorString();
        if (before >= 0)
            out.resize(before);
        return failed(why);
    }
    return true;
}
