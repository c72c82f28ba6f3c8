#pragma once
// The synonymizer window's long work, off the GUI thread: the loader initialises the project and
// reports on the main window's load status strip; the scanner runs one rewrite of a text. Both are
// one-job workers owned by SynRunModel, the headless side of the window: it holds the engine, the
// replaced-words list, the two highlight word lists and the progress of a run, and tells the window
// through signals.
//
// Threads: the model lives on the GUI thread. A run's progress (percent, position, status text) is
// recorded by the engine on the worker and read (the text built) when the window's timer asks; highlights
// come back in batches as posted steps, in order, all run before the run's end step. The replaced-words list belongs to the worker while a run is
// active: the window reads it only when Busy() is false.
#include "Synonimizer.h"
#include "SynonimizerWindowModel.h"
#include "foundation/core/ValList.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringView>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qx {
class SynRunModel;
}

namespace qx::synonymizer {

// Replacements' word pairs (the word, its synonym) as one run of characters and their ends: a run hands
// them to the GUI thread in one piece that shares no buffer with the run's own texts.
class HighlightBatch {
public:
    void Append(const QString &word, const QString &synonym)
    {
        m_text += word;
        m_ends.push_back(m_text.size());
        m_text += synonym;
        m_ends.push_back(m_text.size());
    }
    // Room for `pairs` pairs of `chars` characters together: a batch filled to its size then allocates once.
    void Reserve(qsizetype pairs, qsizetype chars)
    {
        m_text.reserve(chars);
        m_ends.reserve(size_t(2 * pairs));
    }
    // Empties the batch, keeping its memory.
    void Clear()
    {
        m_text.truncate(0);
        m_ends.clear();
    }
    qsizetype Count() const { return qsizetype(m_ends.size() / 2); }
    QStringView Word(qsizetype i) const { return piece(2 * i); }
    QStringView Synonym(qsizetype i) const { return piece(2 * i + 1); }

private:
    QStringView piece(qsizetype k) const
    {
        const qsizetype from = k > 0 ? m_ends[size_t(k - 1)] : 0;
        return QStringView(m_text).mid(from, m_ends[size_t(k)] - from);
    }

    QString m_text;
    std::vector<qsizetype> m_ends;
};

} // namespace qx::synonymizer

class TSynonimizerLoader : public TThreadObject {
    Q_OBJECT
public:
    TSynonimizerLoader(qx::SynRunModel *model, TSynonimizer *engine);
    void Stop(bool normal) override;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void DoShStatus(const QString &text, int32_t step);
    void ShowStatus(const QString &text, int32_t percent);
    void DoURLStatus();

    qx::SynRunModel *m_model;
    TSynonimizer *m_engine;
    int32_t m_percent = 0;
};

class TSynonimizerScaner : public TThreadObject {
    Q_OBJECT
public:
    TSynonimizerScaner(qx::SynRunModel *model, TSynonimizer *engine, const QString &text,
                       const qx::TSettingsSnapshot &settings);
    // Aborts the run; the result text becomes the forced-stop text whatever `normal` says.
    void Stop(bool normal) override;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void DoAddUdensHigl(const QString &word, const QString &synonym);
    void postHighlights();

    qx::SynRunModel *m_model;
    TSynonimizer *m_engine;
    QString m_text;
    qx::synonymizer::HighlightBatch m_pending; // worker thread only
    QElapsedTimer m_sincePost;
    qx::TSettingsSnapshot m_settings;
    bool m_hgl1 = true;
    bool m_hgl2 = true;
};

namespace qx {

class SynRunModel : public QObject {
    Q_OBJECT
public:
    // `settings`: the options the engine is built with (use-morphology, keep-in-memory).
    explicit SynRunModel(const TSettingsSnapshot &settings, QObject *parent = nullptr);
    // Stops and awaits any worker first.
    ~SynRunModel() override;

    TSynonimizer &Engine() { return *m_engine; }
    const TSynonimizer &Engine() const { return *m_engine; }
    synonymizer::ReplacedWordList &Replaced() { return m_replaced; }
    SynHighlightWords &SourceWords() { return m_sourceWords; }
    SynHighlightWords &ResultWords() { return m_resultWords; }

    // Starts a new initialisation (none while a worker runs); false when refused.
    bool StartInitialize();
    bool Initializing() const { return m_initializing.load(); }
    // Starts a run over `text`; clears the replaced-words list first under clearcashwordscheck. False
    // when refused (not ready, busy, closing).
    bool StartRun(const QString &text, const TSettingsSnapshot &settings);
    bool Busy() const { return m_busy.load(); }
    // The stop control of a run: the control disabled, the run aborted (the forced-stop message follows).
    void StopRun(QObject *sender);
    // For the window's close: aborts whatever runs without a message and waits for it (serving the
    // workers' GUI-thread steps). Refuses every later start.
    void Shutdown();
    bool Closing() const { return m_closing; }

    // Clears the replaced-words list (never during a run).
    void ClearReplaced();

    // A run's progress, recorded by the engine, read by the window's timer.
    int Percent() const { return m_engine->ScanPercent(); }
    int64_t Position() const { return m_engine->ScanPosition(); }
    QString StatusText() const;

    // Tests and tools: the engine's morphology and random choice (before the first initialisation).
    void SetMorphologyFactory(SynMorphologyFactory factory) { m_engine->SetMorphologyFactory(std::move(factory)); }
    void SetRandomSeed(uint64_t seed) { m_engine->SetRandomSeed(seed); }

signals:
    // The loader's end; `message`: a text to show (a stop), empty when nothing is to be shown.
    void InitFinished(const QString &message);
    // The start and end of a run (the engine's start/end event).
    void RunBeginEnd(bool start);
    // The run's result text (the input when the run raised) and its message (empty: none), before the end event.
    void RunFinished(const QString &text, const QString &message);
    // A replacement's words were added to the highlight lists.
    void HighlightAdded(const QString &word, const QString &synonym);

private:
    friend class ::TSynonimizerLoader;
    friend class ::TSynonimizerScaner;
    void addHighlights(const synonymizer::HighlightBatch &pairs, bool source, bool result);
    // Emptied batches, handed back by the GUI thread for the run's next ones (any thread): their memory
    // goes to and fro instead of being allocated on the run's thread and freed on this one.
    synonymizer::HighlightBatch takeBatch();
    void giveBackBatch(synonymizer::HighlightBatch &&batch);
    void loaderFinished(const QString &message);
    void scannerFinished(const QString &text, const QString &message);

    synonymizer::ReplacedWordList m_replaced;
    std::unique_ptr<TSynonimizer> m_engine;
    SynHighlightWords m_sourceWords, m_resultWords;
    WorkerPtr<TSynonimizerLoader> m_loader;
    WorkerPtr<TSynonimizerScaner> m_scanner;
    std::atomic<bool> m_initializing{false};
    std::atomic<bool> m_busy{false};
    bool m_closing = false;
    std::mutex m_batchLock;
    std::vector<synonymizer::HighlightBatch> m_spareBatches; // under m_batchLock
};

} // namespace qx
