#include "ComplexParamsTree.h"

#include "ComplexCheckItems.h"

namespace qx {

QList<ComplexTreeNode> RecreatParamsTree(const TComplexCheckItems &items)
{
    struct Section {
        QString name;
        QList<TComplexCheckItem *> items;
    };
    QList<Section> sections;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        TComplexCheckItem *item = items.GetComplexItem(i);
        const QString name = item->FSection.isEmpty() ? QString::fromLatin1(kComplexGeneralSection) : item->FSection;
        Section *section = nullptr;
        for (Section &s : sections)
            if (s.name == name) {
                section = &s;
                break;
            }
        if (!section) {
            sections.append({name, {}});
            section = &sections.last();
        }
        qsizetype at = section->items.size();
        if (item->FPosition != -1)
            for (qsizetype k = 0; k < section->items.size(); ++k)
                if (section->items[k]->FPosition > item->FPosition) {
                    at = k;
                    break;
                }
        section->items.insert(at, item);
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
