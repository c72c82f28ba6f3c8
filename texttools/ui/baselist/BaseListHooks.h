#pragma once
// The questions and file dialogs of the base list, black-list and download windows; tests replace
// them (an empty member keeps its default: a message box or a file dialog).
#include <QString>
#include <functional>

class QWidget;

namespace qx {

struct BaseListHooks {
    std::function<void(QWidget *parent, const QString &text)> message;         // OK
    std::function<bool(QWidget *parent, const QString &text)> confirm;         // OK / Cancel
    std::function<bool(QWidget *parent, const QString &text)> question;        // Yes / No, "Quorvex"
    // Yes / No / Cancel: the code of the button pressed (TDefaultMessageBox::mrYes, mrNo, mrCancel).
    std::function<int(QWidget *parent, const QString &text)> choice;
    std::function<QString(QWidget *parent, const QString &title, const QString &filter)> saveFileName; // "": cancel
};
BaseListHooks &DefaultBaseListHooks();

void BaseListMessage(QWidget *parent, const QString &text);
bool BaseListConfirm(QWidget *parent, const QString &text);
bool BaseListQuestion(QWidget *parent, const QString &text);
int BaseListChoice(QWidget *parent, const QString &text);
QString BaseListSaveFileName(QWidget *parent, const QString &title, const QString &filter);

} // namespace qx
