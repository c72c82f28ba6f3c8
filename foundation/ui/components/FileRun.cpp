/*
 * Opens a file or folder through xdg-open or, failing that, through QDesktopServices, and turns
 * the outcome into a numeric code. TFileRun::Execute checks the path, hands an existing readable
 * item to the replaceable handler, then emits the signal for the code and returns it. A failure
 * can surface twice: at once as a code of 32 or less, or later, when an opener that did start ends
 * badly and the default handler shows the message itself.
 */
#include "FileRun.h"
#include "DefaultMessageBox.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace {

void tellUser(QWidget *owner, const QString &text)
{
    TDefaultMessageBox box(owner ? owner : QApplication::activeWindow());
    box.SetText(text);
    box.setsound(TDefaultMessageBox::mWarning);
    box.Execute();
}

// The handler lives in a function-local static, built on first use, and is returned by reference
// so that SetOpenHandler can replace it for every TFileRun.
TFileRun::TOpenHandler &OpenHandler()
{
    static TFileRun::TOpenHandler handler = [](const QString &path) {
        // By the time this callback runs, Execute has already returned OpenedCode, so the user is
        // told here, over whichever window is active then.
        return qx::OpenWithDesktop(QUrl::fromLocalFile(path), [path] {
            tellUser(nullptr, qx::FileRunFailureText(31, path));
        });
    };
    return handler;
}

} // namespace

namespace qx {

bool OpenWithDesktop(const QUrl &url, std::function<void()> failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !QCoreApplication::instance())
        return QDesktopServices::openUrl(url);
    // The application owns the process because it outlives this call; the finished handler
    // disposes of it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // `failed` hangs on this signal alone, so it never runs when QDesktopServices takes the URL
    // instead.
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // xdg-open: 0 done; 2 no such file; 3 no program for it; 4 the program failed.
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed();
                     });
    process->start();
    // Blocks the caller for up to five seconds.
    if (!process->waitForStarted(5000)) {
        delete process;
        return QDesktopServices::openUrl(url);
    }
    return true;
}

QString FileRunFailureText(int code, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (code > 32)
        return QString();
    if (code == 2 || code == 3)
        return Format(str::open_file_not_found, {FormatArg::fromStr(shown)});
    return Format(str::cannot_open_file, {FormatArg::fromStr(shown)});
}

int OpenFileOrSay(QWidget *owner, const QString &path, TFileRun::TStyleRun style)
{
    TFileRun run(owner);
    run.SetFileName(path);
    run.SetStyleRun(style);
    const int code = run.Execute();
    if (code <= 32)
        tellUser(owner, FileRunFailureText(code, path));
    return code;
}

} // namespace qx

void TFileRun::SetOpenHandler(TOpenHandler handler)
{
    OpenHandler() = std::move(handler);
}

int TFileRun::ShowCommand() const
{
    // Indexed by TStyleRun, so the order must match the enum: eMaximized is 1 and gives 3.
    static const int modes[] = {10, 3, 7, 0, 2};
    return modes[FStyleRun];
}

int TFileRun::Execute()
{
    const QFileInfo info(FFileName);
    int code;
    // A missing file in an existing folder gives 2, a missing folder 3, an unreadable item 5, a
    // refusing handler 31.
    if (FFileName.isEmpty())
        code = 2;
    else if (info.exists())
        code = !info.isReadable() ? 5 : OpenHandler()(info.absoluteFilePath()) ? OpenedCode : 31;
    else
        code = QDir(info.absolutePath()).exists() ? 2 : 3;
    Report(code);
    return code;
}

void TFileRun::Report(int code)
{
    switch (code) {
    case 0: emit OnNoMemory(this); break;
    case 2: emit OnFileNotFound(this); break;
    case 3: emit OnPathNotFound(this); break;
    case 5: emit OnLockedFile(this); break;
    case 8: emit OnNoMemoryForEnd(this); break;
    case 11: emit OnErrorinEXE(this); break;
    case 26: emit OnFileBorrowed(this); break;
    case 27: emit OnErrorAssociation(this); break;
    case 28: emit OnTimeOut(this); break;
    case 29: emit OnErrorTranzDDE(this); break;
    case 30: emit OnExistsDDE(this); break;
    case 31: emit OnErrorFindAssociation(this); break;
    // OpenedCode (42) ends here, so success emits nothing.
    default: break;
    }
}
