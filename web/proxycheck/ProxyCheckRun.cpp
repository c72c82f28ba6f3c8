#include "ProxyCheckRun.h"

#include "ProxyCheckerItem.h"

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
    const char *name = item.FProxyType < 3 ? kNames[item.FProxyType] : kNames[0];
    return folder + (item.FWorks ? QStringLiteral("succesfuly/") : QStringLiteral("wrong/")) + QLatin1String(name);
}

void qx::AppendProxyResult(const TProxyCheckerItem &item, const QString &folder, const QString &lineTemplate,
                           bool removeEmptySeparators)
{
    if (folder.isEmpty() || !item.FTested)
        return;
    const QString file = ProxyResultFile(item, folder);
    const QString dir = file.left(file.lastIndexOf(QLatin1Char('/')));
    if (!QDir().mkpath(dir))
        return;
    const QString line = ProxyResultLine(item, lineTemplate, removeEmptySeparators);
    if (line.isEmpty())
        return;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    [[maybe_unused]] const qint64 written = out.write(line.toLocal8Bit() + "\r\n");
}
