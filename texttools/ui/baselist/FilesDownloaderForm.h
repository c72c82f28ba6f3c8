#pragma once
// The download window "Загрузка файлов": one row per file the checker queued (name, size, status,
// description; optional files with a check box), the speed, the "Информация" balloon, "&Начать
// загрузку" and "&Прервать". While a run is active the window can be neither minimised nor closed.
#include <QDialog>
#include <QTimer>

class QLabel;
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
    bool Success() const { return FSuccess; }
    bool MayClose() const { return FMayClose; }

    QTreeView *List = nullptr;
    QLabel *Label1 = nullptr; // speed
    QLabel *Label2 = nullptr; // "Информация"
    QPushButton *Button1 = nullptr; // "&Прервать"
    QPushButton *Button2 = nullptr; // "&Начать загрузку"
    QTimer Timer1;
    qx::BalloonHint *Balloon = nullptr;

    void reject() override;
    // Shows the information balloon at the list's top right corner.
    void ShowInformation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void started();
    void finished(const QString &result);
    void repaintList();

    TFileToLoaderDictsDWChecker *m_checker;
    class DownloadFilesModel *m_model = nullptr;
    bool FMayClose = true;
    bool FSuccess = false;
};

namespace qx {
// Registers the dictionary check as the shell's synonymizer gate, with the question as a message box
// and this window as the download window (hooks already set stay).
void RegisterDictDownloadGate();
} // namespace qx
