#pragma once
// A label that answers clicks; optionally red while the mouse is over it and blue otherwise.
#include <QLabel>

namespace qx {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);
    // Red under the mouse, blue when it leaves (placeholder labels).
    void SetHoverColors(bool on);
    // The label's text colour (a program colour number, 0x00BBGGRR).
    void SetTextColor(int32_t color);
    int32_t TextColor() const { return m_color; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
    int32_t m_color = 0;
};

} // namespace qx
