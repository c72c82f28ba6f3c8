#pragma once
// Captions that wrap at word ends only where their line does not fit: a long caption then takes more
// lines instead of setting the width of the page it stands on. Each asks for its caption on one line (its
// size hint), takes any width down to its longest word, and as many lines as that width needs (height for
// width; its minimum height is one line's, so a layout gives it the lines its width needs, no more).
#include <QCheckBox>
#include <QLabel>

namespace qx {

// A check box of such a caption; a click on any line of the caption toggles it as on the box.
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

// A label of such a caption (a word-wrapped QLabel would break its lines where it has room to spare).
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace qx
