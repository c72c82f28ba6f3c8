// The value list text form reader on arbitrary input: it must return (true or false) without crashing,
// hanging or leaking, and what it read must survive being written and read again when the writer says so.
// The plain-form reader, where it takes a text, must read the values the general reader reads.
#include "foundation/text/ValListText.h"

#include "foundation/core/TextCodec.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = qx::DecodeText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    TValList *list = nullptr;
    (void)LoadListFromString(text, list, (size & 1) == 0);
    std::unique_ptr<TValList> guard(list);

    const bool strip = (size & 1) == 0;
    QStringList plain;
    if (ReadPlainTextList(text, strip, [&](QStringView v) { plain << v.toString(); })) {
        TValList *general = nullptr;
        const bool ok = LoadListFromString(text, general, strip);
        std::unique_ptr<TValList> guard3(general);
        if (!ok || !general || general->GetCount() != plain.size())
            __builtin_trap();
        for (int32_t i = 0; i < general->GetCount(); ++i)
            if (general->GetVal(i)->Key != QString::number(i) || general->GetVal(i)->AsString() != plain[i])
                __builtin_trap();
    }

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
