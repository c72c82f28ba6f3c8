// Arbitrary bytes as a site project's binary file: the reader keeps what it can and never reads past
// the data.
#include "sitemap/lib/SiteMapItemNew.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Protected FTP fields look for their key here, never in the user's folder.
    setenv("XDG_CONFIG_HOME", "/tmp/qx_fuzz_sitemap_config", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TSiteMapItemNew project(nullptr, QStringLiteral("FUZZ"));
    project.ReadBinary(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    project.Modified = false;
    (void)project.WriteBinary();
    return 0;
}
