// Proxy lists come from files and web pages. The input holds the line, then (after a line feed) the field
// order and the separator the user typed: an accepted line always has a host, and its values are pieces
// of the line.
#include "web/proxy/ProxyImportLine.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(QStringView line, QStringView order, QStringView delimiter)
{
    qx::ProxyLineFields f;
    const bool accepted = ParseStringData(line, order, delimiter, f);
    if (accepted && f.host.isEmpty())
        std::abort();
    if (!accepted && !(f.host.isEmpty() && f.port.isEmpty() && f.user.isEmpty() && f.password.isEmpty()))
        std::abort();
    for (const QString *value : {&f.host, &f.port, &f.user, &f.password})
        if (!line.contains(*value))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList parts = text.split(u'\n');
    const QString &line = parts.at(0);
    Check(line, qx::kDefaultProxyFieldOrder, qx::kDefaultProxyDelimiter);
    if (parts.size() >= 3)
        Check(line, parts.at(1), parts.at(2));
    else if (parts.size() == 2)
        Check(line, parts.at(1), qx::kDefaultProxyDelimiter);
    CheckStringType(line);
    return 0;
}
