#include "UrlResolver.h"

namespace {

bool IsAlpha(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char16_t c)
{
    return IsAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The end of the run from `from` that holds none of `stops`.
qsizetype RunEnd(QStringView s, qsizetype from, const char *stops)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        for (const char *t = stops; *t; ++t)
            if (c == char16_t(*t))
                return i;
    }
    return s.size();
}

// Removes the last segment of `out` after `base` and the "/" before it (if any).
void DropLastSegment(QString &out, qsizetype base)
{
    const qsizetype slash = QStringView(out).mid(base).lastIndexOf(QLatin1Char('/'));
    out.truncate(base + (slash < 0 ? 0 : slash));
}

// RFC 3986 section 5.2.4, the output appended to `out` (what is there before stays).
void AppendWithoutDotSegments(QString &out, QStringView in)
{
    const qsizetype base = out.size();
    qsizetype i = 0;
    const qsizetype n = in.size();
    auto at = [&](qsizetype k) { return i + k < n ? in[i + k].unicode() : char16_t(0); };
    auto rest = [&](qsizetype k) { return n - i == k; }; // exactly k characters are left
    while (i < n) {
        const char16_t c0 = at(0), c1 = at(1), c2 = at(2), c3 = at(3);
        if (c0 == '.' && c1 == '.' && c2 == '/') { // A: "../"
            i += 3;
        } else if (c0 == '.' && c1 == '/') { // A: "./"
            i += 2;
        } else if (c0 == '/' && c1 == '.' && c2 == '/') { // B: "/./" becomes "/"
            i += 2;
        } else if (c0 == '/' && c1 == '.' && rest(2)) { // B: a closing "/." becomes "/"
            out += QLatin1Char('/');
            i = n;
        } else if (c0 == '/' && c1 == '.' && c2 == '.' && c3 == '/') { // C: "/../" becomes "/"
            DropLastSegment(out, base);
            i += 3;
        } else if (c0 == '/' && c1 == '.' && c2 == '.' && rest(3)) { // C: a closing "/.." becomes "/"
            DropLastSegment(out, base);
            out += QLatin1Char('/');
            i = n;
        } else if ((c0 == '.' && rest(1)) || (c0 == '.' && c1 == '.' && rest(2))) { // D
            i = n;
        } else { // E: the first segment, with its leading "/"
            const qsizetype start = i;
            i = (c0 == '/') ? i + 1 : i;
            while (i < n && in[i] != QLatin1Char('/'))
                ++i;
            out += in.mid(start, i - start);
        }
    }
}

} // namespace

TUriReference SplitUriReference(QStringView text)
{
    TUriReference r;
    qsizetype i = 0;
    const qsizetype colon = RunEnd(text, 0, ":/?#");
    if (colon > 0 && colon < text.size() && text[colon] == QLatin1Char(':') && IsAlpha(text[0].unicode())) {
        bool valid = true;
        for (qsizetype k = 1; k < colon && valid; ++k)
            valid = IsSchemeChar(text[k].unicode());
        if (valid) {
            r.Scheme = text.left(colon);
            r.HasScheme = true;
            i = colon + 1;
        }
    }
    if (text.mid(i).startsWith(QLatin1String("//"))) {
        const qsizetype end = RunEnd(text, i + 2, "/?#");
        r.Authority = text.mid(i + 2, end - i - 2);
        r.HasAuthority = true;
        i = end;
    }
    const qsizetype pathEnd = RunEnd(text, i, "?#");
    r.Path = text.mid(i, pathEnd - i);
    i = pathEnd;
    if (i < text.size() && text[i] == QLatin1Char('?')) {
        const qsizetype end = RunEnd(text, i + 1, "#");
        r.Query = text.mid(i + 1, end - i - 1);
        r.HasQuery = true;
        i = end;
    }
    if (i < text.size()) {
        r.Fragment = text.mid(i + 1);
        r.HasFragment = true;
    }
    return r;
}

QString RemoveDotSegments(QStringView in)
{
    QString out;
    out.reserve(in.size());
    AppendWithoutDotSegments(out, in);
    return out;
}

bool HasDotSegment(QStringView path)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != QLatin1Char('/'))
            continue;
        const qsizetype n = i - start;
        if ((n == 1 || n == 2) && path[start] == QLatin1Char('.') && (n == 1 || path[start + 1] == QLatin1Char('.')))
            return true;
        start = i + 1;
    }
    return false;
}

QString ResolveUrlReference(QStringView base, QStringView reference)
{
    const TUriReference b = SplitUriReference(base);
    const TUriReference r = SplitUriReference(reference);

    // The target's path is built straight into the result: the reference's path without its dot
    // segments, the base's path, or the two merged (the base's path up to its last "/", or "/" for a
    // base with an authority and no path, then the reference's path; dot segments removed).
    enum class TPath { Reference, Base, Merged } pathFrom = TPath::Reference;
    QStringView scheme = b.Scheme, authority = b.Authority, query = b.Query;
    bool hasAuthority = b.HasAuthority, hasQuery = b.HasQuery;
    if (r.HasScheme) {
        scheme = r.Scheme;
        authority = r.Authority;
        hasAuthority = r.HasAuthority;
        query = r.Query;
        hasQuery = r.HasQuery;
    } else if (r.HasAuthority) {
        authority = r.Authority;
        hasAuthority = true;
        query = r.Query;
        hasQuery = r.HasQuery;
    } else if (r.Path.isEmpty()) {
        pathFrom = TPath::Base;
        if (r.HasQuery) {
            query = r.Query;
            hasQuery = true;
        }
    } else {
        if (!r.Path.startsWith(QLatin1Char('/')))
            pathFrom = TPath::Merged;
        query = r.Query;
        hasQuery = r.HasQuery;
    }

    QString t;
    t.reserve(scheme.size() + authority.size() + b.Path.size() + r.Path.size() + query.size() + r.Fragment.size() +
              8);
    if (r.HasScheme || b.HasScheme) {
        t += scheme;
        t += QLatin1Char(':');
    }
    if (hasAuthority) {
        t += QLatin1String("//");
        t += authority;
    }
    switch (pathFrom) {
    case TPath::Reference:
        AppendWithoutDotSegments(t, r.Path);
        break;
    case TPath::Base:
        t += b.Path;
        break;
    case TPath::Merged: {
        // The head ends with "/" (or is empty): the segments of the merged path are the head's and
        // the reference path's.
        const QStringView head = (b.HasAuthority && b.Path.isEmpty())
                                     ? QStringView(u"/")
                                     : b.Path.left(b.Path.lastIndexOf(QLatin1Char('/')) + 1);
        if (HasDotSegment(head) || HasDotSegment(r.Path)) {
            // Merged in a buffer the thread keeps for the next link (unless it grew large).
            thread_local QString merged;
            merged.resize(0);
            merged += head;
            merged += r.Path;
            AppendWithoutDotSegments(t, merged);
            if (merged.capacity() > 4096)
                merged = QString();
        } else {
            t += head;
            t += r.Path;
        }
        break;
    }
    }
    if (hasQuery) {
        t += QLatin1Char('?');
        t += query;
    }
    if (r.HasFragment) {
        t += QLatin1Char('#');
        t += r.Fragment;
    }
    return t;
}
