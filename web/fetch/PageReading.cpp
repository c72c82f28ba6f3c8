/*
 * Reads the redirect target, link addresses, the title and the favicon out of headers and page
 * text, as plain functions that share no state beyond one constant prefix list. AbsoluteLink is
 * the common path for links: it splits the page's address and leaves the joining to
 * CorrectLinkToHostAndPort, and FaviconCandidate sends both its LINK value and its fallback
 * through it. The title and favicon readers turn an exception into an empty string, so a page that
 * cannot be parsed costs only that value.
 */
#include "PageReading.h"

#include "web/charset/EncodeClass.h"
#include "web/html/HtmlTagParser.h"
#include "web/html/MetaTagReader.h"
#include "web/links/LinkHelpers.h"
#include "web/links/ParseUrl.h"

#include <atomic>

namespace qx {

namespace {
// AbsoluteLink hands this over as one text, one prefix to a line, with CR LF between them.
const QString kIgnoredPrefixes = QStringLiteral("mailto:\r\nemailto:\r\njavascript:\r\nwmk:");

QString withoutBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
} // namespace

bool LocationOf(const QStringList &headers, QString &target)
{
    for (const QString &raw : headers) {
        const QStringView line = QStringView(raw).trimmed();
        if (!line.startsWith(QLatin1String("LOCATION"), Qt::CaseInsensitive))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        target = (colon < 0 ? line : line.mid(colon + 1).trimmed()).toString();
        // The header came as Latin-1 bytes; a target sent in UTF-8 is decoded.
        // IsUtf8 leaves out its span's last byte (it samples the start of a page): the span goes one past the
        // end so that a target ending in a non-ASCII letter is decoded too.
        const QByteArray bytes = target.toLatin1();
        if (TEncodeClass::IsUtf8(bytes, uint32_t(bytes.size()) + 1)) {
            const QString decoded = TEncodeClass::FromUtf8(bytes);
            if (!decoded.isEmpty())
                target = decoded;
        }
        return true;
    }
    return false;
}

QString AbsoluteLink(const QString &pageUrl, const QString &link)
{
    const TUrlParts parts = ParseURL(pageUrl);
    return CorrectLinkToHostAndPort(parts.Host, parts.Protocol, pageUrl, link, false, true, kIgnoredPrefixes);
}

QString SameUrlKey(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return url;
    qsizetype hostEnd = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, schemeEnd + 3);
        if (at >= 0 && at < hostEnd)
            hostEnd = at;
    }
    return url.left(hostEnd).toLower() + url.mid(hostEnd);
}

bool MimeAccepted(const QString &mimeType, const QStringList &accepted)
{
    const QString m = mimeType.trimmed().toLower();
    if (m.isEmpty() || accepted.isEmpty())
        return true;
    for (const QString &entry : accepted) {
        // Only the type is lower-cased; an entry is compared as written and so must be in lower
        // case. A blank entry is passed over, since every type contains the empty text.
        const QString e = entry.trimmed();
        if (!e.isEmpty() && m.contains(e))
            return true;
    }
    return false;
}

QString PageTitle(THTMLTagParser &parser, const QString &text, qint64 size)
{
    try {
        // The smaller size keeps the parser's limit inside the text when the caller's count is
        // larger.
        parser.SetData(text, QStringLiteral("title"), int32_t(qMin<qint64>(size, text.size())));
        if (parser.GetTag())
            return withoutBreaks(parser.GetParamValue(QString())).trimmed();
    } catch (...) {
    }
    return {};
}

QString FaviconCandidate(const QString &text, qint64 size, const QString &pageUrl)
{
    try {
        // The flag is local and never cleared, so no stop request reaches the search through it.
        const std::atomic<bool> running{true};
        QString value;
        QString link;
        if (GetMetaTagValue(text, value, running, {QStringLiteral("REL")},
                            {QStringLiteral("ICON"), QStringLiteral("SHORTCUT ICON")}, {QStringLiteral("HREF")},
                            int32_t(qMin<qint64>(size, text.size())), QStringLiteral("LINK"))
            && !value.isEmpty()) {
            link = AbsoluteLink(pageUrl, value);
        } else {
            // The fallback is resolved against the root of the host, not against the page, so the
            // page's own folders drop out.
            const TUrlParts parts = ParseURL(pageUrl);
            link = AbsoluteLink(parts.Protocol + QStringLiteral("://") + parts.Host + parts.NonDefaultPortSuffix()
                                    + QLatin1Char('/'),
                                QStringLiteral("favicon.ico"));
        }
        return withoutBreaks(link).trimmed();
    } catch (...) {
        return {};
    }
}

} // namespace qx
