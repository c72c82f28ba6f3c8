#include "WorkbookReader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qx::test {

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
}

QString OpenpyxlMissing()
{
    static const QString missing = [] {
        QProcess p;
        p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return QStringLiteral("python3-openpyxl is not installed: workbooks cannot be read back");
        return QString();
    }();
    return missing;
}

QJsonObject ReadWorkbook(const QString &path, QString *error)
{
    QProcess p;
    p.start(kPython, {QStringLiteral(QX_SOURCE_DIR "/shell/tests/reports/data/read_xlsx.py"), path});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (!doc.isObject()) {
        *error = parse.errorString();
        return {};
    }
    return doc.object();
}

QJsonObject Sheet(const QJsonObject &book, const QString &name)
{
    for (const QJsonValue &s : book.value(QStringLiteral("sheets")).toArray()) {
        if (s.toObject().value(QStringLiteral("name")).toString() == name)
            return s.toObject();
    }
    return {};
}

QStringList SheetNames(const QJsonObject &book)
{
    QStringList names;
    for (const QJsonValue &s : book.value(QStringLiteral("sheets")).toArray())
        names << s.toObject().value(QStringLiteral("name")).toString();
    return names;
}

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool SofficeConvert(const QString &workDir, const QString &filter, const QString &outDir, const QString &file,
                    QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), workDir);
    p.setProcessEnvironment(env);
    const QString profile = QUrl::fromLocalFile(QDir(workDir).filePath(QStringLiteral("lo-profile"))).toString();
    p.start(Soffice(), {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                        QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
                        QStringLiteral("--outdir"), outDir, file});
    // A cold start of an office suite on a busy machine is slow; the bound only turns a hang into a failure.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(10000);
        *error = QStringLiteral("soffice did not finish");
        return false;
    }
    *error = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace qx::test
