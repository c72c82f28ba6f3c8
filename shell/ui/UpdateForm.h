#pragma once
// The update windows: the notice the main window shows after the background check found an update,
// and the update window from which the user runs a download. The window is the run's TUpdateSink; it
// owns the run and stops and awaits it when it goes.
#include "shell/updates/UpdateLoader.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace qx {
class ClickLabel;
}

class TAutoUpdaterFormViewerForm : public QDialog {
    Q_OBJECT
public:
    // `openAddress` empty: the main window's GoToWebPage.
    TAutoUpdaterFormViewerForm(const QString &date, const QString &description, QWidget *parent = nullptr,
                               std::function<void(const QString &)> openAddress = {});

    // 1 when "&OK" was chosen.
    int Tag = 0;
    QLabel *Label3;
    QTextBrowser *DescrList;
    qx::ClickLabel *Label4;
    QPushButton *Button1;
    QPushButton *Button2;

    void DescrListAnchorClick(const QString &address);
    void Label4Click();
    // The page of the update history on the maker's site (empty when the site is not known).
    static QString HistoryAddress();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<void(const QString &)> m_open;
};

class TUpdateForm : public QDialog, public qx::TUpdateSink {
    Q_OBJECT
public:
    struct THooks {
        std::function<bool(const QString &question)> askAbort;                  // default: OK/Cancel box
        std::function<bool(const qx::TUpdateConfig &, QString *error)> runUpdater; // default: StartUpdater
    };
    explicit TUpdateForm(QWidget *parent = nullptr, qx::TUpdateConfig config = qx::TUpdateConfig::Current());
    ~TUpdateForm() override;

    THooks &Hooks() { return m_hooks; }
    TUpdateLoader *Loader() const { return m_loader.get(); }

    void Button3Click();
    void RunUpdater();

    // TUpdateSink
    void PrepereToDownLoad() override;
    void AddToStatus(const QString &text, int level) override;
    void ShowProgressFull(int maximum, int position) override;
    void ShowProgressFileAndTraf(int percent, const QString &loaded, const QString &current) override;
    void CompliteDownLoad(const QString &errorText, bool runUpdater) override;

    // The colour of a log line: red for errors, green for the run's first and last lines, else none.
    static QColor LineColor(int level, const QString &text);

    QProgressBar *allprogress;
    QProgressBar *curprogress;
    QLabel *Label4; // speed
    QLabel *Label5; // current file
    QLabel *Label3; // loaded
    QListWidget *loglist;
    QPushButton *Button1; // "&Закрыть"
    QPushButton *Button2; // "&Отмена"
    QPushButton *Button3; // "&Запустить"
    QTimer *SpeedTimer;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool FormCloseQuery();

    THooks m_hooks;
    qx::TUpdateConfig m_config;
    qx::WorkerPtr<TUpdateLoader> m_loader;
};
