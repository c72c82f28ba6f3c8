// Feeds any text to the script editor's text operations: the uses clause, the unit header, the bracket
// pair, the current block and the caret word must end, stay inside the text and give edits that apply.
#include "script/editortext/RedactorText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qx;
    using namespace qx::redactor_text;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TPlainPascalAttributes attrs(text);
    const script_utils_unit::TPascalStyleHighlighter hl;
    auto check = [&](const QVector<TTextEdit> &edits) {
        QString t = text;
        for (const TTextEdit &e : edits) {
            if (e.pos < 0 || e.remove < 0 || e.pos + e.remove > t.size()) __builtin_trap();
            t.replace(e.pos, e.remove, e.insert);
        }
    };
    check(AddToUsesList(text, &attrs, &hl, {QStringLiteral("/u/Alpha.pas"), QStringLiteral("beta.pas")}, 12));
    check(ChecheUnitName(text, &attrs, &hl, QStringLiteral("/u/Name.pas")));
    const int len = int(text.size());
    for (int pos : {0, 1, len / 3, len / 2, len - 1, len, len + 1}) {
        const int match = MatchBracket(text, &attrs, &hl, pos);
        if (match >= len) __builtin_trap();
        int endPos = 0, opener = 0;
        if (FindCurrentBlock(text, &attrs, &hl, pos, endPos, opener) && (endPos >= len || opener < 0 || opener >= endPos))
            __builtin_trap();
        int column = 0, row = 0;
        CharIndexToRowCol(text, pos, column, row);
        (void)RowColToCharIndex(text, column, row);
        (void)GetCurentPosition(text.left(40), pos % 50, 1);
        (void)PosOfCommentX(text, &attrs, &hl, true, pos, QStringLiteral("end"));
    }
    return 0;
}
