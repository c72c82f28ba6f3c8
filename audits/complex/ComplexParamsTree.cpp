/*
 * Groups the items into per-section lists in a first pass, then flattens these into one list, a
 * header node without an item before each section's items. A hash from section name to list index
 * finds an item's section. The nodes hold plain item pointers, so the items must outlive the
 * list's use.
 */
#include "ComplexParamsTree.h"

#include "ComplexCheckItems.h"

#include <QHash>
#include <algorithm>

namespace qx {

QList<ComplexTreeNode> RecreatParamsTree(const TComplexCheckItems &items)
{
    struct Section {
        QString name;
        QList<TComplexCheckItem *> items;
        int32_t maxPosition = -1; // no item of the section is greater than this
    };
    QList<Section> sections;
    QHash<QString, qsizetype> byName;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        TComplexCheckItem *item = items.GetComplexItem(i);
        const QString name = item->FSection.isEmpty() ? QString::fromLatin1(kComplexGeneralSection) : item->FSection;
        auto found = byName.constFind(name);
        if (found == byName.constEnd()) {
            found = byName.insert(name, sections.size());
            sections.append({name, {}});
        }
        Section *section = &sections[found.value()];
        // Positions 5, -1, 2, 3 arriving in that order end as 2, 3, 5, -1: the 2 goes before the
        // 5, then the 3 finds the 5 at index 1.
        qsizetype at = section->items.size();
        // Items in ascending order (the usual case once positions are remembered) go last at once.
        if (item->FPosition != -1 && item->FPosition < section->maxPosition)
            for (qsizetype k = 0; k < section->items.size(); ++k)
                if (section->items[k]->FPosition > item->FPosition) {
                    at = k;
                    break;
                }
        section->items.insert(at, item);
        section->maxPosition = std::max(section->maxPosition, item->FPosition);
    }
    QList<ComplexTreeNode> out;
    for (const Section &s : sections) {
        out.append({s.name, nullptr});
        for (TComplexCheckItem *item : s.items)
            out.append({s.name, item});
    }
    return out;
}

} // namespace qx
