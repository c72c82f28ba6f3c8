#include "MorphyStrings.h"

#include "foundation/core/DelphiFormat.h"

namespace qx::str {
QX_PROGRAM_STRING(morphy_set_not_whole, u"Словари морфологии в [%s] размещены не до конца: %s");
} // namespace qx::str

namespace qx {

QString MorphySetNotWholeText(const QString &folder, const QString &why)
{
    try {
        return Format(str::morphy_set_not_whole, {FormatArg::fromStr(folder), FormatArg::fromStr(why)});
    } catch (const FormatError &) {
        return folder + QStringLiteral(": ") + why; // a language file's text that does not fit
    }
}

} // namespace qx
