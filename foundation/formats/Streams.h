#pragma once
// Byte streams under the typed-value encoding, the section file and the digests: a memory stream and a
// file stream with one interface. A file opened for saving collects its bytes in memory and replaces the
// file atomically when committed, so an interrupted save never leaves a half-written file behind.
#include "foundation/core/TObject.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

// Errors of streams and file opening. Message() is the text as the program shows it.
class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};

// Open modes of file streams.
constexpr uint32_t fmOpenRead = 0x0000;
constexpr uint32_t fmOpenWrite = 0x0001;
constexpr uint32_t fmOpenReadWrite = 0x0002;
constexpr uint32_t fmShareDenyWrite = 0x0020;
constexpr uint32_t fmCreate = 0xFFFF;

enum class TSeekOrigin { Beginning, Current, End };

class TStream : public TObject {
    QX_OBJECT(TStream, TObject)
public:
    // Plain reads and writes: they return how many bytes moved and never raise.
    virtual int64_t Read(void *buffer, int64_t count) = 0;
    virtual int64_t Write(const void *buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    [[nodiscard]] virtual bool SetSize(int64_t size) = 0;

    int64_t Position() const { return Tell(); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
    int64_t Remaining() const;

    // All-or-error reads and writes: EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void *buffer, int64_t count);
    void WriteBuffer(const void *buffer, int64_t count);
    // Copies `count` bytes from the source's position; 0 copies the whole source from its start.
    int64_t CopyFrom(TStream &source, int64_t count);

protected:
    virtual int64_t Tell() const = 0;
};

class TMemoryStream : public TStream {
    QX_OBJECT(TMemoryStream, TStream)
public:
    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override { return m_data.size(); }
    [[nodiscard]] bool SetSize(int64_t size) override;

    void Clear();
    const char *Memory() const { return m_data.constData(); }
    const QByteArray &Bytes() const { return m_data; }
    void SetBytes(const QByteArray &bytes);
    [[nodiscard]] bool LoadFromFile(const QString &path, QString *error = nullptr);
    // Atomic save of the whole contents.
    [[nodiscard]] bool SaveToFile(const QString &path, QString *error = nullptr) const;

protected:
    int64_t Tell() const override { return m_pos; }

private:
    QByteArray m_data;
    int64_t m_pos = 0;
};

// A file opened with one of the open modes above. fmCreate does not touch the file until the stream is
// committed: Commit() (or the destructor, unless an exception is unwinding) replaces the file with what
// was written, in one step. Other modes read and write the file in place. A file open for reading only
// that is no larger than kWholeReadLimit is read whole when opened, in one read into a block of its
// size, and closed: lists of many small files open thousands of them in a row.
class TFileStream : public TStream {
    QX_OBJECT(TFileStream, TStream)
public:
    static constexpr int64_t kWholeReadLimit = 64 * 1024;

    // Raises EFOpenError, or EFCreateError for fmCreate when the file cannot be created.
    TFileStream(const QString &fileName, uint32_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    [[nodiscard]] bool SetSize(int64_t size) override;

    const QString &FileName() const { return m_fileName; }
    bool IsCreating() const { return m_creating; }
    // For fmCreate: writes the collected bytes over the file atomically. True when the file now holds
    // them; on failure the old file is unchanged and ErrorString() tells why. Other modes: true.
    [[nodiscard]] bool Commit();
    // For fmCreate: forget what was written; the file stays as it was.
    void Cancel();
    const QString &ErrorString() const { return m_error; }

protected:
    int64_t Tell() const override;

private:
    QString m_fileName;
    bool m_creating = false;
    bool m_finished = false;
    int m_uncaughtAtStart = 0;
    QString m_error;
    TMemoryStream m_pending; // fmCreate
    QFile m_file;            // other modes
    int64_t m_readOnlySize = -1; // the size, for files open for reading only
    // A small file open for reading only, read whole when opened (m_file is closed then).
    TMemoryStream m_contents;
    bool m_inMemory = false;
};
