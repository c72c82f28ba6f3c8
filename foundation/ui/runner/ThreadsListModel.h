#pragma once
// The runner's rows as a table for uList: "Поток", "Страница", "Прогресс", "Действие".
#include <QAbstractTableModel>
#include <QStringList>

class TThreadsListAction;

class TThreadsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TThreadsListModel(TThreadsListAction *runner, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column titles are replaced by the language file.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    // The rows came or went.
    void Reset();
    // Texts and progress changed in place.
    void Refresh();

private:
    TThreadsListAction *FRunner;
    int FShownRows = 0;
    QStringList FTitles;
};
