#pragma once
// The box over a long list that narrows it as the user types: its hint says what it is for, its
// clear button and Esc empty it, and the list is told once typing pauses (a list of 100,000 rows is
// not filtered again at each key).
#include <QLineEdit>
#include <QString>

class QTimer;

namespace qx {

class FilterBox : public QLineEdit {
    Q_OBJECT
public:
    explicit FilterBox(QWidget *parent = nullptr);
    // What the list is narrowed to: the trimmed text.
    QString Filter() const { return text().trimmed(); }
    // Whether `text` is kept by `filter`: it contains the filter ignoring case (an empty filter keeps all).
    static bool Keeps(const QString &text, const QString &filter);

signals:
    // The filter changed; sent once typing pauses (at once when the box is emptied).
    void FilterChanged(const QString &filter);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sendNow();

    QTimer *m_pause;
    QString m_sent;
};

} // namespace qx
