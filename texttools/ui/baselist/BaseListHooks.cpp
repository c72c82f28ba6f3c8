#include "BaseListHooks.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qx {

BaseListHooks &DefaultBaseListHooks()
{
    static BaseListHooks hooks;
    return hooks;
}

void BaseListMessage(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().message)
        return hook(parent, text);
    QMessageBox::information(parent, QApplication::applicationName(), text);
}

bool BaseListConfirm(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().confirm)
        return hook(parent, text);
    return QMessageBox::question(parent, QApplication::applicationName(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

bool BaseListQuestion(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().question)
        return hook(parent, text);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quorvex"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    return box.exec() == QMessageBox::Yes;
}

QString BaseListSaveFileName(QWidget *parent, const QString &title, const QString &filter)
{
    if (const auto &hook = DefaultBaseListHooks().saveFileName)
        return hook(parent, title, filter);
    // The overwrite question is the window's own.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace qx
