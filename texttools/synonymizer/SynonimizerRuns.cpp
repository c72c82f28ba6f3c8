#include "SynonimizerRuns.h"

#include "SynonimizerStrings.h"
#include "shell/services/ShellServices.h"

#include <QMetaMethod>

#include <cmath>
#include <utility>

namespace {

qx::TLoadStatusSink *statusSink()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? shell->LoadStatus() : nullptr;
}

} // namespace

// Loader --------------------------------------------------------------------------------------------------

TSynonimizerLoader::TSynonimizerLoader(qx::SynRunModel *model, TSynonimizer *engine)
    : TThreadObject(model), m_model(model), m_engine(engine)
{
}

void TSynonimizerLoader::PrepereToAction()
{
    if (qx::TLoadStatusSink *sink = statusSink())
        sink->Begin(qx::str::preperetoloadudatalist, 100, [this] { StopClicked(nullptr); });
}

void TSynonimizerLoader::DoActionDataList()
{
    m_engine->OnStatus = [this](const QString &text, int32_t step) { DoShStatus(text, step); };
    try {
        m_engine->InitializeProject();
    } catch (...) {
        m_engine->OnStatus = nullptr;
        throw;
    }
    m_engine->OnStatus = nullptr;
}

void TSynonimizerLoader::DoShStatus(const QString &text, int32_t step)
{
    ShowStatus(text, int32_t(std::lround(step * 100.0 / 4.0)));
}

void TSynonimizerLoader::ShowStatus(const QString &text, int32_t percent)
{
    FStatusText = text;
    m_percent = percent;
    DoSynchronize([this] { DoURLStatus(); });
}

void TSynonimizerLoader::DoURLStatus()
{
    if (qx::TLoadStatusSink *sink = statusSink())
        sink->Progress(FStatusText, m_percent);
}

void TSynonimizerLoader::FinishedAction()
{
    if (qx::TLoadStatusSink *sink = statusSink())
        sink->End(QStringLiteral("..."));
    m_model->loaderFinished(ResultText());
}

void TSynonimizerLoader::Stop(bool normal)
{
    m_engine->AbortInitialize();
    TThreadObject::Stop(normal);
}

// Scanner -------------------------------------------------------------------------------------------------

TSynonimizerScaner::TSynonimizerScaner(qx::SynRunModel *model, TSynonimizer *engine, const QString &text,
                                       const qx::TSettingsSnapshot &settings)
    : TThreadObject(model), m_model(model), m_engine(engine), m_text(text), m_settings(settings)
{
}

void TSynonimizerScaner::PrepereToAction()
{
    m_hgl1 = m_settings.Bool(QStringLiteral("Synonimizer"), QStringLiteral("hgl1"));
    m_hgl2 = m_settings.Bool(QStringLiteral("Synonimizer"), QStringLiteral("hgl2"));
    m_engine->DoFOnStartEndAnalizEvent(true);
}

void TSynonimizerScaner::DoActionDataList()
{
    // The window reads the run's word and position from the engine on its timer: no status per word here.
    // A stop that came before the engine's run began is taken as it begins (Stop marks the worker first).
    m_engine->OnScanStarted = [this] {
        if (!Running())
            m_engine->AbortSinonimizeText();
    };
    m_engine->OnAddHigl = [this](const QString &word, const QString &synonym) { DoAddUdensHigl(word, synonym); };
    m_sincePost.start();
    // Whatever way the run ends: callbacks off, the last highlights handed over (before the end step).
    struct Unhook {
        TSynonimizerScaner *scanner;
        ~Unhook()
        {
            scanner->m_engine->OnScanStarted = nullptr;
            scanner->m_engine->OnAddHigl = nullptr;
            scanner->postHighlights();
        }
    } unhook{this};
    m_engine->SetAllOptions(m_settings);
    if (!Running())
        return;
    m_text = m_engine->SinonimizeText(m_text);
}

void TSynonimizerScaner::DoAddUdensHigl(const QString &word, const QString &synonym)
{
    // Handed over in batches of plain characters: a GUI-thread wake-up per replacement would cost more
    // than the run, and a batch shares no buffer with the run's own texts.
    // A batch is one emptied before, sized at once: grown a piece at a time and freed on the GUI thread,
    // batches cost the run more than their hand-over.
    constexpr qsizetype kBatch = 256;
    if (m_pending.Count() == 0) {
        m_pending = m_model->takeBatch();
        m_pending.Reserve(kBatch, kBatch * 32);
    }
    m_pending.Append(word, synonym);
    if (m_pending.Count() >= kBatch || m_sincePost.elapsed() >= 100)
        postHighlights();
}

void TSynonimizerScaner::postHighlights()
{
    m_sincePost.start();
    if (m_pending.Count() == 0)
        return;
    qx::SynRunModel *model = m_model;
    const bool source = m_hgl1, result = m_hgl2;
    DoPost([model, pairs = std::exchange(m_pending, {}), source, result]() mutable {
        model->addHighlights(pairs, source, result);
        model->giveBackBatch(std::move(pairs));
    });
}

void TSynonimizerScaner::FinishedAction()
{
    m_model->scannerFinished(m_text, ResultText());
}

void TSynonimizerScaner::Stop(bool)
{
    // The worker first: a run that begins after this sees it (OnScanStarted), one begun before is aborted.
    TThreadObject::Stop(false);
    m_engine->AbortSinonimizeText();
}

// Model ---------------------------------------------------------------------------------------------------

namespace qx {

SynRunModel::SynRunModel(const TSettingsSnapshot &settings, QObject *parent)
    : QObject(parent), m_engine(std::make_unique<TSynonimizer>(&m_replaced, &settings))
{
    m_engine->OnStartEndAnaliz = [this](bool start) { emit RunBeginEnd(start); };
}

SynRunModel::~SynRunModel()
{
    Shutdown();
}

bool SynRunModel::StartInitialize()
{
    if (m_closing || m_initializing.load() || m_busy.load())
        return false;
    m_loader.reset();
    m_initializing.store(true);
    m_loader = MakeWorker<TSynonimizerLoader>(this, m_engine.get());
    m_loader->ProcessAction();
    return true;
}

bool SynRunModel::StartRun(const QString &text, const TSettingsSnapshot &settings)
{
    if (m_closing || m_initializing.load() || m_busy.load() || m_engine->InitState() != 2)
        return false;
    m_scanner.reset();
    if (settings.Bool(QStringLiteral("Synonimizer"), QStringLiteral("clearcashwordscheck")))
        m_replaced.clear();
    m_engine->ClearScanStatus();
    m_busy.store(true);
    m_scanner = MakeWorker<TSynonimizerScaner>(this, m_engine.get(), text, settings);
    m_scanner->ProcessAction();
    return true;
}

void SynRunModel::StopRun(QObject *sender)
{
    // Only a run past its start step has a stop control to press.
    if (m_busy.load() && m_scanner && m_scanner->JobStarted() && !m_scanner->Terminated())
        m_scanner->StopClicked(sender);
}

void SynRunModel::Shutdown()
{
    m_closing = true;
    m_engine->AbortSinonimizeText();
    m_engine->AbortInitialize();
    m_scanner.reset();
    m_loader.reset();
    // A worker stopped before its job began skipped its end step.
    m_busy.store(false);
    m_initializing.store(false);
}

void SynRunModel::ClearReplaced()
{
    if (!m_busy.load())
        m_replaced.clear();
}

QString SynRunModel::StatusText() const
{
    const QString status = m_engine->ScanStatus();
    return status.isEmpty() ? str::preperetostartsynonimize.Text() : status;
}

void SynRunModel::addHighlights(const synonymizer::HighlightBatch &pairs, bool source, bool result)
{
    const bool told = isSignalConnected(QMetaMethod::fromSignal(&SynRunModel::HighlightAdded));
    for (qsizetype i = 0; i < pairs.Count(); ++i) {
        const QStringView word = pairs.Word(i), synonym = pairs.Synonym(i);
        if (source)
            m_sourceWords.Add(word);
        if (result)
            m_resultWords.Add(synonym);
        if (told)
            emit HighlightAdded(word.toString(), synonym.toString());
    }
}

synonymizer::HighlightBatch SynRunModel::takeBatch()
{
    std::lock_guard<std::mutex> lock(m_batchLock);
    if (m_spareBatches.empty())
        return {};
    synonymizer::HighlightBatch batch = std::move(m_spareBatches.back());
    m_spareBatches.pop_back();
    return batch;
}

void SynRunModel::giveBackBatch(synonymizer::HighlightBatch &&batch)
{
    batch.Clear();
    std::lock_guard<std::mutex> lock(m_batchLock);
    if (m_spareBatches.size() < 8)
        m_spareBatches.push_back(std::move(batch));
}

void SynRunModel::loaderFinished(const QString &message)
{
    m_initializing.store(false);
    emit InitFinished(m_closing ? QString() : message);
}

void SynRunModel::scannerFinished(const QString &text, const QString &message)
{
    emit RunFinished(text, m_closing ? QString() : message);
    m_busy.store(false);
    m_engine->DoFOnStartEndAnalizEvent(false);
}

} // namespace qx
