#pragma once
// The download window "Загрузка файлов": one row per file the checker queued (name, size, status,
// description; optional files with a check box), the speed, the "Информация" balloon, "&Начать
// загрузку", the build of the required files from the system's open dictionaries with its progress bar,
// and "&Прервать", which stops either run. When the user chose the build at the question before, it
// starts as the window shows. While a run is active the window can be neither minimised
// nor closed. A run that ends with a result text shows it with every failed file's whole reason.
#include "foundation/threads/ThreadObject.h"
#include "texttools/synonymizer/OpenDicts.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class TFileToLoaderDictsDWChecker;

namespace qx {
class BalloonHint;
}

class TFilesDownloaderForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilesDownloaderForm(TFileToLoaderDictsDWChecker *checker, QWidget *parent = nullptr);
    ~TFilesDownloaderForm() override;

    // "&Начать загрузку".
    void Button2Click();
    // "Со&брать из словарей системы": the required files built from `BuildSources`.
    void Button3Click();
    bool Building() const { return m_build != nullptr && !FMayClose; }
    bool Success() const { return FSuccess; }
    bool MayClose() const { return FMayClose; }

    QTreeView *List = nullptr;
    QLabel *Label1 = nullptr; // speed
    QLabel *Label2 = nullptr; // "Информация"
    QPushButton *Button1 = nullptr; // "&Прервать"
    QPushButton *Button2 = nullptr; // "&Начать загрузку"
    QPushButton *Button3 = nullptr; // "Со&брать из словарей системы"
    QProgressBar *ProgressBar1 = nullptr; // the build's progress, shown while it runs
    QTimer Timer1;
    qx::opendicts::Sources BuildSources; // Debian's files for the checker's language
    qx::BalloonHint *Balloon = nullptr;

    void reject() override;
    // Shows the information balloon at the list's top right corner.
    void ShowInformation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void started();
    void finished(const QString &result);
    void repaintList();
    void setRunning(bool running);

    TFileToLoaderDictsDWChecker *m_checker;
    class DownloadFilesModel *m_model = nullptr;
    bool FMayClose = true;
    bool FSuccess = false;
    bool m_shownOnce = false;
    qx::WorkerPtr<qx::OpenDictsWorker> m_build;
};

namespace qx {
// Registers the dictionary check as the shell's synonymizer gate, with the question as a message box
// and this window as the download window (hooks already set stay).
void RegisterDictDownloadGate();
} // namespace qx
