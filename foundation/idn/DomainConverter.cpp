/*
 * Host names are split into labels here, each label is passed through the codec, and the results
 * are joined again; the URL methods take a URL apart, convert its host and rebuild it. The tables
 * are built once under a lock and only read afterwards, so conversions need no lock. Error codes
 * go into a thread-local variable, so threads do not see each other's.
 */
#include "DomainConverter.h"

#include "IdnCodec.h"
#include "UrlParts.h"

#include <QStringList>
#include <memory>

using namespace qx::idn;

namespace {

// Each thread keeps the outcome of its own last conversion.
thread_local int32_t t_error = errNone;

// Besides . / : ? and @ these are the ideographic, fullwidth and halfwidth full stops, which IDNA
// treats as dots.
bool isSeparator(uint32_t cp)
{
    return cp == 0x2E || cp == 0x2F || cp == 0x3A || cp == 0x3F || cp == 0x40 || cp == 0x3002 || cp == 0xFF0E
           || cp == 0xFF61;
}

void appendLabel(const Tables &t, const CodePoints &label, QByteArray &out)
{
    if (label.empty())
        return;
    int32_t err = errNone;
    QByteArray ascii = encode(t, label, err);
    // An empty result means the label needs no conversion or was refused; either way it is written
    // as it came, in UTF-8. The code is then cleared, so Encode does not report the failure of a
    // single label.
    if (ascii.isEmpty())
        ascii = ucs4_to_utf8(label, err);
    out += ascii;
    t_error = errNone;
}

} // namespace

TDomain_converter_obj::TDomain_converter_obj() = default;

TDomain_converter_obj::~TDomain_converter_obj()
{
    delete m_tables;
}

void TDomain_converter_obj::InitializeTableEncoding()
{
    std::lock_guard<std::mutex> lock(m_initLock);
    // Tested under the lock, so a thread that waited for another's initialization does not replace
    // tables already in use.
    if (Ready())
        return;
    t_error = errTablesNotReady;
    try {
        std::unique_ptr<const Tables> tables(GetInitializeTable());
        delete m_tables;
        m_tables = tables.release();
        t_error = errNone;
        // Stored last, with release order: a thread that sees true through Ready also sees the
        // finished m_tables.
        m_ready.store(true, std::memory_order_release);
    } catch (...) {
        // Stays not ready: every conversion returns its input.
    }
}

int32_t TDomain_converter_obj::ErrorCode() const
{
    return t_error;
}

QString TDomain_converter_obj::Encode(const QString &host)
{
    t_error = errNone;
    if (!Ready())
        return host;
    try {
        const Tables &t = *m_tables;
        CodePoints cps;
        int32_t err = errNone;
        if (!utf8_to_ucs4(host.toUtf8(), cps, err)) {
            t_error = err;
            return host;
        }
        QByteArray out;
        CodePoints label;
        for (uint32_t cp : cps) {
            if (!isSeparator(cp)) {
                label.push_back(cp);
                continue;
            }
            appendLabel(t, label, out);
            label.clear();
            // The non-ASCII separators all become a plain dot, the ASCII ones stay, so a port or
            // user part in the text survives.
            out += cp >= 0x80 ? '.' : char(cp);
        }
        // The last label has no separator after it.
        appendLabel(t, label, out);
        const QString result = QString::fromUtf8(out);
        return result.isEmpty() ? host : result;
    } catch (...) {
        t_error = errEncodeRaised;
        return host;
    }
}

QString TDomain_converter_obj::Decode(const QString &host)
{
    if (!Ready())
        return host;
    try {
        const Tables &t = *m_tables;
        QStringList labels = host.trimmed().split(u'.');
        for (QString &label : labels) {
            int32_t err = errNone;
            const QByteArray readable = decode(t, label.toUtf8(), err);
            // Each label overwrites the code, so ErrorCode tells the outcome of the last one.
            t_error = err;
            if (!readable.isEmpty())
                label = QString::fromUtf8(readable);
        }
        const QString result = labels.join(u'.');
        return result.isEmpty() ? host : result;
    } catch (...) {
        t_error = errUrlRaised;
        return host;
    }
}

QString TDomain_converter_obj::EncodeURL(const QString &url)
{
    if (!Ready() || url.isEmpty())
        return url;
    try {
        UrlParts parts = ParseUrl(url);
        parts.host = Encode(parts.host);
        parts.path = EncodePath(parts.path);
        return BuildUrl(parts);
    } catch (...) {
        // A code that is already set is kept; the general one only fills an empty place.
        if (t_error == errNone)
            t_error = errUrlRaised;
        return url;
    }
}

QString TDomain_converter_obj::DecodeURL(const QString &url)
{
    if (!Ready() || url.isEmpty())
        return url;
    try {
        UrlParts parts = ParseUrl(url);
        parts.host = Decode(parts.host);
        return BuildUrl(parts);
    } catch (...) {
        if (t_error == errNone)
            t_error = errUrlRaised;
        return url;
    }
}

TDomain_converter_obj &DomainConverter()
{
    // C++ runs this initialization once even when several threads arrive together.
    static TDomain_converter_obj converter;
    return converter;
}
