// The competitor-search engine record reader over arbitrary bytes: never reads past the data, never
// allocates from an unchecked count, and a record it accepts is written and read again.
#include "foundation/formats/TypedValues.h"
#include "positions/competitors/EngineElement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TStreamEx in;
    in.SetBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    in.SetPosition(0);
    auto engine = TEngineElementItem::CreateNewEngineMashine(QStringLiteral("fuzz"), in);
    if (engine) {
        TStreamEx out;
        engine->WriteDataToStream(out, true); // the export form: no password to protect
        TStreamEx again;
        again.SetBytes(out.Bytes());
        again.SetPosition(0);
        if (!TEngineElementItem::CreateNewEngineMashine(QStringLiteral("fuzz"), again))
            std::abort();
    }
    return 0;
}
