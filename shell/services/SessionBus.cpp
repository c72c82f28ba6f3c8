/*
 * Decides from the environment and the file system whether a session bus exists, and if none does,
 * puts an address in the environment that stops libdbus from starting one.
 */
#include "SessionBus.h"

#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace qx {

bool NoSessionBus(const QString &address, const QString &runtimeDir)
{
    if (!address.trimmed().isEmpty())
        return false;
    if (runtimeDir.isEmpty())
        return true;
    struct stat st {};
    const QByteArray socket = QFile::encodeName(runtimeDir + QStringLiteral("/bus"));
    // A missing path and an ordinary file both count as no bus.
    return ::stat(socket.constData(), &st) != 0 || !S_ISSOCK(st.st_mode);
}

bool RefuseSessionBusStart()
{
    if (!NoSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR")))
        return false;
    return qputenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
}

} // namespace qx
