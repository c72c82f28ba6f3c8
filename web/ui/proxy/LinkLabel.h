#pragma once
// A label that acts as a link: blue and underlined with a hand cursor, red while the mouse is over it,
// grey while disabled; a left click emits Clicked.
#include <QColor>
#include <QLabel>

namespace qx {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);
    bool IsHot() const { return m_hot; }
    // The colour while enabled and not under the mouse (blue unless set).
    void SetNormalColour(const QColor &colour);

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintColour();
    bool m_hot = false;
    QColor m_normal = Qt::blue;
};

// A plain label with an object name (the language file finds it by name), bold if asked.
QLabel *NamedLabel(const QString &name, const QString &text, bool bold = false);

} // namespace qx
