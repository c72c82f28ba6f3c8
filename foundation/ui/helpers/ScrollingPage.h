#pragma once
// A page (of a dialog's tabs or stacked pages) that scrolls when the window is smaller than the page:
// so a dialog with a tall or wide page still fits a small screen, OK and Cancel included. The window
// opens at the page's full size where the screen has room for it; only its minimum size is small.
#include <QScrollArea>

namespace qx {

class ScrollingPage : public QScrollArea {
public:
    // Both: the page scrolls either way. Down: it scrolls only up and down, and is laid out at the
    // pane's width (its long captions wrap), so it never scrolls sideways.
    enum class Scrolls { Both, Down };
    // Takes `page`. The scroll area takes the page's object name (so the language file's caption of the
    // page names the tab it stands in); the page is renamed to its name + "Page".
    explicit ScrollingPage(QWidget *page, QWidget *parent = nullptr, Scrolls scrolls = Scrolls::Both);

    // The page's own size hint (and the frame): the size the page is shown whole at.
    QSize sizeHint() const override;
};

} // namespace qx
