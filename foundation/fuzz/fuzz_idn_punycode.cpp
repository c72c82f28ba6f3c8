// "xn--" labels as a hostile page may write them: decoding must refuse what RFC 3492 refuses
// (overflow, bad digits, code points out of range) and never run into undefined behaviour; what it
// accepts must encode to a label that decodes to the same text (the encoder's label may differ in
// the case of its letters, or drop a "-" that opens a label without basic code points).
#include "foundation/idn/IdnCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const qx::idn::Tables *tables = qx::idn::GetInitializeTable();
    QByteArray label("xn--");
    label.append(reinterpret_cast<const char *>(data), qsizetype(size));
    int32_t err = 0;
    const QByteArray utf8 = qx::idn::decode(*tables, label, err);
    if (utf8.isEmpty())
        return 0;
    qx::idn::CodePoints cps;
    if (!qx::idn::utf8_to_ucs4(utf8, cps, err))
        std::abort(); // decode wrote UTF-8 it cannot read back
    // Letters that nameprep maps (upper case, for one) encode to another label: compare only
    // labels of code points nameprep leaves alone.
    qx::idn::CodePoints prepared;
    if (!qx::idn::nameprep(*tables, cps, prepared, err) || prepared != cps)
        return 0;
    const QByteArray again = qx::idn::encode(*tables, cps, err);
    if (again.isEmpty())
        return 0;
    if (!again.startsWith("xn--") || qx::idn::decode(*tables, again, err) != utf8)
        std::abort();
    return 0;
}
