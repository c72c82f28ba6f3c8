#pragma once
// The check-run dialog "Проверка серверов": the result-file options, the start and abort buttons and the
// progress of a run over the proxies it was given. Closing is refused while a run goes.
#include "foundation/threads/ThreadObject.h"
#include "web/proxycheck/ProxyCheckRun.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TProxyCheckerItem;
class TProxyCheckerThread;

namespace qx {
class LinkLabel;
class ProxyCheckerController;
class RecentProxyFolders;
} // namespace qx

class TCheckProxyProcessForm : public QDialog {
    Q_OBJECT
public:
    TCheckProxyProcessForm(qx::ProxyCheckerController &controller, QVector<TProxyCheckerItem *> items,
                           QWidget *parent = nullptr);
    ~TCheckProxyProcessForm() override;

    // The dialog's options as a run takes them.
    qx::ProxyCheckRunOptions Options() const;
    void UpdateControls();
    bool Closable() const { return m_closable; }
    bool Running() const { return bool(m_worker); }
    int GetTimeOutCheck() const;
    // Chooses a folder for the result files (a folder dialog by default; tests put their own).
    std::function<QString()> ChooseFolder;

    QLabel *Label7, *HTMLabel2, *HTMLabel3, *hLebel;
    QProgressBar *pr1;
    QCheckBox *CheckBox1, *CheckBox2;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    qx::LinkLabel *Label3;
    QPushButton *Button1, *Button2;

public slots:
    void Button2Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void finished();
    void rememberFolder();

    qx::ProxyCheckerController &m_controller;
    QVector<TProxyCheckerItem *> m_items;
    std::unique_ptr<qx::RecentProxyFolders> m_recent;
    qx::WorkerPtr<TProxyCheckerThread> m_worker;
    bool m_closable = true;
};
