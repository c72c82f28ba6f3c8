#pragma once
// One open dictionary file, either loaded whole into memory or read through a read-only file stream.
// Every read is bounded by the file's size. The stream is read in aligned blocks, the last few of which
// are kept: a walk over an automaton reads the same nodes again and again, and costs a system call per
// block it has not met lately instead of a seek and a read per transition.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TMorphy_File {
public:
    // Opens `path`; raises "Can`t open file [%s] - File not found!" when it cannot be opened.
    TMorphy_File(const QString &path, bool inMemory);
    // A file already in memory under the name `path` (for checks of the readers).
    TMorphy_File(const QString &path, const QByteArray &data);

    // Up to `count` bytes from the current position (fewer, possibly none, at the end of the file).
    QByteArray Read(int64_t count);
    // Seeks to `position` and reads `count` bytes. A position beyond the size raises; in strict mode a
    // short read raises "Can`t reed [%d] bytes from [%s]!".
    QByteArray Read(int64_t count, bool strict, int64_t position);
    // `count` bytes at `position` for a decoder: anything short of that is a damaged file.
    QByteArray ReadExact(int64_t count, int64_t position);
    // One little-endian u32 at `position`; past the end is a damaged file.
    uint32_t ReadU32(int64_t position);
    // One byte at `position`; past the end is a damaged file.
    uint8_t ReadU8(int64_t position);

    void Seek(int64_t position);
    int64_t GetFileSize() const { return m_size; }
    int64_t Position() const { return m_pos; }
    QString Path() const { return m_path; }
    bool InMemory() const { return m_inMemory; }
    // Reads asked of this file so far, kept blocks or not (what a question costs in reads).
    int64_t Reads() const { return m_reads; }

private:
    static constexpr int64_t kBlockSize = 4096;
    static constexpr int kBlocks = 64;   // kept blocks, by block number modulo this
    // The kept block holding `position` (< m_size), read on a miss.
    const char *blockAt(int64_t position);
    QByteArray readAt(int64_t count, int64_t position);
    [[noreturn]] void failShort(int64_t count, int64_t position) const;

    QString m_path;
    bool m_inMemory = false;
    QByteArray m_data;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<char[]> m_blocks;      // kBlocks blocks, memory touched as they are first read
    std::array<int64_t, kBlocks> m_kept{}; // block number in each place, -1 none
    int64_t m_size = 0;
    int64_t m_pos = 0;
    int64_t m_reads = 0;
};
