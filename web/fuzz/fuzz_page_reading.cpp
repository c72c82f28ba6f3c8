// What the fetch flow reads from an answer besides its bytes, on arbitrary answers: the redirect target
// among the header lines (made absolute against the page, as a redirect is followed), the title and the
// favicon address. The input is the page address (first line), the header lines (up to an empty line)
// and the page; the byte count the readers are given is the answer's, which may differ from the text's
// length. Nothing reads past the data; a title and a favicon address never hold a line break.
#include "web/fetch/PageReading.h"
#include "web/html/HtmlTagParser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool hasBreak(const QString &s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype urlEnd = bytes.indexOf('\n');
    const QString pageUrl = QString::fromUtf8(urlEnd < 0 ? bytes : bytes.left(urlEnd));
    const QByteArray rest = urlEnd < 0 ? QByteArray() : bytes.mid(urlEnd + 1);
    const qsizetype headEnd = rest.indexOf("\n\n");
    // Header lines come as Latin-1, the page as the charset reader made it (UTF-8 here).
    const QStringList headers = QString::fromLatin1(headEnd < 0 ? rest : rest.left(headEnd)).split(QLatin1Char('\n'));
    const QByteArray body = headEnd < 0 ? QByteArray() : rest.mid(headEnd + 2);
    const QString text = QString::fromUtf8(body);

    QString target;
    const bool found = qx::LocationOf(headers, target);
    bool named = false;
    for (const QString &h : headers)
        named = named || QStringView(h).trimmed().startsWith(QLatin1String("LOCATION"), Qt::CaseInsensitive);
    if (found != named)
        std::abort();
    if (found) {
        const QString next = qx::AbsoluteLink(pageUrl, target);
        (void)qx::SameUrlKey(next);
        (void)qx::SameUrlKey(target);
    }

    // The answer's byte count, or a count the text does not reach.
    for (const qint64 count : {qint64(body.size()), qint64(body.size()) / 2, qint64(body.size()) + 7}) {
        THTMLTagParser parser;
        const QString title = qx::PageTitle(parser, text, count);
        if (hasBreak(title) || title != title.trimmed())
            std::abort();
        const QString icon = qx::FaviconCandidate(text, count, pageUrl);
        if (hasBreak(icon) || icon != icon.trimmed())
            std::abort();
    }
    return 0;
}
