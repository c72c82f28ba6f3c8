#pragma once
// "Комплексный анализ показателей сайта": the complex-analysis service window (type 2). The parameter
// tree (ticked items are analysed in tree order), the results tree, the analysis log and the details
// pane over the models of audits/complex; a URL box with start and stop runs one scan at a time. The
// parameter set, its proxy list and the tree load on a worker when the window opens.
//
// The window is a scan's and the loader's view. Its destructor stops both (the scan without a message),
// waits for them while serving their GUI-thread steps, then saves the layout, the URL history and the
// parameter set.
#include "audits/complex/ComplexCheckLoader.h"
#include "audits/complex/ComplexCheckScaner.h"
#include "audits/complex/ComplexScanModels.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/ui/ServiceWindow.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeView;
class TComplexCheckItem;
class TComplexCheckItems;
class TProxySwitcherList;

namespace qx {
class ComplexParamsModel;
class ComplexResultsModel;
class ComplexLogModel;
}

class TFullSeoAnalizForm : public TServiceWindow, public qx::ComplexScanView, public qx::ComplexLoaderView {
    Q_OBJECT
public:
    // A message or question; answers true for OK. Tests and the test driver replace it; empty: a
    // message box.
    using MessageHook = std::function<bool(const QString &text, bool question)>;
    static void SetMessageHook(MessageHook hook);
    // Layout keys, in dataparam.ini.
    static constexpr const char *kLayoutSection = "FullComplexAnalizParamsSite";

    // Throws "No created path service" when the set's folder is missing.
    explicit TFullSeoAnalizForm(QWidget *parent = nullptr);
    ~TFullSeoAnalizForm() override;

    int ServiceType() const override;
    TCommandState CommandState(const QString &source) const override;
    bool RunCommand(const QString &method, int tag) override;
    TProxySwitcherList *ServiceProxyList() override;

    // The user's commands.
    void SpeedButton1Click();
    void StopClick();
    void UrlBoxLeft();
    void N33Click();
    void N34Click();
    void DeleteSelectedSites();
    void N22Click();
    bool GetDeleteMenuEnabled() const;
    void MoveParam(bool up);
    void DeleteParams(bool forGood);
    void RebuildParamsTree();
    void NewParam();
    void EditParam();
    void ParamsFont();
    void ParamsColor();
    void ShowMoreInfoData();
    void LogFindSite();
    void LogDelete();
    void LogClear();
    // Refreshes the enabled states of the three popup menus.
    void UpdateMenus();

    TComplexCheckItems &Items() { return *m_items; }
    qx::ComplexScanWindow &Scan() { return m_scan; }
    bool ScanRunning() const { return bool(m_scanner); }
    TComplexCheckScaner *Scanner() const { return m_scanner; }
    bool IsLoading() const { return m_loading; }
    QList<QImage> &Images() { return m_images; }
    // After the parameter dialog changed the set.
    void ParamsChanged(TComplexCheckItem *item, bool rebuild);
    QStringList SectionNames() const;

    // Widgets (objectNames as the language file names them).
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *URLBox = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QLabel *Label1 = nullptr;
    QSplitter *Splitter1 = nullptr; // parameter tree | results | log
    QSplitter *Splitter3 = nullptr; // the trees over the details pane
    QTreeView *uList = nullptr;
    QTreeView *VT = nullptr;
    QTreeView *LogTree = nullptr;
    QPlainTextEdit *MoreInfo = nullptr;
    QMenu *PopupMenu1 = nullptr; // parameter tree
    QMenu *PopupMenu2 = nullptr; // results tree
    QMenu *PopupMenu3 = nullptr; // log tree
    qx::ComplexParamsModel *ParamsModel = nullptr;
    qx::ComplexResultsModel *ResultsModel = nullptr;
    qx::ComplexLogModel *LogModel = nullptr;

    // A message box over the window (the test's hook when one is set).
    void ShowMessage(const QString &text);

    // ComplexScanView
    void SetRunning(bool running, TComplexCheckScaner *worker) override;
    void SetStatusLabel(const QString &text) override;
    void ShowEndMessage(const QString &text) override;
    bool ParamsVisible() const override;
    void SetParamsVisible(bool visible) override;
    void ShowUrl(const QString &url) override;
    int AddIcon(const QByteArray &icon) override;
    void FocusNode(qx::ComplexResultNode *node) override;
    void TreesChanged() override;
    void ResultAdding(qx::ComplexResultNode *parent, qsizetype row) override;
    void ResultAdded() override;
    void ResultChanged(qx::ComplexResultNode *node) override;
    void LogAdding(qsizetype site, qsizetype row) override;
    void LogAdded() override;
    void ScanFinished() override;

    // ComplexLoaderView
    void PrepereToLoad(TComplexCheckLoader *loader) override;
    void LoadStatus(const QString &text, int percent) override;
    void BuildParamsTree() override;
    void FinishedLoad(const QString &resultText) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void buildMenus();
    void readLayout();
    void saveLayout();
    void applyLogVisible(bool visible);
    void clampSplitters();
    // Once the parameters are there: the parameter tree widened to its longest name, as far as the results
    // keep room for their captions and the log its width; not after the user has moved the splitter.
    void fitParamsPane();
    bool ask(const QString &text);
    void refreshUrlBox();
    QList<TComplexCheckItem *> selectedItems() const;
    QAction *action(const char *name) const;

    std::unique_ptr<TComplexCheckItems> m_items;
    std::unique_ptr<TProxySwitcherList> m_proxies;
    qx::ComplexScanWindow m_scan;
    QList<QImage> m_images;
    qx::WorkerPtr<TComplexCheckLoader> m_loader;
    QPointer<TComplexCheckScaner> m_scanner;
    qx::ComplexResultNode *m_pendingParent = nullptr;
    qsizetype m_pendingRow = -1;
    bool m_loading = false;
    bool m_closing = false;
    bool m_shown = false;
    bool m_logVisible = true;
    int m_paramsWidth = 193;
    bool m_paramsMoved = false; // the user has moved the splitter beside the parameter tree
    int m_logWidth = 200;
    int m_moreHeight = 90;
};

namespace qx {
// Makes TFullSeoAnalizForm the window of the complex analysis; the program calls it once at start.
void RegisterFullSeoAnalizWindow();
} // namespace qx
