#pragma once
// The question before a run told to use proxy servers whose list has none ticked (web/proxy/ProxyRunCheck.h),
// through the program's message box, for windows without an asker of their own.
class QWidget;

namespace qx {

// Yes/No over `owner`; true on Yes (the run starts without a proxy).
bool ConfirmRunWithoutProxies(QWidget *owner);

} // namespace qx
