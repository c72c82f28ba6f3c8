#pragma once
// The D-Bus session bus of a desktop that has none. Without DBUS_SESSION_BUS_ADDRESS and without the
// user's bus socket ($XDG_RUNTIME_DIR/bus), the first D-Bus connection (Qt's tray, accessibility and
// portal look-ups) makes libdbus start a bus for the X display with dbus-launch, and that bus and its
// dbus-launch outlive the program until the display closes: one more pair each start. The program needs
// no session bus; on such a desktop it tells libdbus that there is none, before anything connects.
#include <QString>

namespace qx {

// The address to use when the session offers no bus: libdbus knows no "disabled:" transport, so a
// connection fails at once and starts nothing.
inline constexpr char kNoSessionBus[] = "disabled:";

// Whether the environment names no session bus: DBUS_SESSION_BUS_ADDRESS empty and no socket at
// `runtimeDir` + "/bus" (an empty `runtimeDir`: none).
bool NoSessionBus(const QString &address, const QString &runtimeDir);

// Sets DBUS_SESSION_BUS_ADDRESS to kNoSessionBus when the environment names no session bus; call it
// before the application object is made. True when it did.
bool RefuseSessionBusStart();

} // namespace qx
