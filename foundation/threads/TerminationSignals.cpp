/*
 * Turns termination signals into calls from the event loop: the handler writes a byte to one end
 * of a socket pair, and a notifier on the other end drains it and runs the callback as ordinary
 * code. The callback is fixed by the first successful installation, so RunStopOnSignals changes
 * g_stopRun, which its callback reads at each signal.
 */
#include "TerminationSignals.h"

#include "ThreadObject.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_stopRun; // the living RunStopOnSignals' stop, on the main thread only

extern "C" void onTerminationSignal(int)
{
    // Only what is safe in a signal handler.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
    // The interrupted code may be about to read errno, so it must find its own value.
    errno = saved;
}

} // namespace

void qx::OnTerminationSignals(QObject *parent, std::function<void()> onSignal, bool interrupt)
{
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        // Back to -1, so a later call can try again.
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char bytes[16];
        // Signals that came close together are drained at once and give one call.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        onSignal();
    });
    // Installed last, when the handler already has a descriptor to write to.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    if (interrupt)
        ::sigaction(SIGINT, &action, nullptr);
}

void qx::QuitOnTerminationSignals(QObject *parent)
{
    OnTerminationSignals(parent, [] {
        if (!RequestQuit(false))
            QCoreApplication::quit();
    });
}

qx::RunStopOnSignals::RunStopOnSignals(std::function<void()> stop)
{
    g_stopRun = std::move(stop);
    OnTerminationSignals(QCoreApplication::instance(), [] {
        if (g_stopRun)
            g_stopRun();
        else
            std::_Exit(1);
    }, true);
}

qx::RunStopOnSignals::~RunStopOnSignals() { g_stopRun = nullptr; }
