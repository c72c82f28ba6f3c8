/*
 * paintSection looks up the column object that Column() made on demand and sends active ones to
 * paintSubColumnSection. That lays out and paints the texts, keeps the layout for LastLayout and
 * asks growTo for more height where the column allows it. FitSectionsToTexts measures through
 * wideLayout instead, without waiting for a paint. The mouse handlers keep their own hover,
 * pressed and held state: the first two choose the look of a cell, the last decides whether a
 * width change counts as a user's drag.
 */
#include "SubColumnHeaderView.h"

#include "foundation/ui/helpers/WindowHelpers.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

TSubColumnHeaderView::TSubColumnHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true); // hover and pressed states of the header cells
    connect(this, &QHeaderView::sectionResized, this, [this](int logical, int, int) { onSectionResized(logical); });
}

TSubColumnHeaderView::~TSubColumnHeaderView() = default;

TVirtualTreeColumn *TSubColumnHeaderView::Column(int logicalIndex)
{
    if (logicalIndex < 0 || logicalIndex >= count())
        return nullptr;
    // operator[] adds an empty slot for a new index, filled just below; the range test above keeps
    // slots for columns that do not exist out of the map. The header owns the object, and callers
    // get a plain pointer.
    auto &slot = m_columns[logicalIndex];
    if (!slot)
        slot = std::make_unique<TVirtualTreeColumn>(this, logicalIndex);
    return slot.get();
}

const TSubColumnHeaderLayout *TSubColumnHeaderView::LastLayout(int logicalIndex) const
{
    // Uses find, as operator[] would add an empty layout for a column that was not painted. The
    // pointer refers to the stored entry, so the next paint of the column overwrites what it
    // shows.
    auto it = m_layouts.find(logicalIndex);
    return it == m_layouts.end() ? nullptr : &it->second;
}

void TSubColumnHeaderView::InvalidateColumn(int logicalIndex)
{
    updateSection(logicalIndex);
    // A header without an item view as its parent repaints only its own section.
    if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget())) {
        QWidget *vp = view->viewport();
        // A strip over the full viewport height: a section at 150 with width 110 gives x 150 to
        // 259.
        vp->update(QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), vp->height()));
    }
}

QSize TSubColumnHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // m_grownHeight is only ever raised, so the header does not shrink again when the texts get
    // smaller.
    s.setHeight(std::max(s.height(), m_grownHeight));
    return s;
}

void TSubColumnHeaderView::growTo(int height) const
{
    // Stops the cycle of paint, grow and paint. If 40 is needed at a height of 24, 40 is stored
    // and one update is queued; later sections of the same paint that need 40 or less return here,
    // and so does the repaint at the new height.
    if (height <= std::max(this->height(), m_grownHeight))
        return;
    m_grownHeight = height;
    // The view places its header from our size hint; let it do so after this paint.
    if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
        QMetaObject::invokeMethod(view, "updateGeometries", Qt::QueuedConnection);
}

void TSubColumnHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Looks up without creating, so painting adds no column objects; a column nobody asked for is
    // drawn plain.
    auto it = m_columns.find(logicalIndex);
    if (it == m_columns.end() || !it->second->SubColumns().Active()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    paintSubColumnSection(painter, rect, logicalIndex);
}

std::optional<TSubColumnHeaderLayout> TSubColumnHeaderView::wideLayout(int logicalIndex) const
{
    auto it = m_columns.find(logicalIndex);
    if (it == m_columns.end() || !it->second->SubColumns().Active())
        return std::nullopt;
    TVirtualSubColumnItems &items = it->second->SubColumns();
    const QFont baseFont = font();
    // Measures with the widget's font alone, since this runs outside painting and has no paint
    // device to ask.
    const TTextMeasure measure = [&](const QString &text, TFontStyles style) {
        QFont f = baseFont;
        ApplyFontStyles(f, style);
        const QFontMetrics fm(f);
        return QSize(fm.horizontalAdvance(text), fm.height());
    };
    const QString caption = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // Laid out in a cell wide enough for everything, nothing is cut.
    return LayoutSubColumnHeader(items, caption, QRect(0, 0, 100000, 100), 0, measure);
}

int TSubColumnHeaderView::TextsWidth(int logicalIndex)
{
    const std::optional<TSubColumnHeaderLayout> wide = wideLayout(logicalIndex);
    if (!wide)
        return 0;
    // Sort room is added to every active column while the indicator is shown, not just to the
    // sorted one, so the texts still fit when the sort moves here.
    const int sort = isSortIndicatorShown() ? kSortGlyphWidth : 0;
    // Only the lower line shares its width with the glyph. With an upper text of 60, a lower line
    // of 90, sort room of 16 and a margin of 4 this is max(60, 106) + 8 + 1 = 115.
    return std::max(wide->Upper.Rect.width(), wide->LowerWidth + sort) + 2 * m_columns.at(logicalIndex)->SubColumns().Margin() + 1;
}

void TSubColumnHeaderView::FitSectionsToTexts()
{
    int height = 0;
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical))
            continue;
        const int need = TextsWidth(logical);
        // Sections are only widened. A plain column needs 0 and so keeps its width.
        if (need > sectionSize(logical))
            resizeSection(logical, need);
        if (const auto wide = wideLayout(logical); wide && m_columns.at(logical)->SubColumns().AutoCorrectColumnHeight())
            height = std::max(height, wide->NeededHeight);
    }
    // Tall enough for the sub-captions before the first paint, not only after it.
    if (height > std::max(this->height(), m_grownHeight)) {
        // The same rule as in growTo, but the view is updated directly, because no paint is in
        // progress here.
        m_grownHeight = height;
        if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
            QMetaObject::invokeMethod(view, "updateGeometries", Qt::DirectConnection);
    }
}

void TSubColumnHeaderView::paintSubColumnSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    TVirtualSubColumnItems &items = m_columns.at(logicalIndex)->SubColumns();
    const QFont baseFont = font();
    const QColor defaultColor = palette().color(QPalette::ButtonText);
    const TTextMeasure measure = [&](const QString &text, TFontStyles style) {
        QFont f = baseFont;
        ApplyFontStyles(f, style);
        // Metrics are taken for the device being painted on, so the measured widths match the
        // drawn ones on a pixmap as well.
        const QFontMetrics fm(f, painter->device());
        return QSize(fm.horizontalAdvance(text), fm.height());
    };
    const bool sortColumn = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    const QString caption = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                    : QString();
    // Here only the actual sort column gives up room for the glyph, unlike in TextsWidth.
    const TSubColumnHeaderLayout layout =
        LayoutSubColumnHeader(items, caption, rect, sortColumn ? kSortGlyphWidth : 0, measure);
    // m_layouts and m_grownHeight are mutable because Qt declares paintSection const.
    m_layouts[logicalIndex] = layout;

    painter->save();
    // Cell background: the themed header item in its normal, hot or pressed state.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // Hover and pressed are taken from this class's own tracking, so whatever the base filled in
    // is cleared first. Pressed wins when a section is both.
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
    if (m_pressed == logicalIndex)
        opt.state |= QStyle::State_Sunken;
    else if (m_hover == logicalIndex)
        opt.state |= QStyle::State_MouseOver;
    // A column that is not hot gets a flat fill, so it shows neither hover nor pressed state.
    if (items.HotColumn())
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    else
        painter->fillRect(rect, palette().button());
    // The colour behind the texts: a column's own header colour (the model's) or the theme's.
    const QColor background = items.HotColumn() ? opt.palette.color(QPalette::Button) : palette().color(QPalette::Button);

    const auto drawText = [&](const TSubColumnTextBox &box, const TVirtualElementStyle &style) {
        QFont f = baseFont;
        ApplyFontStyles(f, style.Style());
        painter->setFont(f);
        // A stored colour stays readable on the theme's header (a dark theme's too).
        painter->setPen(qx::ReadableOn(style.Color().isValid() ? style.Color() : defaultColor, background));
        painter->setBackgroundMode(Qt::TransparentMode);
        // drawText takes the baseline, not the top: a box at top 2 with an ascent of 11 is drawn
        // at y 13.
        painter->drawText(box.Rect.left(), box.Rect.top() + QFontMetrics(f, painter->device()).ascent(), box.Text);
    };
    drawText(layout.Upper, items.GeneralStyle());

    const QColor breakColor = items.BreakLineColor().isValid() ? items.BreakLineColor() : palette().color(QPalette::Button);
    // The flat cap keeps a thick line from running past its end points.
    painter->setPen(QPen(breakColor, items.BreakLineWidth(), Qt::SolidLine, Qt::FlatCap));
    painter->drawLine(layout.BreakLine);

    for (int i = 0; i < layout.Elements.size(); ++i) {
        // Box i is drawn in the style of item i, so the layout has to keep the elements in the
        // order of Items().
        drawText(layout.Elements[i], items.Items().GetItem(i)->Style());
        // There can be fewer separators than elements: three words need only two between them.
        if (i < layout.Separators.size())
            drawText(layout.Separators[i], items.SplitSubElements().Style());
    }

    if (layout.HasBorderLine) {
        painter->setPen(QPen(items.ColumnBorderLineColor(), items.ColumnBorderLineSize(), Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(layout.BorderLine);
    }

    if (sortColumn) {
        QStyleOptionHeader arrow = opt;
        const int glyph = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
        // QRect::bottom() is the last row inside, hence the + 1. For rows 0 to 23 and a glyph of 8
        // this gives (0 + 23 + 1 - 8) / 2 = 8, leaving 8 rows above and below.
        const int yc = (rect.top() + rect.bottom() + 1 - glyph) / 2;
        arrow.rect = QRect(rect.left() + rect.width() - kSortGlyphWidth, yc, kSortGlyphWidth, glyph);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    painter->restore();

    if (items.AutoCorrectColumnHeight())
        growTo(layout.NeededHeight);
}

void TSubColumnHeaderView::DoOnChangeColumnWidth(int column)
{
    emit OnChangeColumnWidth(column);
}

void TSubColumnHeaderView::mousePressEvent(QMouseEvent *event)
{
    m_mouseHeld = event->button() == Qt::LeftButton;
    // Each press starts a new drag, so the column followed by the previous one is forgotten.
    m_trackedColumn = -1;
    const int oldPressed = m_pressed;
    // logicalIndexAt gives -1 where there is no section, which the tests below treat as nothing
    // pressed.
    m_pressed = m_mouseHeld ? logicalIndexAt(event->position().toPoint()) : -1;
    if (oldPressed >= 0)
        updateSection(oldPressed);
    if (m_pressed >= 0)
        updateSection(m_pressed);
    QHeaderView::mousePressEvent(event);
}

void TSubColumnHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, while m_mouseHeld is still true, so a width change it makes on
    // release still counts as part of the drag.
    QHeaderView::mouseReleaseEvent(event);
    m_mouseHeld = false;
    m_trackedColumn = -1;
    if (m_pressed >= 0) {
        const int was = m_pressed;
        m_pressed = -1;
        updateSection(was);
    }
}

void TSubColumnHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    // The base call after this performs the drag; its width changes come back through
    // sectionResized to onSectionResized.
    setHover(logicalIndexAt(event->position().toPoint()));
    QHeaderView::mouseMoveEvent(event);
}

void TSubColumnHeaderView::leaveEvent(QEvent *event)
{
    setHover(-1);
    QHeaderView::leaveEvent(event);
}

void TSubColumnHeaderView::setHover(int logicalIndex)
{
    // Mouse moves come in a stream; without this test each one would repaint the section.
    if (logicalIndex == m_hover)
        return;
    const int old = m_hover;
    m_hover = logicalIndex;
    if (old >= 0)
        updateSection(old);
    if (m_hover >= 0)
        updateSection(m_hover);
}

void TSubColumnHeaderView::onSectionResized(int logicalIndex)
{
    // Only the user's drag counts, and only the column being dragged (not a stretched neighbour).
    if (!m_mouseHeld)
        return;
    // The first section to report after a press is taken as the dragged one. Reports for 2, 3 and
    // 2 make column 2 the tracked one and emit the signal twice, both times for 2.
    if (m_trackedColumn < 0)
        m_trackedColumn = logicalIndex;
    if (logicalIndex == m_trackedColumn)
        DoOnChangeColumnWidth(logicalIndex);
}
