/*
 * Passes a passive run's words to the companion program and its result text to the shell, if one
 * exists.
 */
#include "PassiveLink.h"

#include "shell/services/ShellServices.h"

namespace qx {

void ProgramPassiveLink::Send(const QString &word)
{
    (void)SendToMonitor(word, m_timings);
}

void ProgramPassiveLink::RunFinished(const QString &resultText)
{
    if (TShellServices *shell = TShellServices::Instance())
        shell->PassiveRunFinished(resultText);
}

} // namespace qx
