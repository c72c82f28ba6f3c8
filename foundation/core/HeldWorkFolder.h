#pragma once
// A work folder a process makes for itself beside what it works on ("<prefix>XXXXXX" in a parent
// folder) and holds while it lives: an advisory lock on the folder, which the system drops when the
// process dies. Whoever makes such folders next calls RemoveAbandoned first, which removes the ones
// nobody holds (left by a process that was killed) and leaves those of runs under way alone. The folder
// and what is in it go when the object ends.
//
//     qx::HeldWorkFolder::RemoveAbandoned(folder, QStringLiteral(".build-"));
//     qx::HeldWorkFolder work(folder, QStringLiteral(".build-"));
//     if (!work.isValid()) report(work.errorString());
//     write(work.filePath("part.bin"));
#include <QString>

namespace qx {

class HeldWorkFolder {
public:
    // Makes and holds "<parent>/<prefix>XXXXXX" (parent with or without a trailing '/').
    HeldWorkFolder(const QString &parent, const QString &prefix);
    ~HeldWorkFolder();
    HeldWorkFolder(const HeldWorkFolder &) = delete;
    HeldWorkFolder &operator=(const HeldWorkFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The system's words when the folder could not be made.
    const QString &errorString() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Removes the folders "<prefix>..." of `parent` that nobody holds. A folder someone holds, or one
    // the lock cannot tell about (a file system without locks), stays.
    static void RemoveAbandoned(const QString &parent, const QString &prefix);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace qx
