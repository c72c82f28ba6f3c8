#pragma once
// The parameter tree of the complex analysis in display order, as the window shows it and a scan walks
// it: sections in order of first appearance (an empty section name is "General"), each followed by its
// items. Within a section an item with position -1 stays where it was appended (last so far); any other
// goes before the first item already there whose position is greater than its own.
#include <QList>
#include <QString>

class TComplexCheckItem;
class TComplexCheckItems;

namespace qx {

struct ComplexTreeNode {
    QString section;
    TComplexCheckItem *item = nullptr; // none for a section node
};

QList<ComplexTreeNode> RecreatParamsTree(const TComplexCheckItems &items);

} // namespace qx
