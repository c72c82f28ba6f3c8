#pragma once
// A check box whose caption wraps at word ends when the box is narrower than the caption's line: a long
// caption then takes more lines instead of setting the width of the page it stands on. Its size hint is
// the caption on one line; it takes any width down to the box and the longest word, and as many lines as
// that width needs (height for width). A click on the caption toggles it as on the box.
#include <QCheckBox>

namespace qx {

class WrappingCheckBox : public QCheckBox {
public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // Where the caption starts, and the height one line of the box takes.
    int captionLeft() const;
    int lineHeight() const;
    // The caption's text flags and its height at `width` pixels.
    int textFlags() const;
    int captionHeight(int width) const;
};

} // namespace qx
