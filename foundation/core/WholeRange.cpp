/*
 * Sorts a text into blank, unusable or fitting, and hands the number back only when it fits.
 */
#include "WholeRange.h"

#include "DelphiNumbers.h"

namespace qx {

WholeFit FitWhole(QStringView text, WholeRange range, int32_t *value)
{
    if (text.trimmed().isEmpty())
        return WholeFit::Missing;
    int32_t n = 0;
    if (!ParseDecimalInt32(text, n) || !range.Contains(n))
        return WholeFit::Outside;
    if (value)
        *value = n;
    return WholeFit::Fits;
}

} // namespace qx
