/*
 * Forwards a column's change notice to its header as a repaint request for the stored index.
 */
#include "VirtualTreeColumn.h"

#include "SubColumnHeaderView.h"

TVirtualTreeColumn::TVirtualTreeColumn(TSubColumnHeaderView *header, int index) : m_header(header), m_index(index) {}

void TVirtualTreeColumn::InvalidateColumn()
{
    if (m_header)
        m_header->InvalidateColumn(m_index);
}
