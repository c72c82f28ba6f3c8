/*
 * Supplies working defaults for the hooks left empty; a hook set beforehand stays as it is.
 * Calling an empty std::function throws, so this runs before the first use.
 */
#include "SiteMapWindowHooks.h"

#include "foundation/ui/components/DefaultMessageBox.h"

#include <QDialog>
#include <QMenu>

void TSiteMapWindowHooks::FillDefaults(QWidget *owner)
{
    // The lambda keeps the bare owner pointer, so the owner must outlive the hook.
    if (!message)
        message = [owner](const QString &text, bool question) {
            TDefaultMessageBox box(owner);
            box.SetText(text);
            box.setbutton(question ? TDefaultMessageBox::mOKCancel : TDefaultMessageBox::mOK);
            box.setsound(question ? TDefaultMessageBox::mQuestion : TDefaultMessageBox::mInformation);
            return box.Execute() == TDefaultMessageBox::mrOk;
        };
    if (!execDialog)
        execDialog = [](QDialog *dialog) { return dialog->exec(); };
    if (!popup)
        popup = [](QMenu *menu, const QPoint &at) { return menu->exec(at); };
}
