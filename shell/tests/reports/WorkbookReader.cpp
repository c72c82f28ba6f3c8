#include "WorkbookReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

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

} // namespace qx::test
