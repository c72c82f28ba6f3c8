// Feeds damaged .wblist files to the import. With the first byte odd the data follows a valid header,
// so that the record reader is reached; every import must end without a crash or a huge allocation.
#include "foundation/formats/TypedValues.h"
#include "texttools/fuzz/SynBaseImportFuzz.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray header()
{
    QByteArray h(reinterpret_cast<const char *>(qx::typed::kMarker.data()), 10);
    h += qx::synbase::kWbListMark1;
    h += QByteArray("\x01\x00\x00\x00" "d\x00", 6);
    h += qx::synbase::kWbListMark2;
    h += QByteArray("\x07\x00\x00\x00\x00\x00\x00\x00", 8);
    h += QByteArray(reinterpret_cast<const char *>(qx::typed::kMarker.data()), 10);
    h += QByteArray("\x05\x00\x00\x00" "I\x00t\x00" "e\x00m\x00s\x00", 14);
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qx::fuzz::SynBaseImportBench bench("in.wblist");
    if (size < 1)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (data[0] & 1)
        bytes.prepend(header());
    if (!bench.Write(bytes))
        return 0;
    (void)qx::synbase::LoadFromWbList(bench.Base(), bench.File(), {});
    qx::synbase::DeleteAll(bench.Base());
    return 0;
}
