/*
 * Turns a C++ exception into a text entry at the end of the log file. An exception pointer is
 * rethrown to learn its type and message, the text overload builds the lines, and AddToLog takes
 * the lock and has WriteEntry append them with the stack. tInsideLog stops a nested call on the
 * same thread. InstallExceptionLog has to run first: it creates the process log, passes its path
 * to the signal handlers and sets OnTerminate, which logs the exception that is ending the
 * program.
 */
#include "AppGlobalExceptionLog.h"

#include "foundation/core/DataFolder.h"
#include "ErrLogTexts.h"
#include "FatalSignals.h"
#include "StackTrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

// Set while this thread writes an entry: an exception raised inside comes back here and is dropped
// instead of waiting for the lock this thread already holds.
thread_local bool tInsideLog = false;

QString TypeName(const std::type_info *type)
{
    // The C++ runtime gives no type for an exception that another language's runtime raised.
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // When demangling fails the mangled name is kept; free accepts the null pointer of that case.
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    std::free(demangled);
    return name;
}

QString DefaultLogFile()
{
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("quorvex");
    return qx::DataPath(base + QStringLiteral(".log"));
}

} // namespace

TAppGlobalExceptionLog::TAppGlobalExceptionLog(const QString &logFile)
    : FLogFile(logFile.isEmpty() ? DefaultLogFile() : logFile)
{
}

TAppGlobalExceptionLog::~TAppGlobalExceptionLog() = default;

void TAppGlobalExceptionLog::LogException(std::exception_ptr e, bool osException) noexcept
{
    if (!e || tInsideLog)
        return;
    try {
        // The handlers below build strings and can throw themselves; the outer try catches that,
        // since an exception leaving a noexcept function ends in std::terminate.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            const QString message = QString::fromUtf8(ex.what());
            // typeid on the reference gives the class that was thrown, not std::exception.
            LogException(TypeName(&typeid(ex)), &message, osException);
        } catch (...) {
            LogException(TypeName(abi::__cxa_current_exception_type()), nullptr, osException);
        }
    } catch (...) {
    }
}

void TAppGlobalExceptionLog::LogException(const QString &className, const QString *message,
                                          bool osException) noexcept
{
    if (tInsideLog)
        return;
    try {
        const QString now = QDateTime::currentDateTime().toString(qx::errlog::DateTimeFormat());
        QString what = QStringLiteral("Exception: ") + className;
        if (osException)
            what += QStringLiteral(" (OS Exception)");
        if (message)
            what += QStringLiteral(", [") + *message + QStringLiteral("]");
        AddToLog({QStringLiteral("[") + now + QStringLiteral("]"), what});
    } catch (...) {
    }
}

void TAppGlobalExceptionLog::AddToLog(const QStringList &lines) noexcept
{
    if (tInsideLog)
        return;
    // Set before locking, since std::mutex is not recursive, and cleared after the guard has
    // released it.
    tInsideLog = true;
    try {
        std::lock_guard<std::mutex> lock(FLogLock);
        (void)WriteEntry(lines); // the log is the last place to report to: a failed entry is dropped
    } catch (...) {
    }
    tInsideLog = false;
}

bool TAppGlobalExceptionLog::WriteEntry(const QStringList &lines)
{
    const QString eol = QStringLiteral("\r\n");
    QFile file(FLogFile);
    bool fresh = !file.exists();
    // Whole KiB are compared: 6244 KiB and 1023 bytes still passes, 6245 KiB (6394880 bytes)
    // starts a new file.
    if (!fresh && file.size() / 1024 > MaxSizeKb) {
        if (!file.remove())
            return false;
        fresh = true;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;

    QString text;
    if (fresh) {
        const QString now = QDateTime::currentDateTime().toString(qx::errlog::DateTimeFormat());
        text += QStringLiteral("Log exceptions, created: %1, by %2").arg(now, qx::errlog::ProgramNameVersion()) + eol;
        text += QStringLiteral("--------------") + eol + eol + eol;
    }
    for (const QString &line : lines)
        text += line + eol;
    // StackTraceLines drops its own frame as well, so without inlining the list starts above
    // WriteEntry, AddToLog and the text overload of LogException.
    const QStringList stack = qx::StackTraceLines(3);
    if (!stack.isEmpty()) {
        text += QStringLiteral(">> List info") + eol;
        for (const QString &frame : stack)
            text += frame + eol;
        text += eol;
    }
    text += QStringLiteral("========================") + eol + eol;
    const QByteArray bytes = text.toUtf8();
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok;
}

namespace qx {

namespace {
std::unique_ptr<TAppGlobalExceptionLog> gLog;
std::once_flag gLogOnce;
std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void OnTerminate()
{
    if (std::exception_ptr e = std::current_exception()) {
        // Marked first, because the abort that follows raises SIGABRT and its handler would write
        // a second entry. Without a current exception nothing is marked, and that handler writes
        // the entry instead.
        MarkFatalRecorded();
        if (gLog)
            gLog->LogException(e);
    }
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}
} // namespace

TAppGlobalExceptionLog *ExceptionLog()
{
    return gLog.get();
}

void InstallExceptionLog(const QString &logFile)
{
    std::call_once(gLogOnce, [&] {
        gLog = std::make_unique<TAppGlobalExceptionLog>(logFile);
        InstallFatalSignalHandlers(gLog->LogFile());
        gPreviousTerminate = std::set_terminate(OnTerminate);
    });
}

void LogCurrentException() noexcept
{
    if (gLog)
        gLog->LogException(std::current_exception());
}

QString CurrentExceptionText()
{
    // A bare throw with no exception being handled would call std::terminate.
    if (!std::current_exception())
        return QString();
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return errlog::UnknownExceptionText();
    }
}

} // namespace qx
