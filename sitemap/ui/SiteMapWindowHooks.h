#pragma once
// What a sitemap window or dialog asks of the user; tests and drivers replace the functions.
#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

struct TSiteMapWindowHooks {
    // A message (OK) or a question (OK / Cancel); true for OK.
    std::function<bool(const QString &text, bool question)> message;
    // Runs a modal dialog; its result code.
    std::function<int(QDialog *dialog)> execDialog;
    // Pops a menu up at a point and runs the item chosen (as QMenu::exec does); that item or null. The
    // callers never run the item again.
    std::function<QAction *(QMenu *menu, const QPoint &at)> popup;

    // The program's own message box, exec() and QMenu::exec for the functions not set.
    void FillDefaults(QWidget *owner);
};
