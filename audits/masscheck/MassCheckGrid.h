#pragma once
// The mass-check grid's model and the rules the window follows: one row per URL (the model owns the
// rows), one column per column definition; adding URLs from a list, the order of two rows by a column,
// the column that takes the spare width, the hidden-columns balloon and the commands' enabled states.
#include "MassCheckRows.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class TMassCheckParamsColumn;

namespace qx {

// A URL line as the list keeps it: lower-case, trimmed, the host decoded from its IDN form; empty for a
// blank line and for a line that is no web address ("not a url").
QString MassCheckUrlOfLine(const QString &line);

// What a row is sorted by in one column: the number of a number column that holds a value, else the
// text shown ("-" for none).
struct MassCheckSortKey {
    std::optional<int64_t> number;
    QString text;
};
MassCheckSortKey MassCheckKeyOf(const TMassCheckParamsRow &row, const TMassCheckParamsColumn &column);
// Below 0: `a` first in the ascending direction. Two numbers list the larger first; anything else
// compares the texts case-insensitively by `collator`'s rules.
int uListCompareNodes(const MassCheckSortKey &a, const MassCheckSortKey &b, const QCollator &collator);
// A collator of the user's locale that ignores case.
QCollator MassCheckCollator();

// The column that takes the spare width: with `urlFirst`, the visible page-URL column of the lowest
// position; else, or without one, the visible column of the highest position; -1 when none is visible.
struct MassCheckColumnPlace {
    int position = 0;
    bool visible = true;
    bool pageUrl = false;
};
int SetAutoIndexColumn(const QList<MassCheckColumnPlace> &columns, bool urlFirst);

// The balloon's HTML for the hidden columns' names; empty when none is hidden.
QString MassCheckHiddenColumnsHtml(const QStringList &hiddenNames);

// The commands' enabled states from the load state, the row count, the selected rows and whether a
// row has the focus.
struct MassCheckCommandInput {
    int loadState = 0;
    int rows = 0;
    int selected = 0;
    bool focused = false;
};
struct MassCheckCommandStates {
    bool addUrls = false;     // also from a file
    bool saveSelected = false;
    bool deleteSelected = false;
    bool clearList = false;
    bool runAll = false;
    bool runSelected = false;
    bool runChosen = false;
    bool oneRow = false;      // copy URL, copy a value, open URL, manual look
    bool selectAll = false;
    bool invert = false;
    bool resetStatus = false;
    bool columns = false;     // the column menus
};
MassCheckCommandStates MassCheckCommands(const MassCheckCommandInput &in);

class MassCheckGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { ImageRole = Qt::UserRole + 1, ErrorRole };
    // Image indexes of the row icons.
    static constexpr int kPageImage = 2;
    static constexpr int kBusyImage = 3;

    explicit MassCheckGridModel(QObject *parent = nullptr);
    ~MassCheckGridModel() override;

    void SetColumns(const QList<TMassCheckParamsColumn *> &columns);
    TMassCheckParamsColumn *Column(int index) const { return m_columns.value(index); }
    const QList<TMassCheckParamsColumn *> &Columns() const { return m_columns; }
    void AppendColumn(TMassCheckParamsColumn *column);
    void RemoveColumn(int index);

    // Adds each line's URL at the end unless the list has it; the number added.
    int AddNewUrlToList(const QStringList &lines);
    TMassCheckParamsRow *Row(int row) const;
    QList<TMassCheckParamsRow *> Rows() const;
    int RowOf(const TMassCheckParamsRow *row) const;
    // Deletes the rows of these numbers.
    void DeleteRows(const QList<int> &rows);
    void ClearRows();
    // Sorts by `column` (-1: leaves the order); persistent indexes follow their rows.
    void SortBy(int column, Qt::SortOrder order);
    // The sort column's cells are painted $00F3F3F3, all others white; -1: none.
    void SetSortColumn(int column);
    int SortColumn() const { return m_sortColumn; }
    static QColor SortColumnColor();
    // Every cell changed (a run wrote values).
    void Refresh();

    // The row pictures: 0..3 built in (2 the page, 3 busy), favicons appended.
    void SetImages(const QList<QIcon> &images) { m_images = images; }
    // A favicon (image bytes or a QImage/QIcon) appended; its index, or -1 when it is no picture.
    int AddIcon(const QVariant &icon);
    const QList<QIcon> &Images() const { return m_images; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::unique_ptr<TMassCheckParamsRow>> m_rows;
    QSet<QString> m_urls;
    QList<TMassCheckParamsColumn *> m_columns;
    QList<QIcon> m_images;
    int m_sortColumn = -1;
};

} // namespace qx
