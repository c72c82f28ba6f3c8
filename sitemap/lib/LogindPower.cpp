/*
 * Turns a numeric completion code into one blocking D-Bus call to the logind manager. Request
 * looks the code up through MethodOf before it opens any connection, so an unknown code fails
 * without touching the bus. The outcome is the return value plus an optional error text.
 */
#include "LogindPower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

namespace qx {

QString LogindPower::MethodOf(int code)
{
    switch (code) {
    case 5:
    case 9: return QStringLiteral("PowerOff");
    case 6: return QStringLiteral("Reboot");
    case 7: return QStringLiteral("Hibernate");
    case 8: return QStringLiteral("Suspend");
    default: return QString();
    }
}

bool LogindPower::Request(int code, const QString &busAddress, QString *error)
{
    const QString method = MethodOf(code);
    if (method.isEmpty()) {
        if (error)
            *error = QStringLiteral("no power action for code %1").arg(code);
        return false;
    }
    // A random suffix gives each private connection its own name, since Qt would hand back an
    // existing connection registered under the same one.
    const QString name = QStringLiteral("qx-power-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::systemBus()
                                               : QDBusConnection::connectToBus(busAddress, name);
    bool ok = bus.isConnected();
    QString why = ok ? QString() : bus.lastError().message();
    if (ok) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), method);
        call << false; // not interactive: no authentication dialog, inhibitor locks honoured
        // Blocks the calling thread for up to 30 seconds; a timeout also arrives as an error
        // reply.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
        ok = reply.type() == QDBusMessage::ReplyMessage;
        if (!ok)
            why = reply.errorMessage();
    }
    if (!busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(name);
    // Written on success too, then as an empty string.
    if (error)
        *error = why;
    return ok;
}

} // namespace qx
