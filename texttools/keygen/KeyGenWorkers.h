#pragma once
// The keyword generator's two workers. TContSourceLoader fetches a page's text for the source editor;
// TKeyWordsGenerator runs the installed keyword script over the source text on a script host of its
// own. Both are owned through qx::WorkerPtr; their window steps run in the GUI thread through their
// views; Stop may come at any moment from the GUI thread.
#include "foundation/threads/ThreadObject.h"
#include "script/host/ScriptRunRecords.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <stop_token>
#include <mutex>

class THttpClass;
class TContSourceLoader;
class TKeyWordsGenerator;

namespace qx {
class TScriptExecClass;

// The window's side of a page load; every call comes in the GUI thread.
class KeyGenLoaderView {
public:
    virtual ~KeyGenLoaderView() = default;
    // The load begins (buttons, label, history); the address to fetch.
    virtual QString LoaderStarts(TContSourceLoader *loader) = 0;
    // Bytes received so far and the per cent of the page's announced length (-1 when unknown).
    virtual void LoaderProgress(int64_t bytes, int percent) = 0;
    // The page's text (not empty).
    virtual void LoaderText(const QString &text) = 0;
    // The load ended; `error` (empty: none) is to be shown.
    virtual void LoaderFinished(const QString &error) = 0;
};

// The window's side of a generation; every call comes in the GUI thread.
class KeyGenGeneratorView {
public:
    virtual ~KeyGenGeneratorView() = default;
    // The run begins: its inputs, copied from the controls.
    virtual KeyGenSettings GeneratorStarts(TKeyWordsGenerator *generator) = 0;
    virtual void GeneratorStatus(const QString &status) = 0;
    // The script's result (not empty).
    virtual void GeneratorResult(const QString &result) = 0;
    // The run ended; `errors` (none, or the messages to show in turn).
    virtual void GeneratorFinished(const QStringList &errors) = 0;
};

// The per cent a progress bar shows for `bytes` of an answer announced as `expected` bytes; -1 when the
// length is unknown; never above 100.
int LoadPercent(int64_t bytes, int64_t expected);

} // namespace qx

class TContSourceLoader : public TThreadObject {
    Q_OBJECT
public:
    TContSourceLoader(qx::KeyGenLoaderView *view, const QStringList &mimeTypes);
    ~TContSourceLoader() override;
    void Stop(bool normal) override;
    // The stop-load button.
    void DoStop(QObject *sender = nullptr);
    QString Address() const;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void onBytes(int64_t loaded);

    qx::KeyGenLoaderView *m_view;
    std::unique_ptr<THttpClass> m_http;
    // Stops the page's request even when the stop comes before the request has begun.
    std::stop_source m_stop;
    mutable std::mutex m_lock;
    QString m_address;
    std::atomic<bool> m_progressPending{false};
};

class TKeyWordsGenerator : public TThreadObject, public qx::TScriptRunCaller {
    Q_OBJECT
public:
    // `usesPaths`: the settings' unit folders; `programFolder`: the data root.
    TKeyWordsGenerator(qx::KeyGenGeneratorView *view, const QStringList &usesPaths, const QString &programFolder);
    ~TKeyWordsGenerator() override;
    void Stop(bool normal) override;
    // The "Отмена" button.
    void DoStop(QObject *sender = nullptr);

    qx::ScriptCallerKind Kind() const override { return qx::ScriptCallerKind::KeywordGenerator; }
    qx::KeyGenSettings GeneratorSettings() const override;
    QString Result() const;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    qx::KeyGenGeneratorView *m_view;
    std::unique_ptr<qx::TScriptExecClass> m_host;
    mutable std::mutex m_lock;
    qx::KeyGenSettings m_settings;
    QString m_result;
    QStringList m_errors;
};
