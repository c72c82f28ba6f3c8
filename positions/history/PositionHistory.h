#pragma once
// The history rows of one position monitor site: a row per engine column, under it a row per query and
// under that a row per check, in the order of the site's history list. The worker reads the checks in
// its thread and hands each one to a sink in the GUI thread; PositionHistoryModel is the sink the history
// window shows.
#include "foundation/threads/ThreadObject.h"
#include "shell/progress/ScanProgress.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TPositionURLListElement;
class TPositionURLListHistoryElement;
class TPositionColumnListElements;

namespace qx {

// One check as the history rows name it.
struct PositionHistoryCheck {
    QString columnId;
    QString columnName; // the engine column's name, or its id when the column is gone
    QString query;      // as the table keeps it
    int64_t recNo = 0;
    TPositionURLListHistoryElement *check = nullptr;
};

class PositionHistorySink {
public:
    virtual ~PositionHistorySink();
    virtual void AddCheck(const PositionHistoryCheck &check) = 0;
};

// A row of the history tree. Level 0: a column (image 3); level 1: a query (image 1); level 2: a check
// (image -1).
struct PositionHistoryRow {
    int image = -1;
    int level = 0;
    QString columnId;
    QString query;
    int64_t recNo = 0;
    TPositionURLListHistoryElement *check = nullptr;
    QString columnName;
    PositionHistoryRow *parent = nullptr;
    std::vector<std::unique_ptr<PositionHistoryRow>> children;
};

class PositionHistoryModel : public PositionHistorySink {
public:
    void AddCheck(const PositionHistoryCheck &check) override;
    const std::vector<std::unique_ptr<PositionHistoryRow>> &Rows() const { return m_rows; }
    // Check rows in all.
    int CheckCount() const { return m_checks; }
    void Clear();

private:
    std::vector<std::unique_ptr<PositionHistoryRow>> m_rows;
    int m_checks = 0;
};

} // namespace qx

class TPositionMonitorHistoryCreater : public TThreadObject {
    Q_OBJECT
public:
    TPositionMonitorHistoryCreater(qx::ScanProgress *progress, qx::PositionHistorySink *sink,
                                   TPositionColumnListElements *columns, TPositionURLListElement *site,
                                   QObject *ownerForm = nullptr);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    qx::ScanProgress *m_progress;
    qx::PositionHistorySink *m_sink;
    TPositionColumnListElements *m_columns;
    TPositionURLListElement *m_site;
};
