#pragma once
// The program's exception log: a plain text file in the data folder that collects every exception the
// program catches and every fatal signal, each with the call stack where it was recorded. It has no
// window; the file is there for the user to send to the makers.
//
// Writing never throws into the caller and never waits for itself: an exception raised while an entry
// is being written on one thread (which would come back here on that thread) is dropped.
#include <QString>
#include <QStringList>

#include <exception>
#include <mutex>

class TAppGlobalExceptionLog {
public:
    // Entries go to `logFile`; empty means the data folder's "<program name>.log".
    explicit TAppGlobalExceptionLog(const QString &logFile = QString());
    ~TAppGlobalExceptionLog();
    TAppGlobalExceptionLog(const TAppGlobalExceptionLog &) = delete;
    TAppGlobalExceptionLog &operator=(const TAppGlobalExceptionLog &) = delete;

    const QString &LogFile() const { return FLogFile; }

    // Records an exception that is being handled. `osException` marks one that came from the operating
    // system (a signal). A null pointer is ignored.
    void LogException(std::exception_ptr e, bool osException = false) noexcept;
    // The class name (as the compiler writes the type) and, for std::exception, the message.
    void LogException(const QString &className, const QString *message, bool osException) noexcept;
    // Writes one entry: the lines, then the stack where this call was made, then the closing line.
    void AddToLog(const QStringList &lines) noexcept;

    // The size above which the file is started anew, in KiB (whole KiB, rounded down).
    static constexpr qint64 MaxSizeKb = 6244;

private:
    [[nodiscard]] bool WriteEntry(const QStringList &lines);

    std::mutex FLogLock;
    QString FLogFile;
};

namespace qx {

// The one log of the process; created by InstallExceptionLog, null before.
TAppGlobalExceptionLog *ExceptionLog();
// Start-up: creates the one log (`logFile` as in the constructor), records fatal signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and exceptions that reach std::terminate. Later calls
// keep the first log.
void InstallExceptionLog(const QString &logFile = QString());
// For catch blocks: records the exception being handled in the one log (nothing before start-up).
void LogCurrentException() noexcept;
// The message of the exception being handled: what() of a std::exception, else a fixed text.
QString CurrentExceptionText();

} // namespace qx
