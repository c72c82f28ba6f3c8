#pragma once
// The generated files of one site as a tree of two levels: a group row per file extension (in the
// order the first file of each was found) with the files under it. Columns: name, size, modified.
#include "foundation/locale/ProgramString.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TSiteMapGenerateFileObj;

namespace qx::str {
extern TProgramString smg_ask_delete_one;
extern TProgramString smg_ask_delete_many;
extern TProgramString smg_choose_program;
} // namespace qx::str

// The data of a row, group or file.
struct TListNodeDataFile {
    QString Path;      // file rows: full path
    QString ShownName; // file rows: the name on the server
    QString Group;     // the extension
    QString DateText;
    int64_t Size = 0;
    int64_t FileTime = 0; // seconds since the epoch
    int32_t Icon = -1;
    int32_t Kind = 0; // 1 file, 0 group
};

class TSiteMapGeneratedFilesModel : public QAbstractItemModel {
public:
    explicit TSiteMapGeneratedFilesModel(QObject *parent = nullptr);
    ~TSiteMapGeneratedFilesModel() override;

    // The icon of a file row (the window supplies the desktop's icons).
    std::function<QVariant(const TListNodeDataFile &)> IconFor;

    // Replaces the rows by the site's generated files.
    void Load(const TSiteMapGenerateFileObj &generator);
    // Adds a file under its extension's group (made at the end when new); the group's row.
    int DoCollectFiles(const QString &path, const QString &shownName, int64_t fileTime, int64_t size,
                       const QString &ext);

    const TListNodeDataFile *Node(const QModelIndex &index) const;
    bool IsFile(const QModelIndex &index) const;
    int FileCount() const;
    // Removes the file rows, then the groups left without files.
    void RemoveFiles(const QModelIndexList &files);
    // The file rows of `indexes` in list order (groups before files, both top to bottom).
    QModelIndexList InListOrder(QModelIndexList indexes) const;
    // Upload lines "path<<||>>shown name" of the listed file rows whose files exist.
    QStringList UploadLines(const QModelIndexList &files) const;

    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    // Name: shown names ignoring case; size and time: larger first in ascending order. Stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Group {
        TListNodeDataFile data;
        std::vector<TListNodeDataFile> files;
    };
    Group *groupOf(const QModelIndex &index) const;
    int groupRow(const Group *group) const;

    std::vector<std::unique_ptr<Group>> m_groups;
    QStringList m_titles;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
