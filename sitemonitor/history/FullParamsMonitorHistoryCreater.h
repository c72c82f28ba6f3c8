#pragma once
// Fills the site history window's tree: a group row per number column and under it one entry row per
// history element of that column, newest first, alternately striped. Rows are handed to the sink in the
// GUI thread.
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <QSet>
#include <QString>
#include <cstdint>

class TURLListElement;
class TColumnListElements;

namespace qx {

struct HistoryTreeRow {
    int kind = 1; // 1 group, -1 entry
    QString columnId;
    QString date;
    int64_t value = 0;
    int64_t recNo = 0;
    bool entry = false;
    QString title;
    bool stripe = false;
};

class HistoryRowSink {
public:
    virtual ~HistoryRowSink() = default;
    // An entry row goes under the group row of its title, which is always added before it.
    virtual void AddRow(const HistoryTreeRow &row) = 0;
};

} // namespace qx

class TFullParamsMonitorHistoryCreater : public TThreadObject {
    Q_OBJECT
public:
    TFullParamsMonitorHistoryCreater(qx::ScanProgress *progress, qx::HistoryRowSink *sink, TURLListElement *site,
                                     TColumnListElements *columns, QObject *ownerForm = nullptr);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    // GUI thread.
    void DoAddInHistoryList(const qx::HistoryTreeRow &entry);

    qx::ScanProgress *m_progress;
    qx::HistoryRowSink *m_sink;
    TURLListElement *m_site;
    TColumnListElements *m_columns;
    QSet<QString> m_groups;
    bool m_stripe = false;
};
