// The value list text form reader on arbitrary input: it must return (true or false) without crashing,
// hanging or leaking, and what it read must survive being written and read again when the writer says so.
#include "foundation/text/ValListText.h"

#include "foundation/core/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = qx::DecodeText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    TValList *list = nullptr;
    (void)LoadListFromString(text, list, (size & 1) == 0);
    std::unique_ptr<TValList> guard(list);

    TValList holder;
    TValList *into = &holder;
    (void)LoadListFromString(text, into, true, [](TVal *v) { (void)v->Key.size(); });

    QString written;
    if (SaveListToString(list, QStringLiteral("r"), written)) {
        TValList *again = nullptr;
        const bool ok = LoadListFromString(written, again, true);
        std::unique_ptr<TValList> guard2(again);
        QString rewritten;
        (void)SaveListToString(again, QStringLiteral("r"), rewritten);
        if (!ok || rewritten != written)
            __builtin_trap();
    }
    return 0;
}
