#pragma once
// The synonym base editor without widgets: the word rows of one base (word, synonym count) as an item
// model with the editor's sorts, the current word whose synonyms are being edited, and the editor's
// commands over the base (add a word, save the synonyms, delete words). The window is a thin view.
#include "SynBase.h"

#include <QAbstractItemModel>
#include <QHash>
#include <functional>
#include <optional>

namespace qx {

struct SynWordRow {
    QString id;          // fwid, decimal
    QString word;        // decoded
    QString synonymText; // decoded value-list text, or empty
    QString count;       // fsyncount as text
    std::optional<QStringList> synonyms; // parsed on first use
};

class SynBaseEditorModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { WordColumn = 0, CountColumn = 1 };
    // true for a row without synonyms (the view paints its count red, others blue).
    static constexpr int ZeroCountRole = Qt::UserRole + 1;

    explicit SynBaseEditorModel(QObject *parent = nullptr);
    ~SynBaseEditorModel() override;

    // The base the commands write to (not owned); none: every command is off.
    void SetConnection(SqliteDatabase *db) { m_db = db; }
    SqliteDatabase *Connection() const { return m_db; }

    // Rows as a loader reads them: a row with an id and a word (count "0" when empty).
    void AppendStoredRow(const synbase::Row &row);
    // Several such rows at once; the positions of the rows appended.
    QList<int> AppendStoredRows(const QVector<synbase::Row> &rows);
    // Reads every row of the base; `running` false stops (the rows read stay). The rows read.
    int LoadAll(const std::function<bool()> &running = {}, const std::function<void(int)> &progress = {});
    int RowCount() const { return int(m_rows.size()); }
    const SynWordRow &Row(int row) const { return m_rows[row]; }
    int RowOfId(const QString &id) const;

    // Adds one word after the base's word rules; the new row, or -1 (rejected, present or failed).
    // `error` gets SQLite's message when a statement failed.
    int AddNewWordInBase(const QString &text, QString *error = nullptr);
    // Makes `row` the current word and gives its synonyms, one per line.
    QStringList OpenSynonyms(int row);
    int CurrentRow() const { return RowOfId(m_currentId); }
    QString CurrentWord() const;
    // Saves the editor's lines as the current word's synonyms (the word rules per line; the word itself
    // dropped; equal lines kept); the lines as now stored. A failing update clears the current word and
    // raises.
    QStringList SaveSynonyms(const QStringList &lines);
    // The editor's lines with the words of `rows` appended that no line holds (case ignored); `added`
    // gets how many.
    QStringList AppendAsSynonyms(const QStringList &lines, const QList<int> &rows, int *added) const;
    // Deletes the rows' words from the base and the list (the current word too when among them).
    void DeleteRows(QList<int> rows);
    void DeleteAll();

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : RowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Words without regard to case; counts as 64-bit integers, the larger first when ascending.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    SqliteDatabase *m_db = nullptr;
    QVector<SynWordRow> m_rows;
    QString m_currentId;
};

// The editor's command states.
struct SynBaseEditorInputs {
    bool connection = false;
    int rows = 0;
    int selected = 0;
    bool focused = false;      // a focused row
    bool current = false;      // a current word is set
    bool editorModified = false;
};
// Enabled state of every command by name ("AddWord", "OpenSynonyms", "DeleteSelected", "Export",
// "DeleteAll", "SelectAll", "ImportWbList", "ImportTxt", "SynonymPanel", "AppendSelected",
// "SaveSynonyms", "UndoAdditions").
QHash<QString, bool> SynBaseEditorStates(const SynBaseEditorInputs &in);
// "Всего записей: %d".
QString SynBaseEditorCountText(int rows);

} // namespace qx
