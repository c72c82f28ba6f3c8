/*
 * Filters and picks in one pass over the names, keeping one flag a row.
 */
#include "SynPickList.h"

namespace qx::synonymizer {

PickFilter FilterPickList(const QStringList &names, const QString &filter)
{
    const QString f = filter.toLower().trimmed();
    PickFilter out;
    out.visible.resize(names.size());
    int exact = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool show = f.isEmpty() || names[i].left(f.size()).toLower().trimmed() == f;
        out.visible[i] = show;
        if (!show)
            continue;
        if (out.chosen < 0)
            out.chosen = int(i);
        // Filter "ab" over "abc", "ab" shows both rows: row 0 is chosen first, then row 1 replaces
        // it after the loop.
        if (exact < 0 && !f.isEmpty() && names[i].size() == f.size())
            exact = int(i);
    }
    if (exact >= 0)
        out.chosen = exact;
    return out;
}

} // namespace qx::synonymizer
