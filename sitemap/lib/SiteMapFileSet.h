#pragma once
// How generated files reach the place they are read from.
//
// SiteMapOutFile writes a file from scratch without a buffer of its own: every write is checked, and a
// failure throws qx::SiteMapIoError with the system's reason ("No space left on device").
//
// SiteMapFileSet publishes files that belong together (the parts of a sitemap and its index, or one
// file): each is written under a staging name beside its final name, then Place() syncs them all and
// renames each over its final name, the index last, so a reader never finds an index that names a
// missing or cut part. A set that is not placed (a stop, an error) removes its staging files and leaves
// the files published before untouched. A placement that fails halfway puts back the files it had
// already replaced. A process killed while placing leaves whole files only: the old index with parts
// that are each either the old or the new one, and a mark that makes the next RemoveLeftovers put the
// old parts back.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qx {

class SiteMapOutFile {
public:
    // Creates the file, or empties an existing one.
    explicit SiteMapOutFile(const QString &path);
    ~SiteMapOutFile();
    SiteMapOutFile(const SiteMapOutFile &) = delete;
    SiteMapOutFile &operator=(const SiteMapOutFile &) = delete;

    void Write(const char *data, qint64 size);
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    // Closes the file; with `sync`, its data reaches the disk first.
    void Close(bool sync = false);
    const QString &Path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

// A copy of `source` in `target` (created or emptied), made with checked writes.
void CopyWholeFile(const QString &source, const QString &target);

// "I/O error: <the system's reason for errno>, <what> [<path>]".
QString SystemErrorText(const QString &what, const QString &path, int error);

class SiteMapFileSet {
public:
    SiteMapFileSet() = default;
    ~SiteMapFileSet();
    SiteMapFileSet(const SiteMapFileSet &) = delete;
    SiteMapFileSet &operator=(const SiteMapFileSet &) = delete;

    // The staging name for `finalPath`, which the caller writes. Files are placed in the order they
    // were staged, the ones staged `last` after all others.
    QString Stage(const QString &finalPath, bool last = false);
    // Puts every staged file in place (see above); throws qx::SiteMapIoError when it could not.
    void Place();
    // The final paths placed, in the order they were staged.
    QStringList Placed() const { return m_placed; }
    bool IsEmpty() const { return m_files.isEmpty(); }

    // Staging and keeping names of files whose final name starts with `prefix` in `folder`, left by a
    // process killed while it published: removed; when it was killed before the set was whole, the
    // files it had replaced get their old content back first.
    static void RemoveLeftovers(const QString &folder, const QString &prefix);

private:
    struct File {
        QString finalPath, staging, kept;
        bool last = false;
        bool placed = false;
    };
    void putBack();
    void removeStaging();

    QVector<File> m_files;
    QStringList m_placed;
    QString m_marker;
    bool m_done = false;
};

} // namespace qx
