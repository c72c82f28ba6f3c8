/*
 * Converts script text into forms the host can use: paths, raw bytes, decoded text and checked
 * identifiers. The functions share no state, so the units can call them in any order.
 */
#include "StdlibCommon.h"
#include "foundation/core/TextCodec.h"
#include <algorithm>
#include <cmath>

namespace pscript::stdlib {

QString ScriptPath(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

bool IsPathSeparator(QChar ch) { return ch == u'/' || ch == u'\\'; }

QByteArray BytesOf(QStringView s, qsizetype count)
{
    // A negative count becomes 0 and one past the end becomes the length, so the loop cannot index
    // outside `s`.
    count = std::clamp<qsizetype>(count, 0, s.size());
    QByteArray out(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t u = s[i].unicode();
        out[i] = u <= 0xFF ? char(u) : '?';
    }
    return out;
}

QString StringOfBytes(QByteArrayView bytes) { return QString::fromLatin1(bytes); }

QString DecodeTextBytes(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    return qx::DecodeText(bytes);
}



bool IsValidIdentifier(QStringView s, bool allowDots)
{
    auto isStart = [](QChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_'; };
    bool ok = !s.isEmpty();
    bool atStart = true;   // at the start of a name (after a dot)
    for (qsizetype i = 0; ok && i < s.size(); ++i) {
        const QChar ch = s[i];
        if (atStart) { ok = isStart(ch); atStart = false; }
        else if (ch == u'.' && allowDots) atStart = true;
        else ok = isStart(ch) || (ch >= u'0' && ch <= u'9');
    }
    // Still waiting for a name's first character here means a trailing dot: with `allowDots`,
    // "a.b" passes while "a." and "a..b" fail.
    return ok && !atStart;
}

} // namespace pscript::stdlib
