#pragma once
// The small frameless window the sitemap window shows while it closes and jobs are still winding down:
// "Ожидание завершения, операции [%d из %d]" with a bar falling from 100 to 0. It refuses to close until
// the count has reached 0, then closes half a second later; Alt+F4 only beeps.
#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;

class TWaitForStopedForm : public QDialog {
    Q_OBJECT
public:
    // `count` tells the number of jobs still running; `anchor` is the control it is placed over.
    TWaitForStopedForm(int initialCount, std::function<int()> count, QWidget *anchor, QWidget *parent = nullptr);

    bool Done() const { return m_done; }
    void reject() override;

    QLabel *Label1 = nullptr;
    QProgressBar *pr1 = nullptr;
    QTimer Timer1;
    QTimer PocessTimer;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PocessTimerTimer();
    void finish();

    int m_initial;
    int m_current = 0;
    std::function<int()> m_count;
    bool m_done = false;
    bool m_finishing = false;
    QTimer m_pause; // the half second between the bar's end and closing
};
