/*
 * Serves byte ranges of one file, either from a full copy in memory or through a small table of
 * kept blocks. Both Read forms and ReadExact check their arguments as they need and leave the
 * copying to readAt; ReadU32 and ReadU8 mostly reach the bytes directly. Reads leave m_pos behind
 * the bytes they took, and the Read without a position goes on from there. All bounds rest on
 * m_size, fixed at opening.
 */
#include "TMorphy_File.h"

#include "MorphyError.h"

#include <algorithm>
#include <cstring>

using qx::MorphyFail;

TMorphy_File::TMorphy_File(const QString &path, bool inMemory) : m_path(path), m_inMemory(inMemory)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        MorphyFail(QStringLiteral("Can`t open file [%1] - File not found!").arg(path));
    m_size = file->size();
    if (inMemory) {
        m_data = file->readAll();
        if (m_data.size() != m_size || file->error() != QFileDevice::NoError)
            MorphyFail(QStringLiteral("Can`n read from [%1], error - [%2]").arg(path, file->errorString()));
    } else {
        // the kept blocks replace the stream's own buffer, which a seek out of it throws away
        file->close();
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            MorphyFail(QStringLiteral("Can`t open file [%1] - File not found!").arg(path));
        m_file = std::move(file);
        m_blocks.reset(new char[size_t(kBlocks * kBlockSize)]);
        // The array starts as zeros, which would claim that block 0 is already loaded in place 0.
        m_kept.fill(-1);
    }
}

TMorphy_File::TMorphy_File(const QString &path, const QByteArray &data)
    : m_path(path), m_inMemory(true), m_data(data), m_size(data.size())
{
}

// Position 270000 lies in block 65, which goes to place 65 % 64 = 1 and displaces block 1. The
// pointer is good only to the end of its block and until another block takes the place.
const char *TMorphy_File::blockAt(int64_t position)
{
    const int64_t index = position / kBlockSize;
    const size_t place = size_t(index % kBlocks);
    char *data = m_blocks.get() + place * size_t(kBlockSize);
    if (m_kept[place] != index) {
        // Cleared before reading, so that a failed read cannot leave half-overwritten bytes listed
        // under the old block number.
        m_kept[place] = -1;
        const int64_t start = index * kBlockSize;
        // The last block of the file may be shorter than the rest.
        const int64_t want = std::min(kBlockSize, m_size - start);
        if (!m_file->seek(start) || m_file->read(data, want) != want)
            MorphyFail(QStringLiteral("Can`n read from [%1], error - [%2]").arg(m_path, m_file->errorString()));
        m_kept[place] = index;
    }
    return data + (position - index * kBlockSize);
}

// Cuts the count at the end of the file and gives nothing for a count of zero or less. Callers
// must have ruled out a negative position.
QByteArray TMorphy_File::readAt(int64_t count, int64_t position)
{
    ++m_reads;
    if (count <= 0 || position >= m_size) {
        m_pos = position;
        return {};
    }
    const int64_t n = std::min(count, m_size - position);
    QByteArray out;
    if (m_inMemory) {
        out = m_data.mid(position, n);
    } else {
        out.resize(n);
        for (int64_t done = 0; done < n;) {
            const int64_t at = position + done;
            // Each piece ends at a block border: 100 bytes at 4090 come as 6 from block 0 and 94
            // from block 1.
            const int64_t piece = std::min(n - done, kBlockSize - at % kBlockSize);
            std::memcpy(out.data() + done, blockAt(at), size_t(piece));
            done += piece;
        }
    }
    m_pos = position + out.size();
    return out;
}

QByteArray TMorphy_File::Read(int64_t count)
{
    return readAt(count, m_pos);
}

QByteArray TMorphy_File::Read(int64_t count, bool strict, int64_t position)
{
    // A position equal to the size passes and reads nothing, which strict mode then refuses unless
    // `count` is zero.
    if (position < 0 || position > m_size)
        MorphyFail(QStringLiteral("Can`t read [%1] bytes in [%2], position [%3] no match file size [%4]!")
                       .arg(count)
                       .arg(m_path)
                       .arg(position)
                       .arg(m_size));
    QByteArray out = readAt(count, position);
    if (strict && out.size() != count)
        MorphyFail(QStringLiteral("Can`t reed [%1] bytes from [%2]!").arg(count).arg(m_path));
    return out;
}

void TMorphy_File::failShort(int64_t count, int64_t position) const
{
    MorphyFail(QStringLiteral("Damaged dictionary [%1]: [%2] bytes at position [%3] lie past its end [%4]")
                   .arg(m_path)
                   .arg(count)
                   .arg(position)
                   .arg(m_size));
}

QByteArray TMorphy_File::ReadExact(int64_t count, int64_t position)
{
    // Subtracting from the size, rather than adding count to position, keeps a huge count from
    // overflowing the check.
    if (count < 0 || position < 0 || position > m_size || count > m_size - position)
        failShort(count, position);
    QByteArray out = readAt(count, position);
    if (out.size() != count)
        failShort(count, position);
    return out;
}

uint32_t TMorphy_File::ReadU32(int64_t position)
{
    // In a file under 4 bytes the limit is negative, so no position passes.
    if (position < 0 || position > m_size - 4)
        failShort(4, position);
    ++m_reads;
    if (m_inMemory) {
        m_pos = position + 4;
        return qx::MorphyU32(m_data.constData() + position);
    }
    m_pos = position + 4;
    // A word starting at offset 4092 of a block still fits. One that crosses the border goes
    // through readAt, because the next place may hold an unrelated block.
    if (position % kBlockSize <= kBlockSize - 4)
        return qx::MorphyU32(blockAt(position));
    const QByteArray b = readAt(4, position);
    return qx::MorphyU32(b.constData());
}

uint8_t TMorphy_File::ReadU8(int64_t position)
{
    if (position < 0 || position >= m_size)
        failShort(1, position);
    ++m_reads;
    if (m_inMemory) {
        m_pos = position + 1;
        return uint8_t(m_data[qsizetype(position)]);
    }
    m_pos = position + 1;
    return uint8_t(*blockAt(position));
}

void TMorphy_File::Seek(int64_t position)
{
    // Clamps instead of raising, so a read after seeking past the end gives no bytes.
    m_pos = std::clamp<int64_t>(position, 0, m_size);
}
