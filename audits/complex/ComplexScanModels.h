#pragma once
// What a complex-analysis scan fills and the window shows: the results tree (site, section and value
// nodes), the log tree (a node per site with its entries) and the URL history. They are changed in the
// GUI thread only. ComplexScanView is the window's side of a scan (tests record it).
#include "ComplexParamsTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TComplexCheckScaner;

namespace qx {

struct ComplexResultNode {
    enum : uint8_t { Idle = 0, Running = 1, Stopped = 2, Finished = 3 };
    QString name;
    QString value;
    QString status;
    QString link;
    uint8_t state = Idle;
    int32_t image = -1;
    uint8_t level = 0; // 0 site, 1 section, 3 value
    bool text = true;
    bool multiLine = false;
    QByteArray picture; // the value's picture file as it was read
    bool expanded = false;
    ComplexResultNode *parent = nullptr;
    std::vector<std::unique_ptr<ComplexResultNode>> children;

    ComplexResultNode *Add(std::unique_ptr<ComplexResultNode> child);
};

class ComplexResults {
public:
    std::vector<std::unique_ptr<ComplexResultNode>> sites;
    ComplexResultNode *FindSite(const QString &name) const;
    // The section node under `site` by trimmed name (an empty name as it stands), or none.
    static ComplexResultNode *FindSection(ComplexResultNode *site, const QString &name);
    void Clear() { sites.clear(); }
};

struct ComplexLogNode {
    int32_t image = -1;
    QString text;
    QString spare;
    uint8_t entry = 0; // 0 site node, 1 entry
    std::vector<ComplexLogNode> entries;
};

class ComplexLog {
public:
    std::vector<ComplexLogNode> sites;
    ComplexLogNode *FindSite(const QString &name);
    void DeleteSite(const QString &name);
};

// The URL box's list (projects/list/full_sites_complex_check.inc): at most 14 entries, newest first.
class ComplexUrlHistory {
public:
    QStringList urls;
    // Moves `url` to the top (inserting it, dropping the last entry first when more than 13 are kept).
    void Remember(const QString &url);
    static QString FileName();
    void Load(const QString &file = FileName());
    [[nodiscard]] bool Save(const QString &file = FileName()) const;
};

// The window's side of a scan; every call comes in the GUI thread.
class ComplexScanView {
public:
    virtual ~ComplexScanView() = default;
    // URL box, start button, stop button (bound to `worker` while running) and parameter tree.
    virtual void SetRunning(bool /*running*/, TComplexCheckScaner * /*worker*/) {}
    virtual void SetStatusLabel(const QString & /*text*/) {}
    virtual void ShowMessage(const QString & /*text*/) {}
    virtual bool ParamsVisible() const { return false; }
    // The main window's menu item that shows or hides the parameter list.
    virtual void SetParamsVisible(bool /*visible*/) {}
    virtual void ShowUrl(const QString & /*url*/) {}
    // The favicon's index in the window's image list; -1 none.
    virtual int AddIcon(const QByteArray & /*icon*/) { return -1; }
    virtual void FocusNode(ComplexResultNode * /*node*/) {}
    virtual void TreesChanged() {}
    // After the scan's last GUI-thread step.
    virtual void ScanFinished() {}
};

// What the window hands a scan: its trees, history and view.
struct ComplexScanWindow {
    ComplexScanView *view = nullptr;
    QList<ComplexTreeNode> params;
    ComplexResults results;
    ComplexLog log;
    ComplexUrlHistory history;
};

} // namespace qx
