// Feeds arbitrary bytes to the typed-value readers: the first byte of each step picks the kind read.
#include "foundation/formats/TypedValues.h"

#include <cstddef>
#include <cstdint>

// Runs the typed readers in an order chosen by the input and traps if a read moves the stream
// backwards or past its end. The input is split into a length byte, that many operation bytes and
// the payload. Afterwards the same payload is read again from the start as a list of records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Allows 0 to 31 operations: a first byte of 35 gives 3. With none, only the list pass below
    // reads the payload.
    const size_t opsLength = data[0] % 32;
    if (size < 1 + opsLength)
        return 0;
    const uint8_t *ops = data + 1;
    TStreamEx s;
    s.SetBytes(QByteArray(reinterpret_cast<const char *>(data + 1 + opsLength), qsizetype(size - 1 - opsLength)));
    // The stream is not rewound between rounds, so later ones also try the readers at or near the
    // end.
    for (int round = 0; round < 4; ++round) {
        for (size_t i = 0; i < opsLength; ++i) {
            const int64_t before = s.Position();
            switch (ops[i] % 10) {
            case 0: (void)s.ReadHeaderDataInfo(); break;
            case 1: s.GetCurrentDataInt(); break;
            case 2: s.GetCurrentDataCar(); break;
            case 3: s.GetCurrentDataBool(); break;
            case 4: s.GetCurrentDataInt64(); break;
            case 5: s.GetCurrentDataFloat(); break;
            case 6: s.GetCurrentDataString(); break;
            case 7: {
                TMemoryStream target;
                s.GetCurrentDataStream(target);
                break;
            }
            case 8:
                try {
                    s.ReadAsPChar();
                } catch (const EReadError &) {
                }
                break;
            default: s.ReadRawByte(); break;
            }
            if (s.Position() > s.Size() || s.Position() < before)
                __builtin_trap();
        }
    }
    // The list loader every owner writes: marker, count, bracketed records.
    s.SetPosition(0);
    if (s.ReadHeaderDataInfo()) {
        const int32_t count = s.GetCurrentDataInt();
        // The count is untrusted: a negative one skips the loop, and a huge one stops at the first
        // marker that fails, which happens at the latest when the payload runs out.
        for (int32_t i = 0; i < count; ++i) {
            if (!s.ReadHeaderDataInfo())
                break;
            s.GetCurrentDataString();
            s.GetCurrentDataInt();
            if (!s.ReadHeaderDataInfo())
                break;
        }
    }
    return 0;
}
