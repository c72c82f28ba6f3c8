/*
 * Loading filters a history file into a short list of unique text lines; saving merges the
 * caller's entries with a fresh load of the same file and replaces the file in one step. List
 * order is priority, since the limit cuts from the end.
 */
#include "UrlHistoryFile.h"

#include "foundation/core/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace qx {

namespace {

bool isTextLine(const QByteArray &line, QString &out)
{
    // Stateless decoding reports a sequence cut off at the end of the line as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(line);
    if (utf8.hasError())
        return false;
    for (const QChar c : out)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return false;
    out = out.trimmed();
    return !out.isEmpty();
}

} // namespace

QStringList LoadUrlHistory(const QString &file, int max)
{
    QStringList out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (out.size() < max && !f.atEnd()) {
        const QByteArray line = f.readLine(64 * 1024);
        QString text;
        if (isTextLine(line.endsWith('\n') ? line.chopped(1) : line, text) && !out.contains(text))
            out << text;
    }
    return out;
}

bool SaveUrlHistory(const QString &file, const QStringList &own, int max, QString *error)
{
    QStringList all;
    for (const QString &url : own) {
        const QString text = url.trimmed();
        if (!text.isEmpty() && !all.contains(text))
            all << text;
    }
    for (const QString &url : LoadUrlHistory(file, max))
        if (!all.contains(url))
            all << url;
    // With 3 new entries and 14 from the file, a limit of 14 drops the file's last three.
    while (all.size() > max)
        all.removeLast();
    QByteArray data;
    for (const QString &url : all)
        data += url.toUtf8() + "\r\n";
    return SaveFileAtomic(file, data, error);
}

} // namespace qx
