// Feeds any text to the script tokenizer and the comment searches: they must end and never read
// outside the text.
#include "foundation/scripttext/ExpParser.h"
#include "foundation/scripttext/ScriptUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TExpParser parser(source);
        for (qsizetype i = 0; parser.Token() != toEOF && i <= source.size(); ++i) {
            (void)parser.TokenString();
            (void)parser.TokenSymbolIs(QStringLiteral("begin"));
            parser.NextToken();
        }
        if (parser.Token() != toEOF)
            __builtin_trap(); // every token consumes at least one character
    } catch (const EParserError &) {
    }
    const int len = int(source.size());
    for (int pos : {0, 1, len / 2, len, len + 2}) {
        (void)script_utils_unit::IsComent(source, pos);
        (void)script_utils_unit::PosLastOfComent(source.left(3), source, pos);
        (void)script_utils_unit::PosText(source.right(2), source, pos);
    }
    return 0;
}
