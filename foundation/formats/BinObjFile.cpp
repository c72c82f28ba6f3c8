/*
 * Keeps named sections of bytes in one file, record after record: a 4-byte name length, the name,
 * an 8-byte data length and the data, both lengths little-endian. An object holds the whole file
 * in m_data, and lookups and changes parse it anew through records(). Changes build a complete new
 * image and pass it to save(), which replaces the file before m_data. Names are matched without
 * regard to case, and the first record of a name is the one that counts. The static ReadSections
 * and CountSections read the file itself through walkFile, without an object.
 */
#include "BinObjFile.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace {

// Blanks and control characters off both ends.
QString trimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    // Compares with the space character, so blanks above it, such as the no-break space, stay.
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

template <class T>
T readLittle(const QByteArray &data, qsizetype at)
{
    std::make_unsigned_t<T> v = 0;
    // From the highest byte down: 05 01 00 00 gives 0x105, which is 261. The caller makes sure
    // that the bytes are there.
    for (size_t i = sizeof(T); i-- > 0;)
        v = (v << 8) | uint8_t(data[at + qsizetype(i)]);
    return T(v);
}

template <class T>
void appendLittle(QByteArray &out, T value)
{
    auto v = std::make_unsigned_t<T>(value);
    for (size_t i = 0; i < sizeof(T); ++i, v >>= 8)
        out.append(char(v & 0xFF));
}

} // namespace

TbinObjFile::TbinObjFile(const QString &fileName, uint32_t mode) : m_fileName(fileName)
{
    if (mode == fmCreate) {
        QString error;
        // Creating writes an empty file at once, so a bad path fails here and not at the first
        // save.
        if (QFileInfo(fileName).isDir() || !qx::SaveFileAtomic(fileName, QByteArray(), &error))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(QDir::toNativeSeparators(fileName), error));
        m_writable = true;
        return;
    }
    QString error;
    const QFileInfo info(fileName);
    m_writable = (mode & 3) != fmOpenRead;
    // A file without write permission is refused at opening when writing was asked for, instead of
    // at the first save.
    if (info.isDir() || (m_writable && info.exists() && !info.isWritable())
        || !qx::ReadWholeFile(fileName, m_data, &error))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(fileName), error));
}

// Walks the records until one does not fit in the remaining bytes; validEnd gets the end of the
// last good one. The offsets point into the current m_data and no longer hold after a save.
std::vector<TbinObjFile::Record> TbinObjFile::records(qsizetype *validEnd) const
{
    std::vector<Record> all;
    const qsizetype size = m_data.size();
    qsizetype pos = 0;
    while (size - pos >= 4) {
        Record r;
        r.start = pos;
        const int32_t nameLength = readLittle<int32_t>(m_data, pos);
        if (nameLength < 0 || nameLength > size - pos - 4)
            break;
        r.nameStart = pos + 4;
        r.nameLength = nameLength;
        const qsizetype sizeField = r.nameStart + nameLength;
        if (size - sizeField < 8)
            break;
        const int64_t dataLength = readLittle<int64_t>(m_data, sizeField);
        r.dataStart = sizeField + 8;
        // Compared with what is left, not added to dataStart, so a huge length cannot overflow.
        if (dataLength < 0 || dataLength > size - r.dataStart)
            break;
        r.dataLength = qsizetype(dataLength);
        r.end = r.dataStart + r.dataLength;
        QByteArrayView name(m_data.constData() + r.nameStart, r.nameLength);
        // The name ends at its first zero byte, while the positions go by the stored length.
        const qsizetype zero = name.indexOf('\0');
        r.name = qx::DecodeText(zero >= 0 ? name.first(zero) : name);
        all.push_back(std::move(r));
        pos = all.back().end;
    }
    if (validEnd)
        *validEnd = pos;
    return all;
}

const TbinObjFile::Record *TbinObjFile::find(const std::vector<Record> &all,
                                             const QString &lowerName) const
{
    for (const Record &r : all)
        if (r.name.toLower() == lowerName)
            return &r;
    return nullptr;
}

bool TbinObjFile::save(const QByteArray &contents)
{
    m_error.clear();
    if (!m_writable) {
        m_error = QStringLiteral("the file is open for reading only");
        return false;
    }
    if (!qx::SaveFileAtomic(m_fileName, contents, &m_error))
        return false;
    // Done after the file was written, so a failed save leaves the sections in memory as they
    // were.
    m_data = contents;
    return true;
}

QString TbinObjFile::TrimName(const QString &name)
{
    return trimControls(name);
}

bool TbinObjFile::ReadSection(const QString &name, TStreamEx &data)
{
    const QString wanted = trimControls(name).toLower();
    if (wanted.isEmpty())
        return false;
    const auto all = records();
    const Record *r = find(all, wanted);
    if (!r)
        return false;
    if (r->dataLength > 0)
        data.Write(m_data.constData() + r->dataStart, r->dataLength);
    return true;
}

bool TbinObjFile::WriteSection(const QString &name, TStreamEx &data)
{
    return SetSection(name, data);
}

bool TbinObjFile::SetSection(const QString &name, TStreamEx &data)
{
    return SetSections({{name, data.Bytes()}});
}

// Replaces existing sections in place and appends the others, in a single save. Bytes after
// validEnd are not carried over, so a write drops a tail that records() could not read. The
// pointers kept below refer to the caller's payloads, which therefore must stay unchanged until
// the output is built.
bool TbinObjFile::SetSections(const std::vector<std::pair<QString, QByteArray>> &sections)
{
    qsizetype validEnd = 0;
    const auto all = records(&validEnd);
    // The first record of each name is the one a section replaces.
    QHash<QString, size_t> stored;
    stored.reserve(qsizetype(all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        const QString key = all[i].name.toLower();
        if (!stored.contains(key))
            stored.insert(key, i);
    }
    std::vector<const QByteArray *> replacement(all.size(), nullptr);
    struct Appended {
        QByteArray name;
        const QByteArray *payload;
    };
    std::vector<Appended> appended;
    QHash<QString, size_t> appendedIndex;
    for (const auto &[name, payload] : sections) {
        const QString trimmed = trimControls(name);
        if (trimmed.isEmpty())
            continue;
        const QString key = trimmed.toLower();
        if (const auto s = stored.constFind(key); s != stored.cend()) {
            replacement[*s] = &payload;
        } else if (const auto a = appendedIndex.constFind(key); a != appendedIndex.cend()) {
            appended[*a].payload = &payload; // a name met twice: the later data, in the earlier place
        } else {
            appendedIndex.insert(key, appended.size());
            appended.push_back({trimmed.toUtf8(), &payload});
        }
    }
    // With nothing usable to write this succeeds without a save, even on a file open for reading
    // only.
    if (appended.empty() && std::all_of(replacement.begin(), replacement.end(), [](auto *p) { return !p; }))
        return true;

    QByteArray out;
    qsizetype size = validEnd;
    for (size_t i = 0; i < all.size(); ++i)
        if (replacement[i])
            size += replacement[i]->size() - all[i].dataLength;
    // 12 is the two length fields, 4 and 8 bytes: name abc with 5 bytes of data takes 20.
    for (const Appended &a : appended)
        size += 12 + a.name.size() + a.payload->size();
    out.reserve(size);
    qsizetype copied = 0; // m_data is copied up to here
    for (size_t i = 0; i < all.size(); ++i) {
        if (!replacement[i])
            continue;
        const Record &r = all[i];
        // For a first record with name abc and 5 data bytes, dataStart is 15 and end is 20: 7
        // bytes are copied, so the stored name keeps its spelling, then the new length and data
        // follow, and copying resumes at 20.
        out.append(m_data.constData() + copied, r.dataStart - 8 - copied); // up to the data-length field
        appendLittle<int64_t>(out, replacement[i]->size());
        out.append(*replacement[i]);
        copied = r.end;
    }
    out.append(m_data.constData() + copied, validEnd - copied);
    for (const Appended &a : appended) {
        appendLittle<int32_t>(out, int32_t(a.name.size()));
        out.append(a.name);
        appendLittle<int64_t>(out, a.payload->size());
        out.append(*a.payload);
    }
    return save(out);
}

// Removes the first record of the name; if a second one exists, lookups find that from then on.
void TbinObjFile::EraseSection(const QString &name)
{
    const QString wanted = trimControls(name).toLower();
    if (wanted.isEmpty())
        return;
    qsizetype validEnd = 0;
    const auto all = records(&validEnd);
    const Record *r = find(all, wanted);
    if (!r)
        return;
    QByteArray out;
    out.reserve(validEnd - (r->end - r->start));
    out.append(m_data.constData(), r->start);
    out.append(m_data.constData() + r->end, validEnd - r->end);
    (void)save(out); // a failure is in LastError()
}

bool TbinObjFile::EraseSections(const QStringList &names)
{
    QSet<QString> wanted;
    for (const QString &name : names)
        if (const QString key = trimControls(name).toLower(); !key.isEmpty())
            wanted.insert(key);
    qsizetype validEnd = 0;
    const auto all = records(&validEnd);
    QByteArray out;
    qsizetype copied = 0; // m_data is copied up to here
    bool erased = false;
    for (const Record &r : all) {
        // The first record of a name only: the one the name finds.
        if (!wanted.remove(r.name.toLower()))
            continue;
        out.append(m_data.constData() + copied, r.start - copied);
        copied = r.end;
        erased = true;
    }
    // Names that are not found are no error, and with none found the file is left alone.
    if (!erased)
        return true;
    out.append(m_data.constData() + copied, validEnd - copied);
    return save(out);
}

bool TbinObjFile::SectionExists(const QString &name)
{
    // The result points into a temporary vector that is gone after this statement, so nothing but
    // the null test may use it.
    return find(records(), name.toLower()) != nullptr;
}

void TbinObjFile::GetSections(QStringList *list)
{
    if (!list)
        return;
    list->clear();
    // A name stored twice is listed twice.
    for (const Record &r : records())
        list->append(r.name);
}

// take returns false to stop. It must not change this object, because the offsets belong to m_data
// as it was at the start.
void TbinObjFile::ForEachSection(const std::function<bool(const QString &, const QByteArray &)> &take) const
{
    for (const Record &r : records())
        if (!take(r.name, m_data.mid(r.dataStart, r.dataLength)))
            return;
}

int32_t TbinObjFile::GetSectionCount()
{
    return int32_t(records().size());
}

namespace {

// Reads a file front to back a large block at a time; what is skipped inside the block is not read again.
class BlockReader {
public:
    explicit BlockReader(QFile &file) : m_file(file) {}
    bool read(char *to, qint64 n)
    {
        while (n > 0) {
            if (m_at == m_block.size()) {
                // With 100 bytes left in the block, a 300 KiB section takes those first; the other
                // 307100 bytes exceed the block size of 262144 and are read directly.
                if (n >= kBlock) // a large section goes straight where it belongs
                    return m_file.read(to, n) == n;
                m_block.resize(kBlock);
                const qint64 got = m_file.read(m_block.data(), kBlock);
                // Shrunk to what was read, so that the end of the block is also the end of the
                // valid bytes.
                m_block.resize(got > 0 ? qsizetype(got) : 0);
                m_at = 0;
                if (got <= 0)
                    return false;
            }
            const qsizetype part = qsizetype(std::min<qint64>(n, m_block.size() - m_at));
            std::memcpy(to, m_block.constData() + m_at, size_t(part));
            m_at += part;
            to += part;
            n -= part;
        }
        return true;
    }
    bool skip(qint64 n)
    {
        const qint64 here = std::min<qint64>(n, m_block.size() - m_at);
        m_at += qsizetype(here);
        // The file already stands at the end of the block: skipping 250 bytes with 100 left uses
        // up the block and seeks 150 further, and the next read goes on from there.
        return here == n || m_file.seek(m_file.pos() + (n - here));
    }

private:
    static constexpr qint64 kBlock = 256 * 1024;
    QFile &m_file;
    QByteArray m_block;
    qsizetype m_at = 0;
};

} // namespace

// Calls take for each record until it returns false. A record that is cut off or malformed ends
// the walk quietly, with the earlier ones already delivered; a file that cannot be opened throws.
void TbinObjFile::walkFile(const QString &fileName, bool data,
                           const std::function<bool(const QString &, const QByteArray &)> &take)
{
    QFile f(fileName);
    if (QFileInfo(fileName).isDir() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(fileName), f.errorString()));
    // The same checks as records(), against the size the file had when opened.
    const qint64 size = f.size();
    BlockReader in(f);
    qint64 pos = 0;
    QByteArray name, bytes;
    while (size - pos >= 4) {
        char head[8];
        if (!in.read(head, 4))
            return;
        const int32_t nameLength = readLittle<int32_t>(QByteArray::fromRawData(head, 4), 0);
        if (nameLength < 0 || nameLength > size - pos - 4)
            return;
        const qint64 sizeField = pos + 4 + nameLength;
        if (size - sizeField < 8)
            return;
        name.resize(nameLength);
        if (!in.read(name.data(), nameLength) || !in.read(head, 8))
            return;
        const int64_t dataLength = readLittle<int64_t>(QByteArray::fromRawData(head, 8), 0);
        const qint64 dataStart = sizeField + 8;
        if (dataLength < 0 || dataLength > size - dataStart)
            return;
        if (data) {
            // A new array each time, so one that take kept stays untouched; it needs no zeroing
            // because the read fills it.
            bytes = QByteArray(qsizetype(dataLength), Qt::Uninitialized);
            if (!in.read(bytes.data(), dataLength))
                return;
        } else if (!in.skip(dataLength)) {
            return;
        }
        pos = dataStart + dataLength;
        const qsizetype zero = name.indexOf('\0');
        if (!take(qx::DecodeText(zero >= 0 ? QByteArrayView(name).first(zero) : QByteArrayView(name)), bytes))
            return;
    }
}

void TbinObjFile::ReadSections(const QString &fileName,
                               const std::function<bool(const QString &, const QByteArray &)> &take)
{
    walkFile(fileName, true, take);
}

int32_t TbinObjFile::CountSections(const QString &fileName)
{
    int32_t n = 0;
    // Without the data, walkFile seeks past what lies outside the current block, so large sections
    // are not loaded just to be counted.
    walkFile(fileName, false, [&](const QString &, const QByteArray &) {
        ++n;
        return true;
    });
    return n;
}
