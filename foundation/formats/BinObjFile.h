#pragma once
// A file of named sections: records of a 32-bit name length, the name, a 64-bit data length and the
// data, one after another. Sections are found by their trimmed, lower-cased name; the first record
// of a name is the one that counts.
//
// The file is read once when the object is made. A write or erase builds the new contents and
// replaces the file atomically, so a failed or interrupted write leaves the file as it was. A damaged
// file (a length running past its end) is read up to the last whole record; a write drops the
// damaged tail.
#include "Streams.h"
#include "TypedValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class TbinObjFile : public TObject {
    QX_OBJECT(TbinObjFile, TObject)
public:
    // Modes: fmShareDenyWrite or fmOpenRead (read only), fmOpenReadWrite, fmCreate (empties the
    // file). Raises EFOpenError / EFCreateError.
    TbinObjFile(const QString &fileName, uint32_t mode);

    // Writes the section's data into `data` at its position; false for an empty name or no match.
    [[nodiscard]] bool ReadSection(const QString &name, TStreamEx &data);
    // Replaces the section's data (keeping its stored name) or appends a new section, with the whole
    // of `data` from its start. False when the file is read only or could not be saved. A name that
    // is empty after trimming writes nothing and returns true.
    [[nodiscard]] bool WriteSection(const QString &name, TStreamEx &data);
    [[nodiscard]] bool SetSection(const QString &name, TStreamEx &data);
    // Every (name, data) pair in order as SetSection would take them one after another, in one pass
    // and one save: the work grows with the file, not with the file times the sections. Names empty
    // after trimming are passed over; with nothing to write the file is left alone (true).
    [[nodiscard]] bool SetSections(const std::vector<std::pair<QString, QByteArray>> &sections);
    // Removes the first matching section; failures leave the file as it was.
    void EraseSection(const QString &name);
    // Removes the first matching section of each name, in one pass and one save (false when that save
    // failed: the file is as it was). Names with no section are passed over.
    [[nodiscard]] bool EraseSections(const QStringList &names);
    // The name is lower-cased but not trimmed.
    bool SectionExists(const QString &name);
    // Every section name as stored, in file order; nothing when `list` is null.
    void GetSections(QStringList *list);
    int32_t GetSectionCount();
    // Every section in file order, its name as stored and its data, in one pass over the file (a
    // reader of all sections need not look each one up by name); `take` returning false ends the walk.
    void ForEachSection(const std::function<bool(const QString &name, const QByteArray &data)> &take) const;

    // A name as sections are found and written by it: the characters up to the space (control characters
    // included) cut from both ends. Two names are one section's when these agree ignoring case.
    static QString TrimName(const QString &name);
    // The sections of the file `fileName` as ForEachSection of the file opened for reading gives them,
    // read a block at a time: the whole file is never held, so a large file costs no more memory than
    // its largest section. Raises EFOpenError when the file cannot be read.
    static void ReadSections(const QString &fileName,
                             const std::function<bool(const QString &name, const QByteArray &data)> &take);
    // The number of sections GetSectionCount gives, from the heads of the sections only.
    static int32_t CountSections(const QString &fileName);

    // Why the last write or erase failed.
    const QString &LastError() const { return m_error; }

    static QString ReadSectionName(TStream &s) { return qx::typed::ReadString(s); }
    static void WriteSectionName(TStream &s, const QString &name) { qx::typed::WriteString(s, name); }
    static int64_t ReadSectionSize(TStream &s) { return qx::typed::ReadInt64(s); }
    static void WriteSectionSize(TStream &s, int64_t size) { qx::typed::WriteInt64(s, size); }

private:
    struct Record {
        qsizetype start;     // the name-length field
        qsizetype nameStart;
        qsizetype nameLength;
        qsizetype dataStart; // after the data-length field
        qsizetype dataLength;
        qsizetype end;
        QString name;        // as stored, cut at a zero byte
    };
    std::vector<Record> records(qsizetype *validEnd = nullptr) const;
    // Walks the heads of the sections of `fileName`; `data` reads (true) or skips (false) the section's
    // data; `take` as in ReadSections.
    static void walkFile(const QString &fileName, bool data,
                         const std::function<bool(const QString &name, const QByteArray &data)> &take);
    const Record *find(const std::vector<Record> &all, const QString &lowerName) const;
    [[nodiscard]] bool save(const QByteArray &contents);

    QString m_fileName;
    bool m_writable = false;
    QByteArray m_data;
    QString m_error;
};
