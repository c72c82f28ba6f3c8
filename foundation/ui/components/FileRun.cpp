#include "FileRun.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

TFileRun::TOpenHandler &OpenHandler()
{
    static TFileRun::TOpenHandler handler = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return handler;
}

} // namespace

void TFileRun::SetOpenHandler(TOpenHandler handler)
{
    OpenHandler() = std::move(handler);
}

int TFileRun::ShowCommand() const
{
    static const int modes[] = {10, 3, 7, 0, 2};
    return modes[FStyleRun];
}

int TFileRun::Execute()
{
    const QFileInfo info(FFileName);
    int code;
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
    default: break;
    }
}
