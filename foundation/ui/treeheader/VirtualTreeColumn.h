#pragma once
// What a tree column carries besides the model's header data: its sub-column header settings, a free
// integer and a pointer to an object of the window that owns the tree (neither ever read here).
#include "VirtualSubColumnItems.h"

class TSubColumnHeaderView;

class TVirtualTreeColumn {
public:
    TVirtualTreeColumn(TSubColumnHeaderView *header, int index);
    TVirtualTreeColumn(const TVirtualTreeColumn &) = delete;
    TVirtualTreeColumn &operator=(const TVirtualTreeColumn &) = delete;

    int Index() const { return m_index; }
    TSubColumnHeaderView *Header() const { return m_header; }
    TVirtualSubColumnItems &SubColumns() { return m_subColumns; }
    const TVirtualSubColumnItems &SubColumns() const { return m_subColumns; }

    int sIndex() const { return m_sIndex; }
    void SetFsIndex(int value) { m_sIndex = value; } // no repaint
    void *ColumnObject = nullptr;                    // not owned, never read here

    // Asks the header and the tree to repaint this column.
    void InvalidateColumn();

private:
    TSubColumnHeaderView *m_header;
    int m_index;
    int m_sIndex = 0;
    TVirtualSubColumnItems m_subColumns{this};
};
