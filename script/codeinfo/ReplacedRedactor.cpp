/*
 * Keeps an ordered list of trigger words and templates in memory and moves it to and from a
 * typed-value stream. LoadList replaces the whole list, the editing methods change memory alone,
 * and SaveList has to be called for their changes to reach the file. LoadList and SaveList must
 * keep the same field order, since items are read back purely by sequence. Lookups hand out raw
 * pointers to items the list owns, so a pointer must not be used after its item is deleted or the
 * list is cleared or reloaded.
 */
#include "ReplacedRedactor.h"

#include "foundation/formats/TypedValues.h"

#include <QDir>
#include <QFileInfo>

namespace qx {

QString ReplacedListFolder(const QString &root)
{
    const QString redactor = root + QStringLiteral("projects/redactor/");
    const QStringList dirs = QDir(redactor).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Listing the directory finds a folder spelled "ReplacedList" even where the file system tells
    // case apart.
    for (const QString &d : dirs)
        if (d.compare(QLatin1String("replacedlist"), Qt::CaseInsensitive) == 0) return redactor + d + QLatin1Char('/');
    return redactor + QStringLiteral("replacedlist/");
}

TReplacedRedactorClass::TReplacedRedactorClass(QString folder) : m_folder(std::move(folder))
{
    // FileName simply appends to the folder, so the slash must be there. An empty folder stays
    // empty, which keeps the file name relative instead of pointing at the root.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) m_folder += QLatin1Char('/');
}

QString TReplacedRedactorClass::FileName() const { return m_folder + QStringLiteral("Data.bin"); }

void TReplacedRedactorClass::LoadList()
{
    m_items.clear();
    if (!QFileInfo::exists(FileName())) return;
    try {
        TObjectsStream s(FileName(), fmShareDenyWrite);
        if (!s.ReadHeaderDataInfo()) return;
        const int32_t count = s.Remaining() >= 4 ? s.GetCurrentDataInt() : 0;
        // Once set, cut makes every later read return at once without touching the stream, so the
        // five fields can be read in a row and tested a single time.
        bool cut = false;
        // A value the file holds whole; a cut value or a length past the end ends reading.
        auto text = [&]() -> QString {
            if (cut || s.Remaining() < 4) return cut = true, QString();
            const int64_t at = s.Position();
            // The length is only peeked at, then the position goes back because
            // GetCurrentDataString reads it again. With 20 bytes remaining, a length of 16 passes
            // and 17 ends the reading.
            const int32_t length = s.GetCurrentDataInt();
            s.SetPosition(at);
            if (length < 0 || length > s.Remaining() - 4) return cut = true, QString();
            return s.GetCurrentDataString();
        };
        auto flag = [&]() -> bool {
            if (cut || s.Remaining() < 4) return cut = true, false;
            return s.GetCurrentDataBool();
        };
        for (int32_t i = 0; i < count && !cut; ++i) {
            auto item = std::make_shared<TReplaceDataItem>();
            item->Name = text();
            item->Word = text();
            item->Text = text();
            item->Enabled = flag();
            item->AddEmptyLine = flag();
            if (cut) break;
            // Skipped only after all five fields are read, so the stream already stands at the
            // next item.
            if (item->Name.trimmed().isEmpty() || item->Word.trimmed().isEmpty()) continue;
            m_items.append(item);
        }
    } catch (const std::exception &) {
        // what was read stays
    }
}

bool TReplacedRedactorClass::SaveList() const
{
    try {
        QDir().mkpath(m_folder);
        TObjectsStream s(FileName(), fmCreate);
        s.WriteHeaderDataInfo();
        s.WriteDataInt(int32_t(m_items.size()));
        for (const auto &item : m_items) {
            s.WriteDataString(item->Name);
            s.WriteDataString(item->Word);
            s.WriteDataString(item->Text);
            s.WriteDataBool(item->Enabled);
            s.WriteDataBool(item->AddEmptyLine);
        }
        return s.Commit();
    } catch (const std::exception &) {
        return false;
    }
}

void TReplacedRedactorClass::AddItem(const QString &name, const QString &word, const QString &text)
{
    // Only the trigger word has to be unique, ignoring case; names may repeat, and DeleteItem and
    // SetEnabled then act on the first match.
    if (name.trimmed().isEmpty() || word.trimmed().isEmpty() || FindItem(word)) return;
    auto item = std::make_shared<TReplaceDataItem>();
    item->Name = name;
    item->Word = word.toLower();
    // Trailing blanks and control characters go, so "begin" followed by CR LF is stored as
    // "begin"; leading indentation stays.
    QString t = text;
    while (!t.isEmpty() && t.back() <= QLatin1Char(' ')) t.chop(1);
    item->Text = t;
    m_items.append(item);
}

void TReplacedRedactorClass::DeleteItem(const QString &name)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_items.removeAt(i);
            return;
        }
    }
}

bool TReplacedRedactorClass::ModifyItem(const QString &name, const QString &word, const QString &text, const QString &newWord,
                                        const QString &newName, bool enabled, bool addEmptyLine)
{
    for (const auto &item : m_items) {
        // Name and exact word together pick the item, which tells apart items sharing a name.
        if (item->Name.compare(name, Qt::CaseInsensitive) != 0 || item->Word != word) continue;
        if (!newName.trimmed().isEmpty()) item->Name = newName;
        if (!newWord.trimmed().isEmpty()) item->Word = newWord;
        item->Text = text;
        item->Enabled = enabled;
        item->AddEmptyLine = addEmptyLine;
        return true;
    }
    return false;
}

void TReplacedRedactorClass::SetEnabled(const QString &name, bool enabled)
{
    for (const auto &item : m_items) {
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0) {
            item->Enabled = enabled;
            return;
        }
    }
}

TReplaceDataItem *TReplacedRedactorClass::FindItem(const QString &word)
{
    for (const auto &item : m_items)
        if (item->Word.compare(word, Qt::CaseInsensitive) == 0) return item.get();
    return nullptr;
}

TReplaceDataItem *TReplacedRedactorClass::GetItemByStringDataName(const QString &text, int mode, const QString &word)
{
    if (text.trimmed().isEmpty()) return nullptr;
    for (const auto &item : m_items) {
        // A given word makes mode irrelevant; without one, any mode other than 0 searches the
        // trigger words.
        if (!word.isEmpty()) {
            if (item->Name.compare(text, Qt::CaseInsensitive) == 0 && item->Word == word) return item.get();
        } else if ((mode == 0 ? item->Name : item->Word).compare(text, Qt::CaseInsensitive) == 0) {
            return item.get();
        }
    }
    return nullptr;
}

TReplaceDataItem *TReplacedRedactorClass::GetItem(int index)
{
    return index >= 0 && index < m_items.size() ? m_items[index].get() : nullptr;
}

// Copies the values into the existing object, so pointers obtained earlier from GetItem or
// FindItem stay valid and see the new contents.
void TReplacedRedactorClass::SetItem(int index, const TReplaceDataItem *item)
{
    if (!item || index < 0 || index >= m_items.size()) return;
    *m_items[index] = *item;
}

} // namespace qx
