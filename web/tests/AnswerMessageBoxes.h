#pragma once
// Window tests: the program's real message boxes answered as a user answers them. While an
// AnswerMessageBoxes lives, every message box that comes up (a QMessageBox, the program's
// TDefaultMessageBox included) is recorded with its text and closed with the button the test chose,
// from a timer of the event loop the box itself runs. A box the program opens where no event loop runs
// is never answered: the test then hangs where the program would have frozen.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace qx::test {

class AnswerMessageBoxes {
public:
    explicit AnswerMessageBoxes(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerOpenBox(); });
        m_timer.start();
    }
    AnswerMessageBoxes(const AnswerMessageBoxes &) = delete;
    AnswerMessageBoxes &operator=(const AnswerMessageBoxes &) = delete;

    // The texts of the boxes answered so far, in order.
    const QStringList &Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }
    // The button pressed from now on; a box without it is closed with its escape button.
    void SetAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }

private:
    void answerOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_last)
            return;
        m_last = box;
        m_texts << box->text();
        QAbstractButton *button = box->button(m_answer);
        if (!button)
            button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (button)
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_answer;
    QStringList m_texts;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

} // namespace qx::test
