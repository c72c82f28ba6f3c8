/*
 * Starts Python as a child process to turn a saved workbook into JSON, then answers questions
 * about the "sheets" array of that object. A test asks OpenpyxlMissing first, gives the file to
 * ReadWorkbook, and passes the object it gets to Sheet or SheetNames, which start no process of
 * their own.
 */
#include "WorkbookReader.h"

#include "foundation/testsupport/ChildProgram.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qx::test {

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
}

QString OpenpyxlMissing()
{
    // The import is tried once per test process; later calls return the stored answer.
    static const QString missing = [] {
        if (!RunChild(kPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}, {}, 120000).Ok())
            return QStringLiteral("python3-openpyxl is not installed: workbooks cannot be read back");
        return QString();
    }();
    return missing;
}

QJsonObject ReadWorkbook(const QString &path, QString *error)
{
    const ChildResult p =
        RunChild(kPython, {QStringLiteral(QX_SOURCE_DIR "/shell/tests/reports/data/read_xlsx.py"), path}, {}, 180000);
    if (!p.Ok()) {
        *error = QString::fromUtf8(p.err);
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.out, &parse);
    if (!doc.isObject()) {
        *error = parse.errorString();
        return {};
    }
    return doc.object();
}

QJsonObject Sheet(const QJsonObject &book, const QString &name)
{
    // A failed read gives an object without "sheets", so the loop has nothing to visit and the
    // result is empty.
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
