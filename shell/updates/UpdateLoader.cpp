/*
 * Drives one download run from the first check to the verdict on whether the updater may start.
 * The steps in runSteps share one stop token and give up as soon as Running() turns false; files
 * are fetched one after another through a single client, and the index for the updater is written
 * after the last of them. Two fields carry the outcome: FErrorText, guarded by m_partsLock, and
 * m_noRun, which blocks the updater even when there is no error. FinishedAction combines them into
 * m_allowed and tells the sink. Status and progress are posted as copies, so the posted calls
 * never touch the loader itself.
 */
#include "UpdateLoader.h"

#include "UpdateChecker.h"
#include "UpdateStrings.h"
#include "UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ini/IniFile.h"
#include "web/http/HttpClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qx {

QString UpdaterProgramName() { return QStringLiteral("Fennup"); }

// Beside the program in a build tree; an installed program keeps it with its private programs, since users
// never start it themselves (/usr/bin/quorvex -> /usr/lib/quorvex/Fennup).
QString UpdaterProgramPath(const QString &exeDir)
{
    const QDir dir(exeDir);
    const QString beside = dir.absoluteFilePath(UpdaterProgramName());
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString installed = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../lib/quorvex/")
                                                                   + UpdaterProgramName()));
    // When neither place holds an executable, the path beside the program comes back although
    // nothing is there; StartUpdater therefore tests it again and reports that path.
    return QFileInfo(installed).isExecutable() ? installed : beside;
}

bool StartUpdater(const QString &exeDir, const QString &root, QString *error)
{
    const QString program = UpdaterProgramPath(exeDir);
    if (!QFileInfo(program).isExecutable()) {
        // A missing updater is reported by its path alone; a failed start, below, by the text of
        // QProcess.
        if (error)
            *error = program;
        return false;
    }
    QProcess process;
    process.setProgram(program);
    // The root reaches the updater only as its working folder, so a start from elsewhere would
    // make it work on the wrong tree.
    process.setWorkingDirectory(root);
    if (!process.startDetached()) {
        if (error)
            *error = process.errorString();
        return false;
    }
    return true;
}

} // namespace qx

TUpdateLoader::TUpdateLoader(QObject *window, qx::TUpdateSink *sink, qx::TUpdateConfig config)
    : TThreadObject(window), m_window(window), m_sink(sink), m_config(std::move(config))
{
}

TUpdateLoader::~TUpdateLoader()
{
    // The running work uses the members of this object, so it must be told to stop and waited for
    // before they are destroyed.
    Stop(true);
    WaitFor();
}

void TUpdateLoader::Stop(bool normal)
{
    // The flags are set before the token and the base class are told, so work that ends because of
    // the stop already finds them. Neither m_stopped nor a requested stop_source is ever reset.
    m_stopped = true;
    m_noRun = true;
    m_stop.request_stop();
    TThreadObject::Stop(normal);
}

void TUpdateLoader::DoStoped()
{
    {
        std::lock_guard<std::mutex> lock(m_partsLock);
        // Set before the stop is requested, because setError keeps a text that is already there.
        // The lock is released before Stop is called.
        FErrorText = qx::str::upd_stopped;
    }
    Stop(false);
}

void TUpdateLoader::AddTextToStatus(const QString &text, int level)
{
    // The sink is a plain pointer and cannot tell that its object is gone. The QPointer beside it
    // turns null when the window is destroyed, so it is tested when the posted call runs, not
    // here.
    QPointer<QObject> window = m_window;
    qx::TUpdateSink *sink = m_sink;
    DoPost([window, sink, text, level] {
        if (window && sink)
            sink->AddToStatus(text, level);
    });
}

void TUpdateLoader::PrepereToAction()
{
    if (m_window && m_sink)
        m_sink->PrepereToDownLoad();
}

void TUpdateLoader::FinishedAction()
{
    // The text is copied out so that the sink is called without the lock: a sink that calls
    // DoStoped from CompliteDownLoad would otherwise block on the same mutex.
    QString error;
    {
        std::lock_guard<std::mutex> lock(m_partsLock);
        error = FErrorText;
    }
    if (error.isEmpty() && !ResultText().isEmpty())
        error = ResultText();
    // Both conditions are needed: when no update is required the error is empty but m_noRun is
    // true, so the run ends clean and no updater starts.
    m_allowed = error.isEmpty() && !m_noRun.load();
    if (m_window && m_sink)
        m_sink->CompliteDownLoad(error, m_allowed.load());
}

void TUpdateLoader::DoActionDataList()
{
    {
        std::lock_guard<std::mutex> lock(m_partsLock);
        // A cancel that came before the work began has left its text, and then m_noRun stays true.
        // A plain Stop leaves no text, but the check of m_stopped at the end sets the flag again.
        if (FErrorText.isEmpty())
            m_noRun = false;
    }
    m_total = 0;
    try {
        runSteps();
    } catch (const std::exception &e) {
        std::lock_guard<std::mutex> lock(m_partsLock);
        FErrorText = QString::fromUtf8(e.what());
        m_noRun = true;
    }
    // runSteps returns without a text when it finds the run stopped, so the text is supplied here,
    // unless one is already set.
    if (m_stopped.load()) {
        m_noRun = true;
        std::lock_guard<std::mutex> lock(m_partsLock);
        if (FErrorText.isEmpty())
            FErrorText = qx::str::upd_stopped;
    }
}

void TUpdateLoader::runSteps()
{
    // The first error is kept and later ones are dropped, while m_noRun is set each time.
    auto setError = [this](const QString &text) {
        std::lock_guard<std::mutex> lock(m_partsLock);
        if (FErrorText.isEmpty())
            FErrorText = text;
        m_noRun = true;
    };

    AddTextToStatus(qx::str::upd_checking);
    TUpdateCheckerClass checker(m_config, m_stop.get_token());
    const bool found = checker.CheckUpdates();
    // Asked before the checker's error is looked at, so a request cut off by a stop is not
    // reported as a failed check. The same order is kept after the list below.
    if (!Running())
        return;
    if (!checker.Error.isEmpty())
        return setError(checker.Error);
    if (!found) {
        AddTextToStatus(qx::str::upd_not_needed);
        m_noRun = true;
        return;
    }

    AddTextToStatus(qx::str::upd_listing);
    TUpdateFilesList list(m_config, m_stop.get_token());
    list.GetDownLoadedFilesList();
    if (!Running())
        return;
    if (!list.Error.isEmpty())
        return setError(list.Error);
    if (list.GetCount() == 0) {
        AddTextToStatus(qx::str::upd_no_files);
        m_noRun = true;
        return;
    }
    const QString folder = qx::DownloadFolder(m_config.root);
    if (!QFileInfo(folder).isDir())
        return setError(qx::str::upd_no_folder);

    const QString indexPath = qx::DownloadIndexPath(m_config.root);
    // The index of an earlier run goes before the first download, so a run that ends early does
    // not leave it beside new files.
    QFile::remove(indexPath);
    TMemIniFile index;
    // The updater keeps this serial once every file is in place, and refuses an older one after it.
    index.WriteString(qx::IndexSerialSection(), QStringLiteral("serial"), QString::number(list.Serial));
    THttpClass client;
    qx::PrepareUpdateClient(client);
    client.SetStopToken(m_stop.get_token());
    client.OnStatus = [this](THttpClass *sender, const QString &, int64_t) {
        onProgress(sender->HttpSend.Fetcher().progress().bytes.load());
    };
    bool allVerified = true;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TUpdateFileItem &item = *list.GetItem(i);
        // Positions count from 0, so five files give 0 to 4 of 4 and the bar is full when the last
        // file begins, not when it ends.
        const int maximum = list.GetCount() - 1;
        QPointer<QObject> window = m_window;
        qx::TUpdateSink *sink = m_sink;
        DoPost([window, sink, maximum, i] {
            if (window && sink)
                sink->ShowProgressFull(maximum, i);
        });
        if (!Running())
            break;
        if (item.Name.trimmed().isEmpty())
            continue;
        AddTextToStatus(qx::Format(qx::str::upd_loading_file, {qx::FormatArg::fromStr(item.Name)}));
        // onProgress reads the size, the name and both timers, so they must belong to this file
        // before the download starts; otherwise its speed would be measured from the previous
        // file's start.
        m_expected = int64_t(item.Size);
        m_currentName = item.Name;
        m_watch.start();
        m_lastReport.start();
        QString why;
        if (!downloadOne(client, item, &why)) {
            if (!Running())
                break;
            // One failed file does not end the run: the rest are still fetched, but the updater
            // will not be allowed.
            allVerified = false;
            AddTextToStatus(why, 1);
            continue;
        }
        // Added only after success. With 3000 bytes finished and 500 of the current file here, the
        // window shows 3500; bytes of a failed file drop out again.
        m_total += int64_t(item.Size);
        index.WriteString(item.Name, QStringLiteral("tofile"), item.Path);
        index.WriteFloat(item.Name, QStringLiteral("size"), item.Size);
        index.WriteString(item.Name, QStringLiteral("filedate"), qx::WriteUpdateFileDate(item.FileDate));
        index.WriteString(item.Name, QStringLiteral("sha256"), item.Sha256);
    }
    if (!Running())
        return;
    QString why;
    // Saved even if some files failed, with entries for the verified ones alone: four good files
    // of five give four sections beside the serial. The error set afterwards keeps the updater
    // from starting.
    if (!qx::SaveFileAtomic(indexPath, index.ToBytes(), &why))
        return setError(qx::Format(qx::str::upd_index_not_saved, {qx::FormatArg::fromStr(why)}));
    if (!allVerified)
        setError(qx::str::upd_not_all);
}

bool TUpdateLoader::downloadOne(THttpClass &client, const TUpdateFileItem &item, QString *error)
{
    QByteArray bytes;
    QString why;
    const int64_t expected = int64_t(item.Size);
    if (!qx::FetchUpdateBytes(client, qx::UpdateFileUrl(m_config.server, item.Name), expected, bytes, &why)) {
        *error = qx::Format(qx::str::upd_file_failed, {qx::FormatArg::fromStr(item.Name), qx::FormatArg::fromStr(why)});
        return false;
    }
    // After a stop no reason is filled in; the caller asks Running() before it uses the text.
    if (!Running())
        return false;
    onProgress(bytes.size());
    const QString staged = qx::DownloadFolder(m_config.root) + item.Name;
    // An older staged copy is removed before the check, and the new bytes are still only in
    // memory, so a file that fails leaves neither behind.
    QFile::remove(staged);
    // Authenticity: exactly the bytes the signed index names.
    if (bytes.size() != expected || qx::Sha256Hex(bytes) != item.Sha256) {
        *error = qx::Format(qx::str::upd_not_verified, {qx::FormatArg::fromStr(item.Name)});
        return false;
    }
    if (!qx::SaveFileAtomic(staged, bytes, &why)) {
        *error = qx::Format(qx::str::upd_not_saved, {qx::FormatArg::fromStr(item.Name), qx::FormatArg::fromStr(why)});
        return false;
    }
    AddTextToStatus(qx::Format(qx::str::upd_file_loaded, {qx::FormatArg::fromStr(item.Name)}));
    return true;
}

void TUpdateLoader::onProgress(int64_t bytesSoFar)
{
    const double seconds = double(m_watch.nsecsElapsed()) / 1e9;
    // Updated on every call, also on those that send no picture, since Speed() is read
    // independently of them.
    m_speed = qx::UpdateSpeedKb(bytesSoFar, seconds);
    // The window needs no more than a few pictures a second; the last one of a file always goes.
    if (bytesSoFar < m_expected && m_lastReport.isValid() && m_lastReport.elapsed() < 100)
        return;
    // Restarted only when a picture goes out. With calls 60 ms apart the first is dropped and the
    // second, at 120 ms, passes; restarting on each call would hold back all but the last.
    m_lastReport.restart();
    const int percent = qx::UpdatePercent(bytesSoFar, m_expected);
    const QString loaded = qx::Format(qx::str::upd_loaded, {qx::FormatArg::fromStr(qx::BytesToText(m_total + bytesSoFar))});
    const QString current = qx::Format(qx::str::upd_current_file,
                                       {qx::FormatArg::fromStr(m_currentName), qx::FormatArg::fromStr(qx::BytesToText(bytesSoFar)),
                                        qx::FormatArg::fromStr(qx::BytesToText(m_expected))});
    QPointer<QObject> window = m_window;
    qx::TUpdateSink *sink = m_sink;
    DoPost([window, sink, percent, loaded, current] {
        if (window && sink)
            sink->ShowProgressFileAndTraf(percent, loaded, current);
    });
}
