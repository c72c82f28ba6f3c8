#pragma once
// What the rest of the program asks of the main window, without linking the windows: open a web page
// or the help, refresh the service menus, the active service's type, open a service, the program
// folder, and the load status strip that the services' loaders drive. The main window installs
// itself at creation; before that (and in tests without one) Instance() is null.
#include <QString>
#include <atomic>
#include <functional>

class QObject;

namespace qx {

// The main window's load status strip. Main thread only. A loader calls Begin before it loads,
// Progress while it loads and End when it is done; several loaders share the strip, the last one
// to write wins.
class TLoadStatusSink {
public:
    virtual ~TLoadStatusSink() = default;
    // Shows the strip with `text`, a bar from 0 to `max` at 0, and binds the stop link to `stop`
    // (an empty function leaves the link unbound).
    virtual void Begin(const QString &text, int max, std::function<void()> stop) = 0;
    // Shows the strip when it is hidden and sets the text and the bar's position.
    virtual void Progress(const QString &text, int position) = 0;
    // Sets `text`, fills the bar, hides the strip and unbinds the stop link.
    virtual void End(const QString &text) = 0;
};

// Options that live in the service menu groups' checkable items; the service windows read them (and
// the complex analysis worker sets N33). Safe from any thread.
struct TServiceMenuOptions {
    std::atomic<bool> N33{true};    // complex analysis: show the parameter list
    std::atomic<bool> N34{true};    // complex analysis: show the analysis log
    std::atomic<bool> N150{true};   // position monitor: engine values centred (false: N149, left)
    std::atomic<bool> N183{false};  // competitor search: use its proxy list
    std::atomic<bool> URL13{true};  // mass check: automatic width of the URL column
};

// The property of a main-menu command that opens a web page: its address (empty when not set).
inline constexpr char kLinkAddressProperty[] = "qx_linkAddress";

class TShellServices {
public:
    virtual ~TShellServices() = default;

    static TShellServices *Instance();
    static void SetInstance(TShellServices *services);

    // Opens an http, https or mailto address with the desktop's handler; anything else is refused. When
    // the desktop has no handler for it the user is told so. False when nothing opened.
    virtual bool GoToWebPage(const QString &address) = 0;
    // The help pages (whatever the caller).
    virtual void N16Click() = 0;
    // Recomputes the Windows menu and the service menu groups for the active service window.
    virtual void UpdateAllMenuWindow() = 0;
    // The type code of the active service window (0 when none).
    virtual int GetActiveFormType() const = 0;
    // Opens the service of that type, or brings its window forward. The new window, or null when one
    // existed already or the service is not in this build.
    virtual QObject *OpenService(int type) = 0;
    // The data root, with its trailing '/'.
    virtual QString FAppPath() const = 0;
    virtual TLoadStatusSink *LoadStatus() = 0;
    // The passive run's end: keeps its error text and starts the exit timer.
    virtual void PassiveRunFinished(const QString &errorText) = 0;
    // Runs the main window's own menu command `item` ("N28", "N9" ...) as its menu does; a web page
    // whose address is not set says so. False when the main window has no such command or it is off.
    virtual bool RunMenuCommand(const QString &item) = 0;
    // False when the main window's command `item` is a web page whose address is not set (the menu greys
    // it); true otherwise, also when there is no such command.
    virtual bool MenuCommandAvailable(const QString &item) const
    {
        (void)item;
        return true;
    }

    TServiceMenuOptions &MenuOptions() { return m_menuOptions; }

private:
    TServiceMenuOptions m_menuOptions;
};

} // namespace qx
