/*
 * Checks charset names against iconv and converts bytes to text by way of UTF-8. A name must pass
 * a character test before it reaches iconv_open, and it counts as known when a descriptor opens
 * for it. During conversion iconv moves the input pointer itself, while the loop grows the output
 * and steps over what iconv refuses. Bad bytes therefore do not fail a conversion; only the name
 * can.
 */
#include "CharsetConversion.h"

#include <QByteArray>

#include <cerrno>
#include <iconv.h>

namespace {

bool OpenToUtf8(const QByteArray &from, iconv_t &cd)
{
    cd = iconv_open("UTF-8", from.constData());
    return cd != iconv_t(-1);
}

// Accepted names are plain ASCII, so the later toLatin1 calls lose nothing.
bool PlausibleName(const QString &name)
{
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_' || u == '.' || u == ':';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool IsUtf8Name(const QString &name)
{
    return name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

QString CanonicalCharset(const QString &name)
{
    QString n = name.trimmed().toLower();
    if (!PlausibleName(n))
        return {};
    if (n.startsWith(QLatin1String("utf-16")) || n.startsWith(QLatin1String("utf-32")) ||
        n.startsWith(QLatin1String("ucs-2")) || n.startsWith(QLatin1String("ucs-4")) || n == QLatin1String("utf16") ||
        n == QLatin1String("unicode"))
        return QStringLiteral("utf-8");
    if (IsUtf8Name(n))
        return n;
    // A name such as "x-sjis" is tried as written first, then as "sjis"; the spelling that opened
    // is the one returned.
    for (const QString &candidate : {n, n.startsWith(QLatin1String("x-")) ? n.mid(2) : QString()}) {
        if (candidate.isEmpty())
            continue;
        iconv_t cd;
        if (OpenToUtf8(candidate.toLatin1(), cd)) {
            iconv_close(cd);
            return candidate;
        }
    }
    return {};
}

bool ConvertFromCharset(QByteArrayView bytes, const QString &charset, QString &text)
{
    iconv_t cd;
    if (!PlausibleName(charset) || !OpenToUtf8(charset.toLatin1(), cd))
        return false;

    QByteArray out;
    // Only a first guess, 214 bytes for 100 of input; ensure enlarges it when needed.
    out.resize(qsizetype(bytes.size()) * 3 / 2 + 64);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    size_t used = 0;
    static const char kReplacement[] = "\xEF\xBF\xBD";

    // Growing may move the buffer, so pointers into it must be taken again from `used` after each
    // call.
    auto ensure = [&](size_t more) {
        if (size_t(out.size()) - used < more)
            out.resize(qsizetype(std::max(size_t(out.size()) * 2, used + more + 64)));
    };
    while (inLeft > 0) {
        ensure(16);
        char *dst = out.data() + used;
        size_t outLeft = size_t(out.size()) - used;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = size_t(dst - out.data());
        if (r != size_t(-1))
            break;
        // iconv has already moved `in` and `inLeft` past what it converted, so the next round goes
        // on from there with more room.
        if (errno == E2BIG) {
            ensure(size_t(out.size()));
            continue;
        }
        // A byte the charset does not have (EILSEQ) or a sequence cut off by the end (EINVAL).
        ensure(3);
        memcpy(out.data() + used, kReplacement, 3);
        used += 3;
        // The input ended inside a sequence: the one replacement stands for the whole tail.
        if (errno == EINVAL)
            break;
        // Just one byte is skipped, so the byte after it can still begin a valid sequence. The
        // call with null buffers returns the descriptor to its initial shift state.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Shift states that still owe bytes.
    ensure(16);
    char *dst = out.data() + used;
    size_t outLeft = size_t(out.size()) - used;
    iconv(cd, nullptr, nullptr, &dst, &outLeft);
    used = size_t(dst - out.data());
    iconv_close(cd);

    out.truncate(qsizetype(used));
    if (out.startsWith("\xEF\xBB\xBF"))
        out.remove(0, 3);
    text = QString::fromUtf8(out);
    return true;
}
