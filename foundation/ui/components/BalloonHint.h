#pragma once
// A hint balloon: a frameless pop-up with a bold title and a short HTML text (B, U, I, FONT color,
// BR, SUP, SUB and IND x="n" for an indent of n pixels) whose top-left corner is put at a screen point.
// One balloon per owner; showing it again replaces its text and moves it. A click on it hides it.
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace qx {

class BalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget *owner = nullptr);

    void ShowHint(const QString &title, const QString &html, const QPoint &screenPoint);
    void HideHint();
    bool IsShowing() const { return isVisible(); }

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
    QLabel *m_title;
    QLabel *m_text;
    QString m_titleText;
    QString m_html;
    QPoint m_anchor;
};

} // namespace qx
