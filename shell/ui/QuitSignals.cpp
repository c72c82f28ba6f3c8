/*
 * Turns a termination signal into an ordinary event-loop event: the handler writes to g_pipe[1],
 * and a notifier on g_pipe[0] empties the socket and requests the quit.
 */
#include "QuitSignals.h"

#include "foundation/threads/ThreadObject.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    // Only what is safe in a signal handler.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void qx::QuitOnTerminationSignals(QObject *parent)
{
    // g_pipe[0] stays -1 until the pair exists, so a call after a failed one tries again.
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        // Read until empty, or the notifier would fire again; the non-blocking socket ends the
        // loop when nothing is left.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (!qx::RequestQuit(false))
            QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
