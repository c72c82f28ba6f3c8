/*
 * Moves bytes between callers and memory or a file behind one interface. TStream builds its
 * all-or-error calls and the copy loop on the virtual Read, Write and Seek. TFileStream picks its
 * store in the constructor: a memory stream of pending bytes for fmCreate, a memory copy for a
 * small file that is only read, or the open QFile. Later calls look at m_creating first and
 * m_inMemory second to reach that store. In create mode the target file is written by Commit,
 * called by the owner or by the destructor.
 */
#include "Streams.h"

#include "foundation/core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

int64_t TStream::Remaining() const
{
    // The position may lie past the end, since a memory stream's Seek has no upper limit; that
    // counts as nothing left.
    return std::max<int64_t>(0, Size() - Position());
}

void TStream::ReadBuffer(void *buffer, int64_t count)
{
    // A count of zero or less does nothing. After a short read the position has still moved past
    // the bytes that were read.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream &source, int64_t count)
{
    // The count is replaced by the real size, so the return value tells how much was copied.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char block[65536];
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, sizeof block);
        // Raises when the source ends early; blocks copied before that stay written. 150000 bytes
        // go as 65536, 65536 and 18928.
        source.ReadBuffer(block, n);
        WriteBuffer(block, n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    // Also keeps the subtraction below from going negative when the position is past the end.
    if (count <= 0 || m_pos >= m_data.size())
        return 0;
    const int64_t n = std::min<int64_t>(count, m_data.size() - m_pos);
    std::memcpy(buffer, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t end = m_pos + count;
    // Grows only when the write reaches past the end, and fills a gap with zeros: with 4 bytes
    // held and position 10, writing 2 gives 12 bytes, of which 4 to 9 are zero.
    if (end > m_data.size())
        m_data.resize(end, '\0');
    std::memcpy(m_data.data() + m_pos, buffer, size_t(count));
    m_pos = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::Current)
        base = m_pos;
    else if (origin == TSeekOrigin::End)
        base = m_data.size();
    // A target before the start becomes 0. One past the end is kept, and the data grows only with
    // the next Write.
    m_pos = std::max<int64_t>(0, base + offset);
    return m_pos;
}

bool TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        return false;
    m_data.resize(size, '\0');
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    m_pos = std::min(m_pos, size);
    return true;
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_pos = 0;
}

void TMemoryStream::SetBytes(const QByteArray &bytes)
{
    m_data = bytes;
    m_pos = 0;
}

bool TMemoryStream::LoadFromFile(const QString &path, QString *error)
{
    // Read into a separate array, so a failed load leaves the contents and position as they were.
    QByteArray bytes;
    if (!qx::ReadWholeFile(path, bytes, error))
        return false;
    SetBytes(bytes);
    return true;
}

bool TMemoryStream::SaveToFile(const QString &path, QString *error) const
{
    return qx::SaveFileAtomic(path, m_data, error);
}

// ---- TFileStream

TFileStream::TFileStream(const QString &fileName, uint32_t mode)
    : m_fileName(fileName), m_creating(mode == fmCreate), m_uncaughtAtStart(std::uncaught_exceptions())
{
    if (m_creating) {
        // Nothing is written yet; refuse now what could never be saved.
        const QFileInfo info(fileName);
        // The first matching cause wins, from the folder to the file: if the parent path is itself
        // a plain file, the result is ENOTDIR. Passing these tests does not promise that Commit
        // will succeed.
        const QFileInfo dir(info.absolutePath());
        // The cause in the system's words, as the save itself would give it.
        const int err = fileName.isEmpty() || !dir.exists() ? ENOENT
                        : !dir.isDir()                      ? ENOTDIR
                        : info.isDir()                      ? EISDIR
                        : !dir.isWritable() || (info.exists() && !info.isWritable()) ? EACCES
                                                                                     : 0;
        if (err != 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(std::strerror(err))));
        return;
    }
    // Only the low two bits choose the access; sharing flags are masked off, so 0x0022 opens for
    // reading and writing. ExistingOnly makes a missing file an error instead of creating it.
    QIODevice::OpenMode openMode = QIODevice::ReadOnly;
    if ((mode & 3) == fmOpenWrite)
        openMode = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == fmOpenReadWrite)
        openMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    // Always throws, so the code after a call to it runs only with the file open.
    auto fail = [&] {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(fileName), m_file.errorString()));
    };
    m_file.setFileName(fileName);
    // Files open for writing go straight to the disk.
    if (openMode != QIODevice::ReadOnly) {
        if (QFileInfo(fileName).isDir() || !m_file.open(openMode | QIODevice::Unbuffered))
            fail();
        return;
    }
    // Files open for reading, which others do not write meanwhile: a small one is read whole at once,
    // a larger one is opened again to be read through Qt's buffer. Qt refuses a folder itself.
    if (!m_file.open(openMode | QIODevice::Unbuffered))
        fail();
    // Stays -1 for files open for writing, whose size may change; Size() then asks the file each
    // time.
    m_readOnlySize = m_file.size();
    if (m_readOnlySize > kWholeReadLimit) {
        // An open QFile cannot be opened again, so it is closed first. The size is asked anew
        // because the file may have changed in between. A file of exactly 65536 bytes does not
        // come here.
        m_file.close();
        if (!m_file.open(openMode))
            fail();
        m_readOnlySize = m_file.size();
        return;
    }
    if (m_readOnlySize == 0)
        return; // empty, or a file that tells no size (/proc's): read as it comes
    QByteArray bytes(m_readOnlySize, Qt::Uninitialized);
    const qint64 n = m_file.read(bytes.data(), m_readOnlySize);
    bytes.truncate(std::max<qint64>(n, 0)); // cut short meanwhile: what it still held
    // Taken from the bytes really read, so Size() agrees with what Read can deliver.
    m_readOnlySize = bytes.size();
    m_file.close();
    m_contents.SetBytes(bytes);
    m_inMemory = true;
}

TFileStream::~TFileStream()
{
    // A save abandoned by an exception keeps the old file; an ordinary end of life saves.
    if (m_creating && !m_finished && std::uncaught_exceptions() == m_uncaughtAtStart)
        (void)Commit(); // an owner that must know whether the file was saved calls Commit itself
}

int64_t TFileStream::Read(void *buffer, int64_t count)
{
    // Before a commit, reading gives back the bytes written so far, not those of the old file.
    if (m_creating)
        return m_pending.Read(buffer, count);
    if (m_inMemory)
        return m_contents.Read(buffer, count);
    if (count <= 0)
        return 0;
    const qint64 n = m_file.read(static_cast<char *>(buffer), count);
    // A failed read counts as 0 bytes, which ReadBuffer turns into EReadError.
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    // After Commit or Cancel nothing more is taken, so a late WriteBuffer raises instead of losing
    // bytes silently.
    if (m_creating)
        return m_finished ? 0 : m_pending.Write(buffer, count);
    if (count <= 0 || m_inMemory)
        return 0;
    const qint64 n = m_file.write(static_cast<const char *>(buffer), count);
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    if (m_creating)
        return m_pending.Seek(offset, origin);
    if (m_inMemory)
        return m_contents.Seek(offset, origin);
    int64_t base = 0;
    if (origin == TSeekOrigin::Current)
        base = m_file.pos();
    else if (origin == TSeekOrigin::End)
        base = m_file.size();
    m_file.seek(std::max<int64_t>(0, base + offset));
    // Reports where the file really stands, also when the seek failed.
    return m_file.pos();
}

int64_t TFileStream::Size() const
{
    if (m_creating)
        return m_pending.Size();
    return m_readOnlySize >= 0 ? m_readOnlySize : m_file.size();
}

bool TFileStream::SetSize(int64_t size)
{
    if (m_creating)
        return m_pending.SetSize(size);
    return !m_inMemory && size >= 0 && m_file.resize(size);
}

int64_t TFileStream::Tell() const
{
    if (m_creating)
        return m_pending.Position();
    return m_inMemory ? m_contents.Position() : m_file.pos();
}

bool TFileStream::Commit()
{
    if (!m_creating)
        return true;
    // A repeated call returns the first outcome without writing again.
    if (m_finished)
        return m_error.isEmpty();
    // Set before the save, so a failed one is not tried again by the destructor.
    m_finished = true;
    QString error;
    if (!m_pending.SaveToFile(m_fileName, &error)) {
        // Later calls recognise a failure by a non-empty m_error, so a text is put in when the
        // save gives none.
        m_error = error.isEmpty() ? QStringLiteral("write failed") : error;
        return false;
    }
    // Frees the collected bytes; Size() is 0 from here on.
    m_pending.Clear();
    return true;
}

void TFileStream::Cancel()
{
    if (m_creating && !m_finished) {
        m_finished = true;
        // Makes a later Commit return false, while m_finished keeps the destructor from saving.
        // After a Commit, Cancel does nothing.
        m_error = QStringLiteral("cancelled");
        m_pending.Clear();
    }
}
