#pragma once
// A hint balloon: a frameless pop-up with a bold title and a short HTML text (B, U, I, FONT color,
// BR, SUP, SUB and IND x="n" for an indent of n pixels) whose top-left corner is put at a screen point.
// One balloon per owner; showing it again replaces its text and moves it. It never leaves the screen:
// a title too long for it ends in "...", a text too wide wraps. It hides on a click, after HideAfter()
// milliseconds, and when another window than its owner's takes the focus (a dialog opening over it).
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace qx {

class BalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget *owner = nullptr);

    void ShowHint(const QString &title, const QString &html, const QPoint &screenPoint);
    void HideHint();
    bool IsShowing() const { return isVisible(); }
    int HideAfter() const { return m_hideTimer.interval(); }
    void SetHideAfter(int milliseconds) { m_hideTimer.setInterval(milliseconds); }

    QString Title() const { return m_titleText; }
    QString Html() const { return m_html; }
    QPoint Anchor() const { return m_anchor; }
    // The text as Qt's rich-text subset shows it: IND becomes an indent of non-breaking blanks, line
    // breaks of the source are dropped (BR breaks lines).
    static QString ToRichText(const QString &html);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void focusWindowChanged();

    QLabel *m_title;
    QLabel *m_text;
    QString m_titleText;
    QString m_html;
    QPoint m_anchor;
    QTimer m_hideTimer;
};

} // namespace qx
