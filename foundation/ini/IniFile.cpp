/*
 * Keeps an ini document in memory as a list of sections, each with its lines in raw form beside
 * the parsed key and value, so that untouched lines are saved as they were read. Loading runs from
 * load through SetBytes to parse, which rebuilds the document and its lookup tables; saving runs
 * from ToBytes through UpdateFile. Reads go through findEntry and writes through sectionForWrite
 * and writeEntry, all of them relying on folded names that map to the first copy. Code that
 * inserts, removes or moves sections or lines must therefore keep m_sectionIndex and each keyIndex
 * in step. A non-empty m_loadError blocks saving until the document is replaced as a whole or
 * loaded without error.
 */
#include "IniFile.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

// ---- parsing --------------------------------------------------------------------------------------

namespace {

// A section header "[name]": the name between "[" and the first "]" (or the line's end), trimmed.
bool parseHeader(const QString &trimmed, QString &name)
{
    // Text after the "]" does not reach the name: "[ Main ] x" gives "Main". The caller keeps the
    // whole line in headerRaw, so a save still writes it in full.
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']', 1);
    name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

} // namespace

// Both the stored index keys and the looked-up names pass through here, so the two sides must keep
// using the same folding. A string without capitals is returned as it is; the first non-ASCII
// character hands the whole string to Qt.
QString TMemIniFile::fold(const QString &s)
{
    bool upper = false;
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return s.toCaseFolded();
        upper = upper || (c >= u'A' && c <= u'Z');
    }
    if (!upper)
        return s;
    QString out = s;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// An empty keyIndex tells find to search line by line. Eight entries leave it empty and nine fill
// it; since at least one key is then inserted, a long section never looks like a short one.
void TMemIniFile::Section::reindex()
{
    keyIndex.clear();
    int entries = 0;
    for (const Line &line : lines)
        entries += line.entry ? 1 : 0;
    if (entries <= kIndexedEntries)
        return;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].entry)
            if (const QString f = fold(lines[i].key); !keyIndex.contains(f))
                keyIndex.insert(f, i);
}

int TMemIniFile::Section::find(const QString &key) const
{
    if (!keyIndex.isEmpty()) {
        const auto k = keyIndex.constFind(fold(key));
        return k == keyIndex.cend() ? -1 : *k;
    }
    // Qt's case-insensitive comparison folds each character as toCaseFolded does.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].entry && lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Call this after the line is in the list, since reindex and the key lookup both read it there. A
// key that is already indexed keeps its older position.
void TMemIniFile::Section::added(int at)
{
    if (keyIndex.isEmpty())
        reindex(); // indexed once it grows past the limit
    else if (const QString f = fold(lines[at].key); !keyIndex.contains(f))
        keyIndex.insert(f, at);
}

void TMemIniFile::reindex()
{
    m_sectionIndex.clear();
    // The headerless first section is skipped, so an empty name finds a section only when the text
    // has a header such as "[]".
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].header)
            if (const QString f = fold(m_sections[i].name); !m_sectionIndex.contains(f))
                m_sectionIndex.insert(f, i);
}

void TMemIniFile::parse(const QString &text)
{
    m_sections.clear();
    // This element exists even for empty text. sectionForWrite takes the last section without
    // checking, and EraseSections sets flag 0 without checking.
    m_sections.push_back(Section{}); // lines before the first section
    // A single CR LF anywhere makes the next save use CR LF for all lines.
    m_crlf = text.contains(QLatin1String("\r\n"));

    QStringView rest(text);
    // A mark left in place would stand before the "[" of a first-line header and hide it.
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.mid(1);
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        // LF, CR LF and a lone CR each end a line. A break at the very end of the text adds no
        // empty line after it.
        while (end < rest.size() && rest[end] != u'\n' && rest[end] != u'\r')
            ++end;
        const QString raw = rest.left(end).toString();
        if (end < rest.size()) {
            const bool crlf = rest[end] == u'\r' && end + 1 < rest.size() && rest[end + 1] == u'\n';
            end += crlf ? 2 : 1;
        }
        rest = rest.mid(end);

        const QString trimmed = raw.trimmed();
        QString name;
        if (parseHeader(trimmed, name)) {
            Section s;
            s.name = name;
            s.headerRaw = raw;
            s.header = true;
            m_sections.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = trimmed.indexOf(u'=');
        // More than one section means a header has been seen. "a=b=c" gives the key "a" and the
        // value "b=c".
        if (m_sections.size() > 1 && eq >= 0 && !trimmed.startsWith(u';')) {
            line.entry = true;
            line.key = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        m_sections.back().lines.push_back(std::move(line));
    }
    // The tables store positions, so they are built only once all lines and sections are in place.
    for (Section &s : m_sections)
        s.reindex();
    reindex();
}

// ---- construction and files -----------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString &fileName) : m_fileName(fileName)
{
    load();
}

TMemIniFile::~TMemIniFile() = default;

TIniFile::~TIniFile()
{
    // Runs before the base class is destroyed, so the document can still be written. Without
    // changes or a file name nothing is saved.
    if (!Modified() || FileName().isEmpty())
        return;
    (void)UpdateFileOrNote();
}

bool TMemIniFile::UpdateFileOrNote()
{
    QString error;
    if (UpdateFile(&error))
        return true;
    qWarning() << "ini file not saved:" << FileName() << error;
    qx::NoteFailedSave(m_fileName, error);
    return false;
}

void TMemIniFile::load()
{
    m_loadError.clear();
    m_modified = false;
    // Empties the document before any of the early returns, so a missing, oversized or unreadable
    // file leaves no old content behind.
    parse(QString());
    if (m_fileName.isEmpty())
        return;
    QFileInfo info(m_fileName);
    if (!info.exists())
        return;
    if (info.size() > kMaxFileSize) {
        m_loadError = QStringLiteral("file too large");
        return;
    }
    QByteArray bytes;
    if (!qx::ReadWholeFile(m_fileName, bytes, &m_loadError)) {
        // The error text doubles as the flag that UpdateFile checks, so a failed read must never
        // leave it empty.
        if (m_loadError.isEmpty())
            m_loadError = QStringLiteral("cannot read the file");
        return;
    }
    SetBytes(bytes);
    // SetBytes marks the document as changed, which is wrong for a fresh load, so the flag is
    // reset after it.
    m_modified = false;
}

bool TMemIniFile::Reload()
{
    load();
    return m_loadError.isEmpty();
}

// Without `reload` the document, its changed flag and any load error stay as they are; the next
// save goes to the new name.
void TMemIniFile::Rename(const QString &fileName, bool reload)
{
    m_fileName = fileName;
    if (reload)
        load();
}

void TMemIniFile::SetBytes(QByteArrayView bytes)
{
    parse(qx::DecodeText(bytes));
    m_modified = true;
    m_loadError.clear();
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList out;
    for (const Section &s : m_sections) {
        // headerRaw is empty only for a section created by a write, whose header line is built
        // from its name.
        if (s.header)
            out << (s.headerRaw.isEmpty() ? u'[' + s.name + u']' : s.headerRaw);
        for (const Line &l : s.lines)
            out << l.raw;
    }
    return out;
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    // Joined with LF, so a later save uses LF unless one of the given lines itself contains CR LF.
    parse(lines.join(u'\n'));
    m_modified = true;
    m_loadError.clear();
}

QByteArray TMemIniFile::ToBytes() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    qsizetype size = 0;
    for (const Section &s : m_sections) {
        // Counts the name and the raw header although only one of them is written, so the reserved
        // size is an upper bound.
        size += s.header ? s.name.size() + s.headerRaw.size() + 2 + eol.size() : 0;
        for (const Line &l : s.lines)
            size += l.raw.size() + eol.size();
    }
    QString text;
    text.reserve(size);
    for (const Section &s : m_sections) {
        if (s.header) {
            if (s.headerRaw.isEmpty())
                text += u'[' + s.name + u']';
            else
                text += s.headerRaw;
            text += eol;
        }
        for (const Line &l : s.lines) {
            text += l.raw;
            text += eol;
        }
    }
    return text.toUtf8();
}

bool TMemIniFile::UpdateFile(QString *error)
{
    return UpdateFile(error, [](const QString &fileName, const QByteArray &bytes, QString *why) {
        return qx::SaveFileAtomic(fileName, bytes, why);
    });
}

// Does not look at the changed flag, so an unchanged document is written too. The flag is cleared
// only after `write` reports success, which keeps a failed save pending.
bool TMemIniFile::UpdateFile(QString *error, const FileWrite &write)
{
    if (m_fileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
    // A file that exists but could not be read is never replaced by what little was written since.
    if (!m_loadError.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file was not loaded (%1); not overwritten").arg(m_loadError);
        return false;
    }
    if (!write(m_fileName, ToBytes(), error))
        return false;
    m_modified = false;
    return true;
}

// ---- reading ---------------------------------------------------------------------------------------

const TMemIniFile::Line *TMemIniFile::findEntry(const QString &section, const QString &key) const
{
    // Callers get a pointer into the document, valid only until the next change to it.
    const auto s = m_sectionIndex.constFind(fold(section.trimmed()));
    if (s == m_sectionIndex.cend())
        return nullptr;
    const Section &sec = m_sections[*s];
    const int k = sec.find(key.trimmed());
    return k < 0 ? nullptr : &sec.lines[k];
}

QString TMemIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findEntry(section, key);
    return l ? l->value : def;
}

int32_t TMemIniFile::ReadInteger(const QString &section, const QString &key, int32_t def) const
{
    const Line *l = findEntry(section, key);
    return l ? qx::StrToIntDef(l->value, def) : def;
}

int64_t TMemIniFile::ReadInt64(const QString &section, const QString &key, int64_t def) const
{
    const Line *l = findEntry(section, key);
    return l ? qx::StrToInt64Def(l->value, def) : def;
}

bool TMemIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Text that is no integer, such as "yes", gives the default and not false.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const Line *l = findEntry(section, key);
    long double v = 0;
    if (!l || !qx::TryStrToFloat(l->value, v))
        return def;
    return double(v);
}

bool TMemIniFile::SectionExists(const QString &section) const
{
    return m_sectionIndex.contains(fold(section.trimmed()));
}

bool TMemIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    QStringList out;
    const auto s = m_sectionIndex.constFind(fold(section.trimmed()));
    if (s == m_sectionIndex.cend())
        return out;
    const Section &sec = m_sections[*s];
    // find returns the first copy of a key, so a later duplicate has a different index and is left
    // out.
    for (int i = 0; i < sec.lines.size(); ++i)
        if (sec.lines[i].entry && sec.find(sec.lines[i].key) == i)
            out << sec.lines[i].key;
    return out;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList out;
    // The same test for sections: only the copy that the index points to is listed.
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].header && m_sectionIndex.value(fold(m_sections[i].name), -1) == i)
            out << m_sections[i].name;
    return out;
}

QStringList TMemIniFile::ReadSectionValues(const QString &section) const
{
    QStringList out;
    // Built from the trimmed key and value, so "a = 1" in the file is returned as "a=1".
    for (const QString &key : ReadSection(section))
        out << key + u'=' + ReadString(section, key, QString());
    return out;
}

// ---- writing ---------------------------------------------------------------------------------------

QString TMemIniFile::clean(const QString &s)
{
    QString out = s;
    // Each character is replaced on its own, so a CR LF pair becomes two blanks.
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out;
}

// Finds the section or appends it. The reference points into m_sections and holds only until
// sections are added or removed.
TMemIniFile::Section &TMemIniFile::sectionForWrite(const QString &section)
{
    QString name = clean(section).trimmed();
    // A "]" would end the name early when the file is read again. It is replaced before the
    // lookup, so "a]b" finds the "a b" that an earlier write created.
    name.replace(u']', u' ');
    const QString folded = fold(name);
    const auto s = m_sectionIndex.constFind(folded);
    if (s != m_sectionIndex.cend())
        return m_sections[*s];
    // Keep a blank line between the previous section and the new one.
    Section &last = m_sections.back();
    // False only when nothing precedes the new section, so a new document does not begin with a
    // blank line.
    const bool hasText = last.header || !last.lines.isEmpty();
    if (hasText && (last.lines.isEmpty() || !last.lines.back().raw.trimmed().isEmpty()))
        last.lines.push_back(Line{});
    m_modified = true;
    Section fresh;
    fresh.name = name;
    fresh.header = true;
    // Appending may move the list's storage, so `last` must not be used from here on.
    m_sections.push_back(std::move(fresh));
    m_sectionIndex.insert(folded, int(m_sections.size() - 1));
    return m_sections.back();
}

void TMemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    writeEntry(sectionForWrite(section), key, value);
}

void TMemIniFile::WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    // The reference stays valid through the loop, because writeEntry changes lines but adds no
    // section.
    Section &sec = sectionForWrite(section);
    for (const auto &[key, value] : values)
        writeEntry(sec, key, value);
}

void TMemIniFile::writeEntry(Section &sec, const QString &key, const QString &value)
{
    QString k = clean(key).trimmed();
    // A key must read back as the same key: "=" would split it early, and a leading "[" or ";"
    // would turn the line into a header or a comment. "[;a=b" ends up as "a b".
    k.replace(u'=', u' ');
    while (k.startsWith(u'[') || k.startsWith(u';'))
        k = k.mid(1).trimmed();
    const QString v = clean(value).trimmed();
    if (const int found = sec.find(k); found >= 0) {
        Line &l = sec.lines[found];
        // An equal value leaves the raw line and the changed flag alone, so the spacing in the
        // file survives and no needless save follows.
        if (l.value == v)
            return;
        m_modified = true;
        l.value = v;
        // Uses the key as the file spells it, not as the caller does; blanks around "=" are lost
        // here.
        l.raw = l.key + u'=' + v;
        return;
    }
    // After the last key of the section; in a section without keys, before its trailing blank lines.
    // Only lines that are no keys follow that place, so no key's index moves.
    int at = int(sec.lines.size());
    // With the lines "k=1", ";c" and an empty one, this stops at 1 and the new key goes right
    // after "k=1". With only ";c" and an empty line it reaches 0, and the search below also gives
    // 1, after the comment.
    while (at > 0 && !sec.lines[at - 1].entry)
        --at;
    if (at == 0) {
        at = int(sec.lines.size());
        while (at > 0 && sec.lines[at - 1].raw.trimmed().isEmpty())
            --at;
    }
    m_modified = true;
    Line line;
    line.entry = true;
    line.key = k;
    line.value = v;
    line.raw = k + u'=' + v;
    sec.lines.insert(at, std::move(line));
    sec.added(at);
}

void TMemIniFile::WriteInteger(const QString &section, const QString &key, int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void TMemIniFile::WriteInt64(const QString &section, const QString &key, int64_t value)
{
    WriteString(section, key, QString::number(value));
}

void TMemIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMemIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, qx::FloatToStr(value));
}

void TMemIniFile::DeleteKey(const QString &section, const QString &key)
{
    // Looks the section up directly instead of using sectionForWrite, so deleting from an unknown
    // section does not create it.
    const auto s = m_sectionIndex.constFind(fold(section.trimmed()));
    if (s == m_sectionIndex.cend())
        return;
    Section &sec = m_sections[*s];
    const int k = sec.find(key.trimmed());
    if (k < 0)
        return;
    // Removes the first copy only; a later duplicate of the key then becomes the one that counts.
    // Entries behind it move up by one, hence the full reindex.
    sec.lines.remove(k);
    sec.reindex();
    m_modified = true;
}

void TMemIniFile::EraseSection(const QString &section) { EraseSections({section}); }

void TMemIniFile::EraseSections(const QStringList &sections)
{
    QSet<QString> erased;
    // Only names that exist are collected, so a call with nothing to erase leaves the document
    // unmarked.
    for (const QString &section : sections)
        if (const QString f = fold(section.trimmed()); m_sectionIndex.contains(f))
            erased.insert(f);
    if (erased.isEmpty())
        return;
    int headers = 0;
    for (const Section &s : m_sections)
        headers += s.header ? 1 : 0;
    // Each name is in one section unless a file repeats it: then every copy is looked at by name.
    QList<bool> gone(m_sections.size(), false);
    // The index has one entry per distinct name, so equal counts prove that no name repeats and
    // each position can be taken straight from it.
    if (headers == m_sectionIndex.size()) {
        for (const QString &f : erased)
            gone[m_sectionIndex.value(f)] = true;
    } else {
        for (int i = 1; i < m_sections.size(); ++i)
            gone[i] = m_sections[i].header && erased.contains(fold(m_sections[i].name));
    }
    // The first section holds the lines before any header and is never erased.
    gone[0] = false;
    // Maps each old position to its new one, or to -1 if erased. With four sections and number 1
    // gone it becomes 0, -1, 1, 2 and `kept` ends at 3.
    QList<int> moved(m_sections.size(), -1);
    int kept = 0;
    for (int i = 0; i < m_sections.size(); ++i) {
        if (gone[i])
            continue;
        // `kept` never runs ahead of `i`, so a move only overwrites an erased section or one
        // already moved. The test avoids moving a section onto itself.
        if (kept != i)
            m_sections[kept] = std::move(m_sections[i]);
        moved[i] = kept++;
    }
    m_sections.resize(kept);
    // Every copy of an erased name went, so its entry goes too; the others get their new position
    // without folding names again.
    for (auto it = m_sectionIndex.begin(); it != m_sectionIndex.end();) {
        if (moved[*it] < 0) {
            it = m_sectionIndex.erase(it);
        } else {
            *it = moved[*it];
            ++it;
        }
    }
    m_modified = true;
}

void TMemIniFile::Clear()
{
    // The file name stays, and parsing empty text also sets the line-break style back to LF. With
    // the load error cleared below, the next UpdateFile may replace a file that could not be read.
    parse(QString());
    m_modified = true;
    m_loadError.clear();
}
