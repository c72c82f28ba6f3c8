/*
 * Appends an entry for a fatal signal to the exception log from inside the signal handler.
 * InstallFatalSignalHandlers prepares in static storage what the handler needs: path, program
 * name, UTC offset and an alternate stack. OnFatalSignal then formats into a Buf, writes it with
 * plain system calls and raises the signal again. MarkFatalRecorded sets the flag that makes it
 * pass over a SIGABRT whose exception is already logged.
 */
#include "FatalSignals.h"

#include "ErrLogTexts.h"

#include <QDateTime>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

char gPath[4096];
char gProgram[128];
long gUtcOffset = 0; // seconds east of UTC, taken at installation
std::atomic<bool> gAbortRecorded{false};
char gAltStack[64 * 1024];

struct SignalName {
    int sig;
    const char *name;
    const char *text;
};
const SignalName kSignals[] = {
    {SIGSEGV, "SIGSEGV", "Access violation"},
    {SIGBUS, "SIGBUS", "Bus error"},
    {SIGFPE, "SIGFPE", "Arithmetic error"},
    {SIGILL, "SIGILL", "Illegal instruction"},
    {SIGABRT, "SIGABRT", "Aborted"},
};

// A small fixed buffer that the handler fills without allocating.
struct Buf {
    char data[512];
    size_t len = 0;
    void Add(const char *s)
    {
        // Text beyond 512 bytes is cut off without notice.
        while (*s && len < sizeof data)
            data[len++] = *s++;
    }
    // Digits come out lowest first, so they are gathered in tmp, padded and copied backwards: 7
    // with width 2 is held as 7, 0 and written as 07. v must not be negative.
    void Num(long v, int width)
    {
        char tmp[24];
        int n = 0;
        do {
            tmp[n++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 20);
        while (n < width && n < 20)
            tmp[n++] = '0';
        while (n > 0 && len < sizeof data)
            data[len++] = tmp[--n];
    }
};

// Local date and time as "dd.MM.yyyy HH:mm:ss" from plain arithmetic (civil-from-days).
void AddNow(Buf &b)
{
    long t = long(time(nullptr)) + gUtcOffset;
    long days = t / 86400, secs = t % 86400;
    // Division truncates towards zero, so one second before 1970 gives day 0 and -1 seconds; this
    // turns it into day -1 and 86399 seconds.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days now count from 1 March of year 0, so a leap day falls at the end of its year. 1 January
    // 1970 is day 719468: era 4, doe 135080, yoe 369, doy 306 and mp 10, giving day 1, month 1 and
    // year 1969, which the step for January and February raises to 1970.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    b.Num(d, 2), b.Add("."), b.Num(m, 2), b.Add("."), b.Num(y, 4), b.Add(" ");
    b.Num(secs / 3600, 2), b.Add(":"), b.Num(secs / 60 % 60, 2), b.Add(":"), b.Num(secs % 60, 2);
}

void WriteAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        // write may take less than asked, so the rest is sent again; an error ends the loop.
        const ssize_t w = write(fd, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= size_t(w);
    }
}

void OnFatalSignal(int sig)
{
    const bool skip = sig == SIGABRT && gAbortRecorded.load();
    if (!skip && gPath[0]) {
        struct stat st;
        bool fresh = stat(gPath, &st) != 0;
        // The same limit as TAppGlobalExceptionLog::MaxSizeKb, repeated as a number: change both
        // together.
        if (!fresh && st.st_size / 1024 > 6244) {
            unlink(gPath);
            fresh = true;
        }
        const int fd = open(gPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd >= 0) {
            Buf b;
            if (fresh) {
                b.Add("Log exceptions, created: "), AddNow(b), b.Add(", by "), b.Add(gProgram);
                b.Add("\r\n--------------\r\n\r\n\r\n");
            }
            const SignalName *s = nullptr;
            for (const SignalName &k : kSignals)
                if (k.sig == sig)
                    s = &k;
            b.Add("["), AddNow(b), b.Add("]\r\nException: "), b.Add(s ? s->name : "signal");
            b.Add(" (OS Exception), ["), b.Add(s ? s->text : ""), b.Add("]\r\n>> List info\r\n");
            WriteAll(fd, b.data, b.len);
            void *frames[64];
            const int n = backtrace(frames, 64);
            // Writes straight to the descriptor, where backtrace_symbols would allocate.
            backtrace_symbols_fd(frames, n, fd);
            const char tail[] = "\r\n========================\r\n\r\n";
            WriteAll(fd, tail, sizeof tail - 1);
            close(fd);
        }
    }
    // The handler was reset to the default action on entry; raising again ends the process the way
    // the signal would have.
    raise(sig);
}

} // namespace

void MarkFatalRecorded()
{
    gAbortRecorded.store(true);
}

void InstallFatalSignalHandlers(const QString &logFile)
{
    const QByteArray path = logFile.toLocal8Bit();
    // The last byte of the static buffer is left zero, so a path that was cut still ends properly.
    std::strncpy(gPath, path.constData(), sizeof gPath - 1);
    const QByteArray program = errlog::ProgramNameVersion().toUtf8();
    std::strncpy(gProgram, program.constData(), sizeof gProgram - 1);
    gUtcOffset = QDateTime::currentDateTime().offsetFromUtc();

    // backtrace() loads its unwinder on first use, which allocates: do that now, not in the handler.
    void *warm[2];
    backtrace(warm, 2);

    // Room to run the handler when the stack itself overflowed (this thread).
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof gAltStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores the default action before the handler runs; SA_ONSTACK makes it run on
    // gAltStack.
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const SignalName &k : kSignals)
        sigaction(k.sig, &sa, nullptr);
}

} // namespace qx
