#include "DomainConverter.h"

TDomain_converter_obj::TDomain_converter_obj() = default;
TDomain_converter_obj::~TDomain_converter_obj() = default;

void TDomain_converter_obj::InitializeTableEncoding() {}
QString TDomain_converter_obj::Encode(const QString &host) { return host; }
QString TDomain_converter_obj::Decode(const QString &host) { return host; }
QString TDomain_converter_obj::EncodeURL(const QString &url) { return url; }
QString TDomain_converter_obj::DecodeURL(const QString &url) { return url; }
int32_t TDomain_converter_obj::ErrorCode() const { return 0; }

TDomain_converter_obj &DomainConverter()
{
    static TDomain_converter_obj converter;
    return converter;
}
