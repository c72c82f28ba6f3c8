#pragma once
// How generated files are written before they are put in place (qx::FileSetPlacement does that).
//
// SiteMapOutFile writes a file from scratch without a buffer of its own: every write is checked, and a
// failure throws qx::SiteMapIoError with the system's reason ("No space left on device").
#include <QByteArray>
#include <QString>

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

// "I/O error: <the system's reason for errno>, <what> [<path>]", in the program's language (the system's
// reason stays as the system gives it).
QString SystemErrorText(const QString &what, const QString &path, int error);

} // namespace qx
