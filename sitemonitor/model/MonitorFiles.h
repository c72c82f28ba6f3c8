#pragma once
// The monitor folder and its rules: where the lists and per-site / per-column files live (which ids may
// name a file: qx::IsListItemId), and the lock that keeps a second process from writing the same
// history tables.
#include "foundation/core/ProgramString.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QString>
#include <memory>

class QLockFile;

namespace qx {

// <data root>projects/full_c_analiz/ with its trailing '/'.
QString MonitorFolder();

namespace str {
extern TProgramString fm_folder_in_use;   // "%s": the folder another running copy holds
extern TProgramString fm_folder_unwritable; // "%s" the folder, "%s" the system's cause
} // namespace str

// Holds the folder's "monitor.lock" while alive. Acquire answers null with the reason, in the
// program's language, when another process holds it or the folder takes no writes (a full disk).
class MonitorFolderLock {
public:
    ~MonitorFolderLock();
    static std::unique_ptr<MonitorFolderLock> Acquire(const QString &folder, QString *error);

private:
    MonitorFolderLock() = default;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qx
