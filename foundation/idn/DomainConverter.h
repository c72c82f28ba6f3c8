#pragma once
// TDomain_converter_obj: internationalised host names and URLs between their readable form and
// their ASCII form (IDNA 2003: nameprep over the stringprep tables, Punycode, the "xn--" prefix).
//
// There is one converter for the whole process (DomainConverter()); it is called from the main
// thread and every worker at once. Until InitializeTableEncoding has run, every conversion returns
// its input unchanged. No conversion raises: whatever cannot be converted (a whole host or URL, or
// one label inside a host) comes back as it was. The error code of a conversion is kept per thread.
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace qx::idn {
class Tables;
}

class TDomain_converter_obj {
public:
    TDomain_converter_obj();
    ~TDomain_converter_obj();
    TDomain_converter_obj(const TDomain_converter_obj &) = delete;
    TDomain_converter_obj &operator=(const TDomain_converter_obj &) = delete;

    // Prepares the tables when not ready; does nothing when ready.
    void InitializeTableEncoding();
    bool Ready() const { return m_ready.load(std::memory_order_acquire); }

    // The host with each label that holds a character above "z" in its "xn--" form.
    QString Encode(const QString &host);
    // The host with each "xn--" label in readable form (split at "." only).
    QString Decode(const QString &host);
    // The URL with its host in ASCII form and its path percent-encoded (UTF-8); the parameters after
    // "?" are kept as they are.
    QString EncodeURL(const QString &url);
    // The URL with its host in readable form; the path is kept as it is.
    QString DecodeURL(const QString &url);

    // The outcome of the calling thread's last conversion step (0 none; see IdnCodec.h for codes).
    int32_t ErrorCode() const;

    QString Prefix() const { return QStringLiteral("xn--"); }

private:
    std::mutex m_initLock;
    std::atomic<bool> m_ready{false};
    const qx::idn::Tables *m_tables = nullptr;
};

// The process-wide converter (created on first use, lives until exit).
TDomain_converter_obj &DomainConverter();
