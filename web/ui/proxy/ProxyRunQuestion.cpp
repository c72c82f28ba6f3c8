#include "ProxyRunQuestion.h"

#include "foundation/ui/components/DefaultMessageBox.h"
#include "web/proxy/ProxyRunCheck.h"

namespace qx {

bool ConfirmRunWithoutProxies(QWidget *owner)
{
    TDefaultMessageBox box(owner);
    box.SetText(NoProxiesQuestion());
    box.setsound(TDefaultMessageBox::mQuestion);
    box.setbutton(TDefaultMessageBox::mYesNo);
    return box.Execute() == TDefaultMessageBox::mrYes;
}

} // namespace qx
