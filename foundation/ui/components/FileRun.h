#pragma once
// Opens a file or folder with the desktop's default program. Execute answers with the Windows shell
// codes the callers compare with: above 32 on success, else one of the failure codes below, for which
// the matching signal is emitted.
#include "CustomEComponent.h"

#include <functional>

class TFileRun : public TCustomEComponent {
    Q_OBJECT
public:
    enum TStyleRun { eNormal, eMaximized, eMinNoActive, eHide, eMinimized };
    Q_ENUM(TStyleRun)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(TStyleRun StyleRun READ StyleRun WRITE SetStyleRun)

    // The code returned when the desktop accepted the item.
    static constexpr int OpenedCode = 42;

    using TOpenHandler = std::function<bool(const QString &path)>;
    // How items are opened (the desktop's default program unless replaced; tests replace it).
    static void SetOpenHandler(TOpenHandler handler);

    using TCustomEComponent::TCustomEComponent;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &name) { FFileName = name; }
    TStyleRun StyleRun() const { return FStyleRun; }
    void SetStyleRun(TStyleRun style) { FStyleRun = style; }
    // The window show mode of the style (SW_SHOWDEFAULT 10, SW_SHOWMAXIMIZED 3, ...).
    int ShowCommand() const;

    int Execute();

signals:
    void OnNoMemory(QObject *sender);             // 0
    void OnFileNotFound(QObject *sender);         // 2
    void OnPathNotFound(QObject *sender);         // 3
    void OnLockedFile(QObject *sender);           // 5
    void OnNoMemoryForEnd(QObject *sender);       // 8
    void OnErrorinEXE(QObject *sender);           // 11
    void OnFileBorrowed(QObject *sender);         // 26
    void OnErrorAssociation(QObject *sender);     // 27
    void OnTimeOut(QObject *sender);              // 28
    void OnErrorTranzDDE(QObject *sender);        // 29
    void OnExistsDDE(QObject *sender);            // 30
    void OnErrorFindAssociation(QObject *sender); // 31

private:
    void Report(int code);

    QString FFileName;
    TStyleRun FStyleRun = eNormal;
};

class QUrl;
class QWidget;

namespace qx {

// Hands `url` (an address, or a file or folder as a file URL) to the desktop's opener. False when no
// opener could be started. An opener that starts and then finds no program for it (no browser, no
// handler for the type) ends with a failure: `failed` then runs, later, in the main thread.
bool OpenWithDesktop(const QUrl &url, std::function<void()> failed);

// What a user is told when TFileRun could not open `path` (the code Execute returned); empty for
// success.
QString FileRunFailureText(int code, const QString &path);
// Opens the file or folder as TFileRun does and, when that fails, tells the user why in a message box
// over `owner`. Returns Execute's code.
int OpenFileOrSay(QWidget *owner, const QString &path, TFileRun::TStyleRun style = TFileRun::eNormal);

} // namespace qx
