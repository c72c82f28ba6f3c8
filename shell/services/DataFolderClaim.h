#pragma once
// One program per data folder. The first start holds a lock file in the data folder for as long as it
// runs; a second start on the same folder asks the running one to show its main window (over the
// running program's message receiver, which is named by the user and the data folder) and ends
// without touching the folder. A start on another folder runs a program of its own. A lock left by a
// program that ended (its process is gone) is taken over.
#include <QString>
#include <memory>

class QLockFile;

namespace qx {

// The word a second start sends to the running program: show and raise the main window.
inline constexpr char kAppShowMainWindow[] = "app:showmainwindow";

enum class DataFolderClaim {
    Owner,      // this process holds the folder and runs
    HandedOver, // another process holds it and took the request: end with 0
    InUse,      // another process holds it and did not answer in time: say so and end
};

class TDataFolderLock {
public:
    explicit TDataFolderLock(const QString &dataRoot);
    ~TDataFolderLock();

    // Claims the folder. When another process holds it, sends kAppShowMainWindow to that folder's
    // receiver `receiverTitle` until it answers or `answerMs` pass (the running program may still be starting).
    DataFolderClaim Claim(const QString &receiverTitle, int answerMs = 5000);
    bool Held() const;
    // The lock file's path.
    QString Path() const { return m_path; }

private:
    QString m_root;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qx
