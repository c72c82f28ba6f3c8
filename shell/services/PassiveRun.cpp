/*
 * Keeps one passive-run hook, null until registered, and sends the closing words of a run through
 * the caller's actions before closing the main window. Registering again destroys the earlier
 * hook, so pointers from PassiveRun() go stale.
 */
#include "PassiveRun.h"

#include "foundation/locale/FixedWords.h"

#include <memory>

namespace qx {

namespace {
std::unique_ptr<TPassiveRunHook> g_hook;
}

void RegisterPassiveRun(TPassiveRunHook hook) { g_hook = std::make_unique<TPassiveRunHook>(std::move(hook)); }

const TPassiveRunHook *PassiveRun() { return g_hook.get(); }

void RunPassiveEnd(const QString &errorText, bool autoExitOnContinue, const TPassiveEndActions &actions)
{
    actions.send(QString::fromLatin1(words::kAppFinalMonitor));
    if (!errorText.isEmpty()) {
        if (actions.listenerExists())
            actions.send(QString::fromLatin1(words::kMessPrefix) + errorText);
        else
            actions.showMessage(errorText);
    } else if (autoExitOnContinue) {
        // Reached only without an error text: an error takes precedence over the exit word.
        actions.send(QString::fromLatin1(words::kAppDoExit));
    }
    actions.closeMainWindow();
}

} // namespace qx
