#pragma once
// Ini files the way the Windows program reads and writes them. Every ini file of every service goes
// through this class (never QSettings), so that data folders of the Windows program load unchanged.
//
// Rules:
//   - Section names and keys compare without regard to letter case ("[Main]" is "[main]").
//   - A line "[name]" opens a section; the name is trimmed. Lines before the first section belong to
//     no section and are kept as they are.
//   - Inside a section, a line splits at its FIRST "=": key (trimmed) and value (trimmed). Lines
//     starting with ";" and lines without "=" are kept when the file is saved but are no keys.
//   - When a section or a key appears twice, the first one counts (reads and writes go to it); the
//     later copies stay in the file untouched.
//   - No escaping and no quote handling: the value is the text after "=" as it stands. Line breaks
//     cannot live in a value, a key or a section name; a write turns each CR or LF into a blank
//     (callers that keep multi-line texts escape them themselves, as the language files do).
//   - Booleans are written as 1 / 0; a read takes any integer, non-zero meaning true.
//   - Integers read by the run time's StrToInt rules (decimal, "$1F", "0x1F"); anything else gives
//     the default. Floats are written and read with "." as the decimal separator.
//   - Files are read as UTF-8, or as Windows-1251 where they are not valid UTF-8; a UTF-8 byte order
//     mark is dropped. They are written as UTF-8 keeping the file's line-break style (CR LF when the
//     file had CR LF, else LF) and keys in file order; new keys go after the section's last key, new
//     sections at the end.
//   - A save replaces the whole file atomically; a failed save leaves the old file and says so. A
//     file that exists but could not be read is never overwritten.
//
// Two flavours:
//   TMemIniFile  the document in memory; nothing is written until UpdateFile().
//   TIniFile     the same, but changes are also written when the object ends (the Windows TIniFile
//                writes each change at once; call UpdateFile() to know whether the save worked).
//
// An object is used by one thread at a time.
#include "foundation/core/TObject.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <utility>

class TMemIniFile : public TObject {
    QX_OBJECT(TMemIniFile, TObject)
public:
    // Loads `fileName` when it exists. An empty name gives an in-memory document.
    explicit TMemIniFile(const QString &fileName = QString());
    ~TMemIniFile() override;
    TMemIniFile(const TMemIniFile &) = delete;
    TMemIniFile &operator=(const TMemIniFile &) = delete;

    // Files larger than this are refused as damaged (the document stays empty).
    static constexpr qint64 kMaxFileSize = 64ll * 1024 * 1024;

    const QString &FileName() const { return m_fileName; }
    // Why the last load failed (the file exists but could not be read, or is too large); empty when
    // it loaded or did not exist. While it is set, UpdateFile refuses to overwrite the file (a
    // SetBytes, SetStrings or Clear replaces the document as a whole and lifts that).
    const QString &LoadError() const { return m_loadError; }
    bool Modified() const { return m_modified; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Several keys of one section written as WriteString writes them, the section found once.
    void WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values);
    int32_t ReadInteger(const QString &section, const QString &key, int32_t def) const;
    void WriteInteger(const QString &section, const QString &key, int32_t value);
    int64_t ReadInt64(const QString &section, const QString &key, int64_t def) const;
    void WriteInt64(const QString &section, const QString &key, int64_t value);
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    double ReadFloat(const QString &section, const QString &key, double def) const;
    void WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Key names of the section, in file order (first copies only).
    QStringList ReadSection(const QString &section) const;
    // Section names, in file order (first copies only).
    QStringList ReadSections() const;
    // "key=value" lines of the section, in file order.
    QStringList ReadSectionValues(const QString &section) const;

    void DeleteKey(const QString &section, const QString &key);
    // Removes the section (every copy of it) with its lines.
    void EraseSection(const QString &section);
    // The same for many sections in one pass over the document.
    void EraseSections(const QStringList &sections);
    void Clear();

    // The document as lines / replaced by lines (the in-memory ini's GetStrings / SetStrings).
    QStringList GetStrings() const;
    void SetStrings(const QStringList &lines);
    // The document from file bytes (UTF-8 or Windows-1251, any line-break style).
    void SetBytes(QByteArrayView bytes);
    QByteArray ToBytes() const;

    // Re-reads the file, dropping unsaved changes.
    [[nodiscard]] bool Reload();
    // Writes the document to FileName() atomically. False (with the reason) when it failed; the
    // document then stays marked as changed.
    [[nodiscard]] bool UpdateFile(QString *error = nullptr);
    // The same with the document's bytes written by `write` (qx::SaveFileAtomic from another thread, say,
    // while the windows answer); the bytes are the document's own copy.
    using FileWrite = std::function<bool(const QString &fileName, const QByteArray &bytes, QString *error)>;
    [[nodiscard]] bool UpdateFile(QString *error, const FileWrite &write);
    // UpdateFile for a save nobody waits for (a window's state written as it closes): a failure is
    // noted with its cause for the notice at the end of the session (qx::NoteFailedSave).
    bool UpdateFileOrNote();
    // Changes the file name; with `reload`, loads the new file.
    void Rename(const QString &fileName, bool reload);

private:
    struct Line {
        QString raw;      // the line as read or built
        QString key;      // trimmed key, for entries
        QString value;    // trimmed value, for entries
        bool entry = false;
    };
    struct Section {
        QString name;     // trimmed; empty for the lines before the first section
        QString headerRaw; // the header line as read
        bool header = false;
        QVector<Line> lines;
        // Folded key -> index of its first entry, for a section of more than kIndexedEntries keys; a
        // shorter one is searched line by line (a list file of thousands of short sections).
        QHash<QString, int> keyIndex;
        static constexpr int kIndexedEntries = 8;
        void reindex();
        // The index of the first entry of `key` (trimmed) in any letter case, or -1.
        int find(const QString &key) const;
        // The entry at `at` was added (no entry's index moved).
        void added(int at);
    };

    // The form names and keys are compared in: toCaseFolded's, ASCII done without its tables.
    static QString fold(const QString &s);
    static QString clean(const QString &s);
    void load();
    void reindex();
    const Line *findEntry(const QString &section, const QString &key) const;
    Section &sectionForWrite(const QString &section);
    void writeEntry(Section &sec, const QString &key, const QString &value);
    void parse(const QString &text);

    QString m_fileName;
    QString m_loadError;
    QVector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // folded name -> index of its first copy
    bool m_modified = false;
    bool m_crlf = false;
};

// A TMemIniFile that also saves its changes when it ends (UpdateFileOrNote).
class TIniFile : public TMemIniFile {
    QX_OBJECT(TIniFile, TMemIniFile)
public:
    explicit TIniFile(const QString &fileName) : TMemIniFile(fileName) {}
    ~TIniFile() override;
};
