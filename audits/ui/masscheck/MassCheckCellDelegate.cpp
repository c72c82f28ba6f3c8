/*
 * Draws the mass-check grid's cells along two routes. Page-URL cells go through Qt's stock
 * painting, which picks up the column's font and colour from initStyleOption. For other cells,
 * paint lets the stock painting run first and then draws the value's coloured text runs and raised
 * mark over it. Both routes and the row height take their font from MassCheckQFont, so what is
 * measured matches what is drawn.
 */
#include "MassCheckCellDelegate.h"

#include "audits/masscheck/MassCheckCells.h"
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckRows.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ui/helpers/WindowHelpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace qx {

namespace {

// Null for an invalid index or one from another model, such as a proxy; the callers then keep to
// the stock behaviour.
const MassCheckGridModel *gridOf(const QModelIndex &index)
{
    return qobject_cast<const MassCheckGridModel *>(index.model());
}

QColor inkColour(MassCheckInk ink, const QColor &column)
{
    switch (ink) {
    case MassCheckInk::Yes: return QColor(0, 0x80, 0);
    case MassCheckInk::No: return QColor(Qt::red);
    case MassCheckInk::Black: return QColor(Qt::black);
    case MassCheckInk::Column: break;
    }
    return column;
}

} // namespace

// The style is a bit set, so 5 (1 + 4) gives bold and underlined. A size of zero or less becomes 8
// points, and anything above 200 is held at 200.
QFont MassCheckQFont(const TMassCheckParamsColumn &column)
{
    const MassCheckFont &f = column.FValFont;
    QFont font(f.name);
    font.setPointSize(f.size > 0 ? qMin(f.size, 200) : 8);
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    return font;
}

MassCheckCellDelegate::MassCheckCellDelegate(QObject *parent, std::function<bool()> showYesNo)
    : QStyledItemDelegate(parent), m_showYesNo(std::move(showYesNo))
{
}

// The base class fills the option from the model, so it must run first or it would overwrite the
// font set here. On an error the text colour it filled in is left alone.
void MassCheckCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const MassCheckGridModel *grid = gridOf(index);
    const TMassCheckParamsColumn *column = grid ? grid->Column(index.column()) : nullptr;
    if (!column || column->FType != TMassCheckParamsColumn::TypePageUrl)
        return;
    option->font = MassCheckQFont(*column);
    if (!index.data(MassCheckGridModel::ErrorRole).toBool())
        option->palette.setColor(QPalette::Text, TColorToQColor(int32_t(column->FValFont.color)));
}

void MassCheckCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const MassCheckGridModel *grid = gridOf(index);
    const TMassCheckParamsColumn *column = grid ? grid->Column(index.column()) : nullptr;
    TMassCheckParamsRow *row = grid ? grid->Row(index.row()) : nullptr;
    if (!column || !row || column->FType == TMassCheckParamsColumn::TypePageUrl)
        return;
    QString text;
    const auto value = row->GetData(column->Identifier(), column->FType, text);
    const MassCheckCell whole = MassCheckCellContent({column->FType, column->FAction, column->FStringAction}, value,
                                                     text, m_showYesNo && m_showYesNo(), Today());
    const QFont font = MassCheckQFont(*column);
    const QFontMetrics metrics(font);
    const QRect cell = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    // Measured with the same metrics as the drawing below, so the fitted content and the painted
    // width agree.
    const MassCheckCell shown = FitMassCheckCell(whole, cell.width(), [&](const QString &t, bool) {
        return metrics.horizontalAdvance(t);
    });
    const QString main = shown.MainText();
    const int blank = shown.mark.isEmpty() ? 0 : metrics.horizontalAdvance(QLatin1Char(' '));
    const int width = metrics.horizontalAdvance(main) + blank + metrics.horizontalAdvance(shown.mark);
    // Centres text, gap and mark as one block: in a 100-pixel cell, a 40-pixel block starts 30
    // pixels in.
    int x = cell.left() + (cell.width() - width) / 2;
    // drawText at a point takes the baseline, not the top edge, hence the added ascent.
    const int baseline = cell.top() + (cell.height() - metrics.height()) / 2 + metrics.ascent();
    const QColor columnColour = TColorToQColor(int32_t(column->FValFont.color));
    // The view shares this painter between cells, so clip, font and pen must be restored
    // afterwards.
    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(font);
    for (const MassCheckTextRun &r : shown.runs) {
        painter->setPen(inkColour(r.ink, columnColour));
        painter->drawText(QPoint(x, baseline), r.text);
        x += metrics.horizontalAdvance(r.text);
    }
    if (!shown.mark.isEmpty()) {
        x += blank;
        painter->setPen(shown.markPositive ? QColor(Qt::blue) : QColor(Qt::red));
        painter->drawText(QPoint(x, baseline - metrics.height() / 3), shown.mark);
    }
    painter->restore();
}

// Leaves room for the mark, which paint raises by a third of the line height: with 15-pixel
// metrics the row needs at least 15 + 5 + 8 = 28 pixels.
QSize MassCheckCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const MassCheckGridModel *grid = gridOf(index);
    if (const TMassCheckParamsColumn *column = grid ? grid->Column(index.column()) : nullptr) {
        const QFontMetrics metrics(MassCheckQFont(*column));
        size.setHeight(std::max(size.height(), metrics.height() + metrics.height() / 3 + 2 * kTextMargin));
    }
    return size;
}

} // namespace qx
