/*
 * Holds a synonym base in memory as a flat table of words and synonym counts for an editor, and
 * carries the edits back to the database. Rows keep their text decoded, and a row's synonyms are
 * parsed when it is first opened. Opening a row makes its word the current one, which saving then
 * works on; it is remembered by id, so sorting does not lose it. Edits are written to the database
 * first and to memory after, so a failed write leaves the stored text of the rows as it was.
 */
#include "SynBaseEditorModel.h"

#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/text/ValListText.h"

#include "SynonimizerStrings.h"
#include <algorithm>
#include <memory>

namespace qx {

namespace {

QStringList parseSynonyms(const QString &text)
{
    QStringList out;
    TValList *list = nullptr;
    if (!text.isEmpty())
        (void)LoadListFromString(text, list, true);
    // Ownership is taken after the load because the load is what sets the pointer. It stays null
    // for empty text, which gives no synonyms.
    std::unique_ptr<TValList> owner(list);
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        out << list->GetVal(i)->AsString();
    return out;
}

} // namespace

SynBaseEditorModel::SynBaseEditorModel(QObject *parent) : QAbstractItemModel(parent) {}

SynBaseEditorModel::~SynBaseEditorModel() = default;

void SynBaseEditorModel::AppendStoredRow(const synbase::Row &row)
{
    const QString word = EncodeFromSQL(row.fword);
    if (word.isEmpty())
        return;
    beginInsertRows({}, RowCount(), RowCount());
    // The last field stays unset, marking the synonyms as not parsed yet; OpenSynonyms fills it
    // from the text.
    m_rows.push_back({QString::number(row.fwid), word, EncodeFromSQL(row.fdata), QString::number(row.fsyncount), {}});
    endInsertRows();
}

// Announces the whole batch as one insertion, so the rows with an empty word are filtered out
// first to know the final number. With 10 rows present and 3 added, the views are told 10 to 12
// and those positions are returned.
QList<int> SynBaseEditorModel::AppendStoredRows(const QVector<synbase::Row> &rows)
{
    QVector<SynWordRow> add;
    add.reserve(rows.size());
    for (const synbase::Row &row : rows) {
        const QString word = EncodeFromSQL(row.fword);
        if (!word.isEmpty())
            add.push_back({QString::number(row.fwid), word, EncodeFromSQL(row.fdata), QString::number(row.fsyncount), {}});
    }
    QList<int> positions;
    // With nothing to add, the announced range would end before it starts.
    if (add.isEmpty())
        return positions;
    const int first = RowCount();
    beginInsertRows({}, first, first + int(add.size()) - 1);
    m_rows += add;
    endInsertRows();
    for (int i = first; i < RowCount(); ++i)
        positions << i;
    return positions;
}

// Appends to the rows already present. The base is read in full before the first check of
// `running`; a stop then keeps the rows appended so far. The result counts the rows gone through,
// including those skipped for an empty word.
int SynBaseEditorModel::LoadAll(const std::function<bool()> &running, const std::function<void(int)> &progress)
{
    if (!m_db)
        throw std::runtime_error("No init DataBase");
    const QVector<synbase::Row> rows = synbase::ReadAll(*m_db);
    int read = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (running && !running())
            break;
        // The percentage is taken before the row is added, so it stays below 100: with 200 rows,
        // index 50 reports 25 and the last one 99.
        if (progress)
            progress(int(i * 100 / rows.size()));
        AppendStoredRow(rows[i]);
        ++read;
    }
    return read;
}

int SynBaseEditorModel::RowOfId(const QString &id) const
{
    // An empty id means that no word is current and must not match a row.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

// Returns the new row, or -1 without a database, for a rejected word, for a word already in the
// base and on failure. `error` is set just in the last case, so a caller can tell a failure from a
// refusal.
int SynBaseEditorModel::AddNewWordInBase(const QString &text, QString *error)
{
    if (!m_db)
        return -1;
    const QString word = synbase::NormaliseWord(text);
    if (word.isEmpty())
        return -1;
    try {
        const QString encoded = EncodeToSQL(word);
        // The base is asked rather than the rows, since a load that was stopped leaves words that
        // are not in memory.
        if (synbase::Find(*m_db, encoded))
            return -1;
        m_db->BeginTransaction();
        qint64 id = 0;
        try {
            id = synbase::Insert(*m_db, encoded, 0, QString());
            m_db->Commit();
        } catch (...) {
            // The transaction must be closed before the error goes on to the outer handler, which
            // turns it into text.
            m_db->Rollback();
            throw;
        }
        // The row is shown after the commit, so the views never hold a word that was not stored.
        beginInsertRows({}, RowCount(), RowCount());
        m_rows.push_back({QString::number(id), word, QString(), QStringLiteral("0"), QStringList()});
        endInsertRows();
        return RowCount() - 1;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return -1;
    }
}

// A row out of range leaves the current word unchanged. The parsed list is kept in the row, so
// opening it again costs no second parse.
QStringList SynBaseEditorModel::OpenSynonyms(int row)
{
    if (row < 0 || row >= RowCount())
        return {};
    SynWordRow &r = m_rows[row];
    m_currentId = r.id;
    if (!r.synonyms)
        r.synonyms = parseSynonyms(r.synonymText);
    return *r.synonyms;
}

QString SynBaseEditorModel::CurrentWord() const
{
    const int row = CurrentRow();
    return row < 0 ? QString() : m_rows[row].word;
}

// Lines that are rejected or equal to the word itself are dropped: for "дом", the lines "Жилище",
// "дом" and "a+b" leave "жилище" and a count of 1. The kept list is returned so that the caller
// can show what was stored; with no current word or no database the lines come back untouched.
QStringList SynBaseEditorModel::SaveSynonyms(const QStringList &lines)
{
    const int row = CurrentRow();
    if (row < 0 || !m_db)
        return lines;
    SynWordRow &r = m_rows[row];
    QStringList kept;
    for (const QString &line : lines) {
        const QString syn = synbase::NormaliseWord(line);
        if (!syn.isEmpty() && syn != r.word)
            kept << syn;
    }
    const QString text = synbase::SynonymsToText(kept);
    try {
        synbase::UpdateSynonyms(*m_db, r.id.toLongLong(), kept.size(), EncodeToSQL(text));
    } catch (...) {
        // After a failed write the parsed list is dropped and no word is current. The next opening
        // parses the row's text again, which still holds the earlier synonyms.
        r.synonyms.reset();
        m_currentId.clear();
        throw;
    }
    r.synonyms = kept;
    // The row keeps the decoded text, while the base received the encoded one.
    r.synonymText = text;
    r.count = QString::number(kept.size());
    emit dataChanged(index(row, CountColumn), index(row, CountColumn));
    return kept;
}

// Just builds the extended list and stores nothing; SaveSynonyms does that.
QStringList SynBaseEditorModel::AppendAsSynonyms(const QStringList &lines, const QList<int> &rows, int *added) const
{
    QStringList out = lines;
    int count = 0;
    for (int row : rows) {
        if (row < 0 || row >= RowCount() || m_rows[row].id.isEmpty() || m_rows[row].word.isEmpty())
            continue;
        const QString &word = m_rows[row].word;
        // The check runs over the growing result, not the original lines, so a word picked twice
        // is added once.
        const bool present = std::any_of(out.begin(), out.end(),
                                          [&](const QString &l) { return l.compare(word, Qt::CaseInsensitive) == 0; });
        if (!present) {
            out << word;
            ++count;
        }
    }
    if (added)
        *added = count;
    return out;
}

void SynBaseEditorModel::DeleteRows(QList<int> rows)
{
    if (!m_db)
        return;
    // The highest row goes first so that the remaining numbers stay valid: removing 5 leaves row 2
    // in place. Repeats must go too, because a second removal at the same number would hit the row
    // that moved up.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The deletions share one transaction, and the rows leave memory after its commit. On failure
    // the base is rolled back and the table stays as it was.
    m_db->BeginTransaction();
    try {
        for (int row : rows)
            if (row >= 0 && row < RowCount())
                synbase::Delete(*m_db, m_rows[row].id.toLongLong());
        m_db->Commit();
    } catch (...) {
        m_db->Rollback();
        throw;
    }
    for (int row : rows) {
        if (row < 0 || row >= RowCount())
            continue;
        // The current word is cleared with its row, so a later save finds no row to write to.
        if (m_rows[row].id == m_currentId)
            m_currentId.clear();
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

void SynBaseEditorModel::DeleteAll()
{
    if (!m_db)
        return;
    synbase::DeleteAll(*m_db);
    beginResetModel();
    m_rows.clear();
    m_currentId.clear();
    endResetModel();
}

QModelIndex SynBaseEditorModel::index(int row, int column, const QModelIndex &parent) const
{
    // A valid parent gives no index because rows have no children.
    if (parent.isValid() || row < 0 || row >= RowCount() || column < 0 || column > 1)
        return {};
    return createIndex(row, column);
}

QVariant SynBaseEditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const SynWordRow &r = m_rows[index.row()];
    if (role == Qt::DisplayRole)
        return index.column() == WordColumn ? r.word : r.count;
    if (role == ZeroCountRole)
        return r.count == u"0";
    return {};
}

QVariant SynBaseEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == WordColumn ? qx::str::baseeditorwordcolumn.Text() : qx::str::baseeditorcountcolumn.Text();
}

// Views hold persistent indexes by row number, which the reordering makes stale. Their row ids are
// noted before the sort and looked up after it to find the new positions. The sort is stable, so
// rows with equal counts keep their previous order.
void SynBaseEditorModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<QString> ids;
    for (const QModelIndex &i : before)
        ids << m_rows[i.row()].id;
    const bool ascending = order == Qt::AscendingOrder;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const SynWordRow &a, const SynWordRow &b) {
        int c = 0;
        if (column == CountColumn) {
            // Counts are kept as text and compared as numbers; as text, "10" would come before
            // "9".
            const qint64 x = a.count.toLongLong(), y = b.count.toLongLong();
            // The larger count first when ascending.
            c = x == y ? 0 : (x > y ? -1 : 1);
        } else {
            c = a.word.compare(b.word, Qt::CaseInsensitive);
        }
        return ascending ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(RowOfId(ids[i]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Without a connection every state is false, and the synonym panel and its commands also need a
// current word. Appending takes 1 to 1999 selected rows, whereas opening needs exactly one, with
// the focus.
QHash<QString, bool> SynBaseEditorStates(const SynBaseEditorInputs &in)
{
    const bool c = in.connection;
    const bool panel = c && in.current;
    return {
        {QStringLiteral("AddWord"), c},
        {QStringLiteral("OpenSynonyms"), c && in.selected == 1 && in.focused},
        {QStringLiteral("DeleteSelected"), c && in.selected > 0},
        {QStringLiteral("Export"), c && in.selected > 0},
        {QStringLiteral("DeleteAll"), c && in.rows > 0},
        {QStringLiteral("SelectAll"), c && in.rows > 0},
        {QStringLiteral("ImportWbList"), c},
        {QStringLiteral("ImportTxt"), c},
        {QStringLiteral("SynonymPanel"), panel},
        {QStringLiteral("AppendSelected"), panel && in.selected >= 1 && in.selected < 2000},
        {QStringLiteral("SaveSynonyms"), panel && in.editorModified},
        {QStringLiteral("UndoAdditions"), panel && in.editorModified},
    };
}

QString SynBaseEditorCountText(int rows)
{
    return qx::str::baseeditorrecords.Text().replace(QStringLiteral("%d"), QString::number(rows));
}

} // namespace qx
