/*
 * Pure text conversions stand here beside two pieces of shared state, each behind its own mutex:
 * the last identifier time and the replaceable clock that Today reads. The conversions touch
 * neither, and text they cannot parse comes back unchanged or as an invalid date.
 */
#include "TextFormats.h"

#include <QDateTime>
#include <QStringList>
#include <mutex>

namespace qx {

QString GetEcranedURL(const QString &text)
{
    QString out = text;
    // The ampersand has to go first: later it would also escape the "&" of the entities just
    // written, turning "&lt;" into "&amp;lt;".
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'\'', QLatin1String("&apos;"));
    out.replace(u'"', QLatin1String("&quot;"));
    out.replace(u'>', QLatin1String("&gt;"));
    out.replace(u'<', QLatin1String("&lt;"));
    return out;
}

QString GetWinFormatdate(const QString &text)
{
    const qsizetype first = text.indexOf(u'-');
    if (first < 0)
        return text;
    const QString y = text.left(first);
    const QString rest = text.mid(first + 1);
    const qsizetype second = rest.indexOf(u'-');
    // Without a second hyphen the rest serves as both month and day.
    const QString m = second < 0 ? rest : rest.left(second);
    const QString d = second < 0 ? rest : rest.mid(second + 1);
    if (y.isEmpty() || m.isEmpty() || d.isEmpty())
        return text;
    return d + u'.' + m + u'.' + y;
}

QString BytesToStr(int64_t size)
{
    return BytesToStr(size, QStringLiteral("Byte (s)"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"));
}

QString BytesToStr(int64_t size, const QString &byte, const QString &kb, const QString &mb, const QString &gb)
{
    constexpr int64_t kGB = int64_t(1) << 30, kMB = int64_t(1) << 20, kKB = 1024;
    const auto scaled = [size](int64_t unit, const QString &name) {
        return QString::asprintf("%.2f ", double(size) / double(unit)) + name;
    };
    // The largest unit that fits at least once wins: 1536 gives "1.50 KB". The choice uses whole
    // division and the text is rounded afterwards, so 1048575 gives "1024.00 KB". Negative sizes
    // fall through to bytes.
    if (size / kGB > 0)
        return scaled(kGB, gb);
    if (size / kMB > 0)
        return scaled(kMB, mb);
    if (size / kKB > 0)
        return scaled(kKB, kb);
    return QString::number(size) + u' ' + byte;
}

QString GetNewDateIdentifier()
{
    static std::mutex lock;
    static qint64 last = 0;
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    {
        std::lock_guard guard(lock);
        // Also covers a system clock that was set back: the value keeps counting up from the last
        // one given out.
        if (ms <= last)
            ms = last + 1;
        last = ms;
    }
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate d = t.date();
    const QTime c = t.time();
    return QStringLiteral("%1.%2.%3 %4:%5:%6:%7")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(c.hour())
        .arg(c.minute())
        .arg(c.second())
        .arg(c.msec());
}

namespace {
std::mutex g_clockLock;
std::function<QDate()> g_clock;
} // namespace

QString DateToStr(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate StrToDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].toInt(&okD), m = parts[1].toInt(&okM), y = parts[2].toInt(&okY);
    // The year needs four characters, so "5.3.2024" is read and "05.03.24" is not. A date that
    // does not exist, such as 31.02.2024, becomes an invalid QDate below.
    if (!okD || !okM || !okY || parts[2].size() != 4)
        return {};
    return QDate(y, m, d);
}

QDate Today()
{
    // The clock function runs under the lock, so it must not call Today or SetTodayForTests
    // itself: the mutex is not recursive.
    std::lock_guard guard(g_clockLock);
    return g_clock ? g_clock() : QDate::currentDate();
}

void SetTodayForTests(std::function<QDate()> clock)
{
    std::lock_guard guard(g_clockLock);
    g_clock = std::move(clock);
}

} // namespace qx
