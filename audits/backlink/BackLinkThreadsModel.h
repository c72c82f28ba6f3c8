#pragma once
// The worker rows of a back-link check run as a table: "Поток" (the row number), "Страница" (the page
// being checked, or "-") and "Действие" (the worker's status text, "Ожидание..." when it has none).
// Rows follow the runner; a view repaints on the runner's row changes.
#include <QAbstractTableModel>

class TThreadsListAction;

class TBackLinkThreadsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TBackLinkThreadsModel(TThreadsListAction *runner, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the runner's rows again.
    void Refresh();

private:
    TThreadsListAction *m_runner;
};
