#pragma once
// Turning the links of a page into absolute URLs and classifying them against the site's host.
// Pure text operations: nothing here touches the network.
#include <QString>

// Link types of GetLinkTypeOfState.
enum TLinkType : int { ltNone = 0, ltInside = 1, ltOutside = 2, ltSubdomain = 3 };

// The prefixes of links that lead nowhere a crawler can go, one per line.
QString DefaultIgnoredPrefixes(); // "mailto:", "emailto:", "javascript:", "wmk:" with CR LF between

// File extension (with its dot) for a picture's MIME type, or empty.
QString GetFileTypeByMimeType(const QString &mimeType);

// 0 for an empty link, 1 same host as the site, 2 another host, 3 a subdomain of the site's host.
// Hosts are compared in their ASCII form: "сайт.рф" and "xn--80aswg.xn--p1ai" are one host.
int GetLinkTypeOfState(const QString &siteHost, const QString &link, bool ignoreWww);

// The absolute form of `link` found on the page `pageUrl` of the site `host` (scheme `protocol`), or
// empty when the link is to be ignored. `ignoredPrefixes` holds one prefix a line (CR LF between).
// Links built from parts keep the page's scheme and a port other than the scheme's default when the
// page is on `host`.
QString CorrectLinkToHostAndPort(const QString &host, const QString &protocol, const QString &pageUrl,
                                 const QString &link, bool dropHashLinks, bool wwwEquivalent,
                                 const QString &ignoredPrefixes);

// True when a link is to be dropped as a '#' link: it begins with "#", or a "#" comes after its last "/".
bool CheckForReshotkaLink(const QString &link);
// True when the lower-cased link begins with one of the prefixes (trimmed lines, empty ones skipped).
bool CheckIgnored(const QString &lowLink, const QString &ignoredPrefixes);
// A link that begins with "." resolved against the page.
QString GetUpedPath(const QString &link, const QString &pageUrl);
// A link resolved against the folder of the page.
QString CheckBeginInsided(const QString &link, const QString &pageUrl);
// The text after the last `ch` of `text` (the whole text when `ch` does not occur).
QString GetRight(const QString &text, QChar ch);

// An href as written in the page, with its character references for "&" decoded ("&amp;", "&#38;",
// "&#x26;"), so that query strings reach the link correction as the page meant them.
QString DecodeHrefAmpersands(const QString &href);
