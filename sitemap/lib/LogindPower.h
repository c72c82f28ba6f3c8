#pragma once
// Power actions through systemd-logind (org.freedesktop.login1.Manager): the ordinary, non-interactive
// request, which honours other programs' inhibitor locks, never a forced one.
#include <QString>

namespace qx {

class LogindPower {
public:
    // The method of a completion code: 5 and 9 "PowerOff", 6 "Reboot", 7 "Hibernate", 8 "Suspend";
    // empty for any other code.
    static QString MethodOf(int code);
    // Asks logind on the bus at `busAddress` (empty: the system bus). False with logind's error text.
    static bool Request(int code, const QString &busAddress, QString *error = nullptr);
};

} // namespace qx
