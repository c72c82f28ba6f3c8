#pragma once
// What the fetch flow reads from an answer besides its bytes: the redirect target, absolute links, the
// MIME filter, the title and the favicon address. THttpClass answers its own questions with these too.
#include <QString>
#include <QStringList>
#include <stop_token>

class THTMLTagParser;

namespace qx {

// The first header line (status line included) whose name starts with "LOCATION": the trimmed text
// after its first ":" (the whole line when there is none), decoded when it is UTF-8. False when none.
bool LocationOf(const QStringList &headers, QString &target);
// `link` made absolute against `pageUrl`; empty when the link is one to ignore (mailto:, javascript: ...).
QString AbsoluteLink(const QString &pageUrl, const QString &link);
// A URL with its scheme and host lower-cased: two URLs are the same page when their keys are equal.
QString SameUrlKey(const QString &url);
// Whether an answer of type `mimeType` passes the filter `accepted` (empty accepts every type; an entry
// found anywhere in the lower-cased type accepts it, so "text/html" passes "text/html; charset=utf-8").
bool MimeAccepted(const QString &mimeType, const QStringList &accepted);
// The trimmed inner text of the first title element, line breaks removed; empty when none.
QString PageTitle(THTMLTagParser &parser, const QString &text, qint64 size);
// The favicon a page names with a LINK tag (rel "icon" or "shortcut icon"), else favicon.ico at the
// root of `pageUrl`; absolute, line breaks removed.
QString FaviconCandidate(const QString &text, qint64 size, const QString &pageUrl);

} // namespace qx
