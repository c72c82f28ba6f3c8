/*
 * Compares a folder with a kept fixture, file by file and byte for byte, after evening out what
 * changes between runs. Both sides are read into maps from relative path to content, so
 * differences come out in path order.
 */
#include "FolderBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

namespace {

bool IsTable(const QString &path)
{
    return path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

using Names = QList<QPair<QString, QString>>;

QMap<QString, QByteArray> FolderFiles(const QString &folder, const Names &names)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = f.readAll();
        // Clears bytes 1 to 3 only, and the size check ensures they exist; a shorter file is
        // compared as it is.
        if (IsTable(path) && bytes.size() >= 4)
            bytes.replace(1, 3, QByteArray(3, '\0')); // the day of the last write
        QString name = root.relativeFilePath(path);
        // Pairs apply in list order to path and content alike, each to the result of the one
        // before, so a name that contains another has to come first.
        for (const auto &[drawn, standIn] : names) {
            name.replace(drawn, standIn);
            bytes.replace(drawn.toUtf8(), standIn.toUtf8());
        }
        files.insert(name, bytes);
    }
    return files;
}

void WriteFixture(const QString &folder, const QString &fixture, const Names &names)
{
    // Without this, files the folder no longer has would stay in the fixture and be reported as
    // missing.
    QDir(fixture).removeRecursively();
    const QMap<QString, QByteArray> files = FolderFiles(folder, names);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = fixture + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(it.value());
    }
}

} // namespace

QStringList qx::test::FolderDifferences(const QString &folder, const QString &fixture, const Names &names)
{
    // In this mode the fixture is rewritten from the folder and nothing is compared, so the result
    // is empty.
    if (qEnvironmentVariableIsSet("QX_WRITE_FIXTURES")) {
        WriteFixture(folder, fixture, names);
        return {};
    }
    const QMap<QString, QByteArray> made = FolderFiles(folder, names);
    const QMap<QString, QByteArray> kept = FolderFiles(fixture, {});
    QStringList differences;
    // Keeps an empty folder from matching an absent fixture.
    if (kept.isEmpty())
        differences << QStringLiteral("no fixture at ") + fixture;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (!made.contains(it.key()))
            differences << QStringLiteral("missing: ") + it.key();
        else if (made.value(it.key()) != it.value())
            differences << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        if (!kept.contains(it.key()))
            differences << QStringLiteral("extra: ") + it.key();
    return differences;
}
