#pragma once
// Window tests: runs `act` on the modal window once it is up (polled by a timer; the modal call the test
// makes next waits for it). Popup menus are driven the same way, as the user drives them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qx::test {

inline void WhenModalShows(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// The same for the first modal window of type T, when another modal window is up before it.
template <typename T>
void WhenModalOfTypeShows(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Once a popup menu is up (the program's own, shown by QMenu::exec or popup), chooses its item named
// `name` as the user does: the item made active and Return pressed, so that the menu runs it once and
// exec() returns it. A name of the form "SUB/ITEM" opens the submenu SUB first. A missing or disabled
// item closes the menu with Escape. `seen`, when given, gets the menu before the choice.
inline void ChooseWhenPopupShows(const QString &name, std::function<void(QMenu *)> seen = {})
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        if (seen)
            seen(menu);
        const QString first = name.section(QLatin1Char('/'), 0, 0);
        const QString rest = name.section(QLatin1Char('/'), 1);
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == first || (a->menu() && a->menu()->objectName() == first))
                chosen = a;
        const auto press = [](QWidget *target, int key) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &down);
        };
        if (!chosen || !chosen->isEnabled() || !chosen->isVisible()) {
            press(menu, Qt::Key_Escape);
            return;
        }
        menu->setActiveAction(chosen);
        if (chosen->menu() && !rest.isEmpty()) {
            chosen->menu()->popup(menu->actionGeometry(chosen).topRight() + menu->pos());
            ChooseWhenPopupShows(rest);
            return;
        }
        press(menu, Qt::Key_Return);
    });
    timer->start();
}

// Runs `act` on every modal window of type T that comes up while it lives, once each, counting them.
template <typename T>
class OnEveryModal {
public:
    explicit OnEveryModal(std::function<void(T *)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!w || w == m_last)
                return;
            m_last = w;
            ++m_count;
            m_act(w);
        });
        m_timer.start();
    }
    int Count() const { return m_count; }

private:
    std::function<void(T *)> m_act;
    QTimer m_timer;
    QPointer<T> m_last;
    int m_count = 0;
};

// Answers every message box that comes up while it lives with `button` (Escape's answer when the box
// has no such button) and keeps their texts.
class AnswerEveryBox {
public:
    explicit AnswerEveryBox(QMessageBox::StandardButton button)
        : m_button(button), m_boxes([this](QMessageBox *box) {
              m_texts << box->text();
              if (QAbstractButton *b = box->button(m_button))
                  b->click();
              else
                  box->reject();
          })
    {
    }
    void SetButton(QMessageBox::StandardButton button) { m_button = button; }
    int Count() const { return int(m_texts.size()); }
    const QStringList &Texts() const { return m_texts; }

private:
    QMessageBox::StandardButton m_button;
    QStringList m_texts;
    OnEveryModal<QMessageBox> m_boxes;
};

} // namespace qx::test
