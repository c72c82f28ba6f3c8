#pragma once
// The base editor's workers. The loader fills the editor's word list from the base; the exporter writes
// the selected words to a .wblist file or imports a .wblist or text file into the base. Each opens a
// connection of its own to the base file (a connection belongs to one thread), reports its status to
// the wait window and hands rows to the word list on the GUI thread, in batches. A stop keeps the rows
// handed over; an import commits what it inserted also after a stop or a fault.
#include "SynBaseEditorModel.h"
#include "SynBaseTransfer.h"
#include "foundation/threads/ThreadObject.h"

#include <QList>
#include <QString>
#include <functional>
#include <mutex>

namespace qx {

// What the workers need of the wait window (the shell's wait window offers these).
class SynBaseWaitView {
public:
    virtual ~SynBaseWaitView() = default;
    // Any thread.
    virtual void SetPercent(int32_t percent) = 0;
    virtual void SetStatusText(const QString &text) = 0;
    // GUI thread: the worker's steps before and after its job.
    virtual void WorkerPrepared(TThreadObject *worker) = 0;
    virtual void WorkerFinished(const QString &resultText) = 0;
};

} // namespace qx

// Base of both workers: the wait window, the word list and the base file.
class TSynonimizerBaseWorker : public TThreadObject {
public:
    // `wait` may be null (no wait window: the console driver).
    TSynonimizerBaseWorker(qx::SynBaseWaitView *wait, qx::SynBaseEditorModel *list, const QString &basePath);

    // GUI thread, after rows were appended to the word list (their positions).
    std::function<void(const QList<int> &rows)> OnRowsAdded;

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void status(const QString &text, int percent);
    // Opens the worker's own connection ("No init DataBase" without a base file).
    void openBase(qx::SqliteDatabase &db) const;
    // Queues `row` for the word list; `flush` hands the queued rows over now.
    void handOver(const qx::synbase::Row &row);
    void flush();

    qx::SynBaseWaitView *const m_wait;
    qx::SynBaseEditorModel *const m_list;
    const QString m_basePath;

private:
    QVector<qx::synbase::Row> m_pending;
};

class TSynonimizerDataBaseLoader : public TSynonimizerBaseWorker {
public:
    using TSynonimizerBaseWorker::TSynonimizerBaseWorker;

protected:
    void DoActionDataList() override;
};

class TSynonimizerDataBaseExporter : public TSynonimizerBaseWorker {
public:
    enum { ModeExportWbList = 0, ModeImportWbList = 1, ModeImportText = 2 };
    using TSynonimizerBaseWorker::TSynonimizerBaseWorker;

    int Mode = ModeExportWbList;
    QString FileName;
    QString WordSeparator = QStringLiteral("|");
    QString SynonymSeparator = QStringLiteral("|");
    // The rows to export, in list order (taken on the GUI thread before the worker starts).
    QList<int> Selection;

    bool IsImport() const { return Mode != ModeExportWbList; }
    // After the job: what an import added, and its end message ("Добавлено слов: %d" ...).
    qx::synbase::ImportResult Result() const;
    QString EndMessage() const { return qx::synbase::ImportEndMessage(Result()); }

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;

private:
    QVector<qx::synbase::Row> m_rows; // the export's rows, as stored
    mutable std::mutex m_resultLock;
    qx::synbase::ImportResult m_result;
};
