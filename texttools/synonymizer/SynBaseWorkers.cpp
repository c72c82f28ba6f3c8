/*
 * Moves words between the SQLite base, the editor's word list and the transfer files. Loading and
 * importing both queue rows through `handOver`; each time the queue reaches `kBatch` it is posted
 * to the GUI thread, which appends the rows and reports their positions. An export goes the other
 * way: its rows are copied from the list in the prepare step, so the job itself never touches the
 * list. Faults leave a job as `std::runtime_error`.
 */
#include "SynBaseWorkers.h"

#include "foundation/helpers/SqlText.h"

#include "SynonimizerStrings.h"

#include <QDateTime>
#include <QFileInfo>
#include <stdexcept>

namespace {
// Rows handed to the word list in one GUI-thread step.
constexpr int kBatch = 512;
} // namespace

TSynonimizerBaseWorker::TSynonimizerBaseWorker(qx::SynBaseWaitView *wait, qx::SynBaseEditorModel *list,
                                               const QString &basePath)
    : m_wait(wait), m_list(list), m_basePath(basePath)
{
}

void TSynonimizerBaseWorker::PrepereToAction()
{
    if (m_wait)
        m_wait->WorkerPrepared(this);
}

void TSynonimizerBaseWorker::FinishedAction()
{
    if (m_wait)
        m_wait->WorkerFinished(ResultText());
}

void TSynonimizerBaseWorker::status(const QString &text, int percent)
{
    FProgress.store(percent);
    if (m_wait) {
        m_wait->SetStatusText(text);
        m_wait->SetPercent(percent);
    }
}

void TSynonimizerBaseWorker::openBase(qx::SqliteDatabase &db) const
{
    if (m_basePath.isEmpty() || !QFileInfo::exists(m_basePath))
        throw std::runtime_error("No init DataBase");
    db.Open(m_basePath, qx::SqliteDatabase::OpenMode::ReadWrite);
}

void TSynonimizerBaseWorker::handOver(const qx::synbase::Row &row)
{
    m_pending << row;
    if (m_pending.size() >= kBatch)
        flush();
}

void TSynonimizerBaseWorker::flush()
{
    if (m_pending.isEmpty() || !m_list)
        return;
    // The lambda owns the batch, so the worker can go on queueing while the list takes it in. It
    // reaches the list and the callback through `this`.
    DoPost([this, rows = std::move(m_pending)] {
        const QList<int> added = m_list->AppendStoredRows(rows);
        if (OnRowsAdded && !added.isEmpty())
            OnRowsAdded(added);
    });
    // A moved-from vector has no promised content; clearing makes the next batch start empty.
    m_pending.clear();
}

void TSynonimizerDataBaseLoader::DoActionDataList()
{
    status(qx::str::synbasecheckdata, 0);
    qx::SqliteDatabase db;
    openBase(db);
    const QVector<qx::synbase::Row> rows = qx::synbase::ReadAll(db);
    db.Close();
    const QString loading = qx::str::synbaseloading;
    // The base is closed by now: the rows are in memory, and a stop is noticed between two rows.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!Running())
            break;
        if (i % kBatch == 0)
            status(loading, int(GetPosX(i, rows.size())));
        handOver(rows[i]);
    }
    // Sends the last, partly filled batch, also after a stop: of 1000 rows, 512 went out in the
    // loop and 488 go here.
    flush();
}

qx::synbase::ImportResult TSynonimizerDataBaseExporter::Result() const
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    return m_result;
}

void TSynonimizerDataBaseExporter::PrepereToAction()
{
    // The rows to write, as the list holds them now.
    if (Mode == ModeExportWbList && m_list) {
        // Positions the list no longer has are skipped, not reported.
        for (int row : Selection) {
            if (row < 0 || row >= m_list->RowCount())
                continue;
            const qx::SynWordRow &r = m_list->Row(row);
            // Text that is no number becomes 0 in `toLongLong`.
            m_rows.push_back({r.id.toLongLong(), qx::EncodeToSQL(r.word), r.count.toLongLong(),
                              qx::EncodeToSQL(r.synonymText)});
        }
    }
    TSynonimizerBaseWorker::PrepereToAction();
}

void TSynonimizerDataBaseExporter::DoActionDataList()
{
    status(qx::str::synbasecheckdata, 0);
    const QString text = IsImport() ? qx::str::synbaseimporting.Text() : qx::str::synbaseexporting.Text();
    qx::synbase::TransferHooks hooks;
    hooks.running = [this] { return Running(); };
    hooks.progress = [this, text](int percent) {
        // Repeated percentages are dropped, which spares the wait window needless updates.
        if (percent != FProgress.load())
            status(text, percent);
    };
    // The export needs only `m_rows`, so it returns before a base is opened.
    if (Mode == ModeExportWbList) {
        QString error;
        if (!qx::synbase::SaveToWbList(FileName, m_rows, QDateTime::currentDateTime(), hooks, &error))
            throw std::runtime_error(error.toStdString());
        return;
    }
    if (FileName.isEmpty())
        throw std::runtime_error("Can`t acces to filename! [?]");
    qx::SqliteDatabase db;
    openBase(db);
    hooks.added = [this](const qx::synbase::Row &row) { handOver(row); };
    qx::synbase::ImportResult result;
    if (Mode == ModeImportWbList)
        result = qx::synbase::LoadFromWbList(db, FileName, hooks);
    else
        result = qx::synbase::LoadFromText(db, FileName, WordSeparator, SynonymSeparator, hooks);
    db.Close();
    // Rows already added reach the list, and the result is stored, before the throw below; after a
    // fault `Result` still tells what was imported.
    flush();
    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        m_result = result;
    }
    if (!result.error.isEmpty())
        throw std::runtime_error(result.error.toStdString());
}
