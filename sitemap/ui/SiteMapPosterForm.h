#pragma once
// "Отправка SiteMap поисковикам": the sitemap announcer's service window (type 1). The engine list with
// each engine's state during a run, the site and sitemap file to announce, the robots.txt line, and
// the engine dialog "Добавление поисковика" that adds an engine (fetching its icon) or edits one.
#include "SiteMapWindowHooks.h"

#include "sitemap/lib/SiteMapPoster.h"

#include "shell/ui/ServiceWindow.h"

#include <QDialog>
#include <QIcon>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace qx {
class ClickLabel;
}

class TSiteMapPosterForm : public TServiceWindow, public TSiteMapPosterHost {
    Q_OBJECT
public:
    using THooks = TSiteMapWindowHooks;

    // `dataRoot` (with its trailing '/') empty: the program's data root.
    explicit TSiteMapPosterForm(QWidget *parent = nullptr, THooks hooks = {}, const QString &dataRoot = QString());
    ~TSiteMapPosterForm() override;

    int ServiceType() const override;
    THooks &Hooks() { return m_hooks; }

    // Controls, by their designed names.
    qx::ClickLabel *LinkLabel = nullptr;
    QLineEdit *LinkEdit = nullptr;
    QLineEdit *RobotsEdit = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *SiteBox = nullptr;
    QComboBox *FileBox = nullptr;
    QPushButton *StartButton = nullptr;
    QPushButton *StopButton = nullptr;
    QTreeView *uList = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *AddEngine = nullptr;
    QAction *DeleteEngines = nullptr;
    QAction *CopyLink = nullptr;
    QAction *EngineProperties = nullptr;

    void LoadEnginesData();
    void LoadSiteMapSitesList();
    void ShowRobotsLine();
    void StartClicked();
    void StopClicked();
    void AddEngineExecute();
    void DeleteEnginesExecute();
    void CopyLinkExecute();
    void PropertiesExecute();
    void UpdatePopupStates();

    // The engines as the list shows them.
    const QVector<TEngineItem> &Engines() const { return m_engines; }
    QList<int> SelectedEngines() const;
    void SelectEngine(int index);
    TSiteMapPoster *Poster() const { return m_poster.get(); }
    bool Running() const { return m_running; }
    const qx::SiteMapEngineList &EngineList() const { return m_list; }

    // The engine dialog's changes. Adding saves the icon and the section; false with the reason.
    bool AppendEngine(TEngineItem engine, const QByteArray &icon, QString *error);
    bool ReplaceEngine(int index, const TEngineItem &engine, QString *error);
    // The engine whose link (lower case) equals `link` or, with `host` not empty, whose host equals it.
    int FindEngine(const QString &link, const QString &host) const;

    // TSiteMapPosterHost
    void UpdateEnginesStatus() override;
    void EngineChanged(int index, int state, const QString &status) override;
    void CompliteProcessing(const QString &result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    void setRow(int index);
    // The site and file boxes and the start button enabled or not; the stop button off and unbound.
    void setIdle(bool idle);
    int iconIndexFor(const TEngineItem &engine);
    void LoadColumnsData();
    void SaveColumnsData();
    QString powFile() const;

    THooks m_hooks;
    QString m_root;
    qx::SiteMapEngineList m_list;
    QVector<TEngineItem> m_engines;
    QList<QIcon> m_images;
    QStandardItemModel *m_model = nullptr;
    qx::WorkerPtr<TSiteMapPoster> m_poster;
    bool m_running = false;
    bool m_closing = false;
};

// "Добавление поисковика": adds an engine (no engine given) or edits one.
class TAddEngineSiteMapForm : public QDialog {
    Q_OBJECT
public:
    TAddEngineSiteMapForm(TSiteMapPosterForm *owner, int engine = -1);
    ~TAddEngineSiteMapForm() override;

    QLineEdit *Edit1 = nullptr; // link
    QLineEdit *Edit2 = nullptr; // name
    QLineEdit *Edit3 = nullptr; // host
    QComboBox *ComboBox1 = nullptr; // method
    QLineEdit *Edit4 = nullptr; // success text
    QGroupBox *GroupBox1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // OK
    QPushButton *Button2 = nullptr; // Cancel

    void UpdateOk();
    void HostExit();
    void OkClicked();
    bool Adding() const { return static_cast<bool>(m_adder); }
    TSiteMapEngineAdder *Adder() const { return m_adder.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool check();
    void addFinished();
    bool mayChange() const;

    TSiteMapPosterForm *m_owner;
    int m_engine;
    qx::WorkerPtr<TSiteMapEngineAdder> m_adder;
    TEngineItem m_pending;
};

namespace qx {
// Registers the announcer as the maker of service type 1, and its dialog and the generated-files window
// for the walk over every window.
void RegisterSiteMapPosterWindow();
} // namespace qx
