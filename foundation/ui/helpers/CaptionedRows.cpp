/*
 * Lays out rows in a two-column grid that grows downwards, giving spare width to the second
 * column.
 */
#include "CaptionedRows.h"

namespace qx {

CaptionedRows::CaptionedRows(QWidget *parent) : QGridLayout(parent)
{
    setColumnStretch(1, 1);
}

int CaptionedRows::nextRow()
{
    // The stretch moves from row m_rows to the empty row below, which takes the spare height.
    setRowStretch(m_rows, 0);
    setRowStretch(m_rows + 1, 1);
    return m_rows++;
}

void CaptionedRows::addRow(QWidget *caption, QWidget *field)
{
    const int row = nextRow();
    addWidget(caption, row, 0);
    addWidget(field, row, 1);
}

void CaptionedRows::addRow(QWidget *widget)
{
    addWidget(widget, nextRow(), 0, 1, 2);
}

void CaptionedRows::addRow(QLayout *layout)
{
    addLayout(layout, nextRow(), 0, 1, 2);
}

} // namespace qx
