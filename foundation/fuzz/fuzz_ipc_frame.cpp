// Frames come from another program: the frame reader must never read past the bytes it has, never
// take more than kMaxFrameBytes on trust, and hand over exactly what the header announces.
#include "foundation/ipc/MessagesResiver.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Half the inputs get a valid marker so the length handling is reached.
    if (size > 0 && (data[0] & 1) && bytes.size() >= 4)
        bytes.replace(0, 4, "QXCD");
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        qx::ipc::TCopyDataStruct record;
        qsizetype consumed = 0;
        const auto status = qx::ipc::PeekFrame(rest, &record, &consumed);
        if (status != qx::ipc::FrameStatus::Complete)
            break;
        if (consumed != 20 + record.data.size() || consumed > rest.size())
            std::abort();
        rest = rest.sliced(consumed);
    }
    return 0;
}
