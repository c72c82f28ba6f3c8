#pragma once
// One download run of the program's update: check, list the differing files, fetch each into
// projects/update/donwload/, check its size and SHA-256 against the signed index, write the download
// index (tofile, size, filedate, sha256) and, when every listed file arrived and verified, allow the
// updater to start. Everything a window shows goes through TUpdateSink in the GUI thread, and only
// while the window (held weakly) still exists. A new run needs a new loader.
#include "UpdateIndex.h"

#include "foundation/threads/ThreadObject.h"

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <stop_token>

class THttpClass;
class TUpdateCheckerClass;
class TUpdateFilesList;
class TUpdateFileItem;

namespace qx {

// What the run shows; GUI thread only.
class TUpdateSink {
public:
    virtual ~TUpdateSink() = default;
    virtual void PrepereToDownLoad() = 0;
    // level 0: normal, 1: error.
    virtual void AddToStatus(const QString &text, int level) = 0;
    // The overall bar (by file).
    virtual void ShowProgressFull(int maximum, int position) = 0;
    // The current file: its bar (0..100), "Загружено: ..." and "name -  [x из y]".
    virtual void ShowProgressFileAndTraf(int percent, const QString &loaded, const QString &current) = 0;
    // The end: `errorText` empty for a clean run; `runUpdater` when every listed file arrived and verified.
    virtual void CompliteDownLoad(const QString &errorText, bool runUpdater) = 0;
};

// Starts the updater beside the executable, no arguments, the data root as working folder; it is not
// awaited. False with the reason when it could not start.
[[nodiscard]] bool StartUpdater(const QString &exeDir, const QString &root, QString *error);
QString UpdaterProgramName();
// Where the updater is: beside the program, or among an installed program's private programs.
QString UpdaterProgramPath(const QString &exeDir);

} // namespace qx

class TUpdateLoader : public TThreadObject {
    Q_OBJECT
public:
    // `window` is the QObject behind `sink`; when it goes, the run shows nothing more.
    TUpdateLoader(QObject *window, qx::TUpdateSink *sink, qx::TUpdateConfig config = qx::TUpdateConfig::Current());
    ~TUpdateLoader() override;

    void ProcessDownLoad() { ProcessAction(); }
    // Ends the run now: the current request and every one after it.
    void Stop(bool normal) override;
    // The cancel command: "stopped" error text, no updater.
    void DoStoped();

    // For the speed timer (any thread).
    double Speed() const { return m_speed.load(); }
    // After the run: whether it allowed the updater to start.
    bool RunAllowed() const { return m_allowed.load(); }

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void AddTextToStatus(const QString &text, int level = 0);
    void runSteps(); // the steps of the run
    [[nodiscard]] bool downloadOne(THttpClass &client, const TUpdateFileItem &item, QString *error);
    void onProgress(int64_t bytesSoFar);

    QPointer<QObject> m_window;
    qx::TUpdateSink *m_sink;
    qx::TUpdateConfig m_config;
    std::mutex m_partsLock; // the error text, set from the GUI thread too
    // One stop for the whole run: every client, checker and list it makes takes its token, so a stop
    // at any moment (also between two requests) ends all that is under way and all that would follow.
    std::stop_source m_stop;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_noRun{false};
    std::atomic<bool> m_allowed{false};
    std::atomic<double> m_speed{0};
    QString FErrorText;
    QElapsedTimer m_watch;
    QElapsedTimer m_lastReport;
    int64_t m_total = 0;        // bytes of the files finished
    int64_t m_expected = 0;     // size of the current file
    QString m_currentName;
};
