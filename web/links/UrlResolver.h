#pragma once
// Resolving a URL reference against a base URL by the rules of RFC 3986 (section 5.2): strict parsing
// (a reference with a scheme is absolute), merging of relative paths and removal of "." and ".." segments.
// Works on the text as it stands: nothing is decoded, encoded or case-folded, so the result is built
// from the characters of the two inputs alone.
#include <QString>
#include <QStringView>

// The components of a URI reference (RFC 3986 appendix B; a scheme counts only when it is
// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), otherwise the text is a relative reference).
struct TUriReference {
    QStringView Scheme, Authority, Path, Query, Fragment;
    bool HasScheme = false, HasAuthority = false, HasQuery = false, HasFragment = false;
};
TUriReference SplitUriReference(QStringView text);

// RFC 3986 section 5.2.4.
QString RemoveDotSegments(QStringView path);

// The target URI of `reference` resolved against `base` (an absolute URI).
QString ResolveUrlReference(QStringView base, QStringView reference);

// True when `path` has a segment "." or "..".
bool HasDotSegment(QStringView path);
