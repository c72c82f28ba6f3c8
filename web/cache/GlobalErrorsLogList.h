#pragma once
// The global error list: problems met by background work (captcha handling, result pages) that the
// user would otherwise never see. Adding an entry beeps and raises the new-error flag; the main window
// polls the flag, clears it and shows a notice. Entries live in memory only.
#include "foundation/core/StringLists.h"

#include <functional>

class TGlobalErrorsLogList : public TObjStringListX {
    QX_OBJECT(TGlobalErrorsLogList, TObjStringListX)
public:
    // Appends "<date> <time>, Data: <message>", beeps through the registered hook and sets the flag.
    // Safe from any thread.
    void Add(const QString &message) override;

    // The process-wide new-error flag.
    static bool NewErrorFlag();
    static void SetNewErrorFlag(bool value);
    // Reads and clears the flag in one step (the main window's poll).
    static bool TakeNewErrorFlag();

    // The GUI layer registers the beep (it must hop to the GUI thread itself); none: silent.
    using BeepHook = std::function<void()>;
    static void SetBeepHook(BeepHook hook);
};
