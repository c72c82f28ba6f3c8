#pragma once
// A tree header whose columns can show a sub-column header: an upper text, a break line and a lower
// line of sub-texts, each in its own colour and font style, growing the header to fit. It also tells
// while the user drags a column's width (OnChangeColumnWidth) and keeps per column a free integer and
// a pointer for the owning window.
//
// Columns whose SubColumns are not Active are drawn by the stock header.
#include "SubColumnLayout.h"
#include "VirtualTreeColumn.h"

#include <QHeaderView>
#include <map>
#include <memory>
#include <optional>

class TSubColumnHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TSubColumnHeaderView(QWidget *parent = nullptr);
    ~TSubColumnHeaderView() override;

    // The column object of a logical column, created on first use; null outside the model's columns.
    // Column objects belong to the logical position and outlive model resets.
    TVirtualTreeColumn *Column(int logicalIndex);

    // Repaints one column in the header and in the tree below it.
    virtual void InvalidateColumn(int logicalIndex);

    // Layout of the column's header cell at its last paint; null when it was never painted active.
    const TSubColumnHeaderLayout *LastLayout(int logicalIndex) const;

    // Width kept free for the sort glyph at the right of the sort column.
    static constexpr int kSortGlyphWidth = 16;

    // The width an active sub-column cell needs to show its upper text and its sub-texts whole (0 for a
    // column without active sub-columns).
    int TextsWidth(int logicalIndex);
    // Widens each shown active sub-column section narrower than TextsWidth (the captions of another
    // language, or a larger font, than the stored widths were made for).
    void FitSectionsToTexts();

    QSize sizeHint() const override;

signals:
    // While the user drags a column divider, after each width change of the dragged column.
    void OnChangeColumnWidth(int column);

protected:
    virtual void DoOnChangeColumnWidth(int column);

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintSubColumnSection(QPainter *painter, const QRect &rect, int logicalIndex) const;
    void growTo(int height) const;
    // The layout of a section's texts in a cell wide enough for all of them (none for a plain section).
    std::optional<TSubColumnHeaderLayout> wideLayout(int logicalIndex) const;
    void onSectionResized(int logicalIndex);

    std::map<int, std::unique_ptr<TVirtualTreeColumn>> m_columns;
    mutable std::map<int, TSubColumnHeaderLayout> m_layouts;
    mutable int m_grownHeight = 0;
    void setHover(int logicalIndex);

    bool m_mouseHeld = false;
    int m_hover = -1;   // section under the mouse
    int m_pressed = -1; // section pressed with the left button
    int m_trackedColumn = -1;
};
