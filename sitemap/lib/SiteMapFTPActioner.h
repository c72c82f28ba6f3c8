#pragma once
// One upload of a site's files to its FTP account, in a worker thread: the list (given lines or the
// site's generated files), connect, every file in order, disconnect. Progress goes into the site's
// status line and its two counters; errors become the site's critical errors and end the upload.
#include "foundation/threads/ThreadObject.h"

#include <QStringList>
#include <memory>
#include <optional>

class TSiteMapFTPInfo;
namespace qx {
class FileSetPlacement;
}

class TSiteMapFTPActioner : public TThreadObject {
public:
    TSiteMapFTPActioner(TSiteMapFTPInfo *account, const QStringList *files);
    ~TSiteMapFTPActioner() override;

    TSiteMapFTPInfo *const Account;
    bool StartedByChain() const;
    void Stop(bool normal) override;

    // Fills the account's list; gives the total size. Throws when the list ends up empty.
    int64_t GetFilesForUpload();

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    std::optional<QStringList> m_files;
    // The site's set, held from the listing of its files to the end of the upload.
    std::unique_ptr<qx::FileSetPlacement> m_hold;
};
