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
    QString failure; // a value that could not be had: why (its value is no measurement then)
    QString status;
    QString link;
    uint8_t state = Idle;
    int32_t image = -1;
    uint8_t level = 0; // 0 site, 1 section, 3 value
    bool text = true;
    bool multiLine = false;
    QByteArray picture; // the value's picture file as it was read
    bool expanded = false;
    qsizetype row = 0; // index among the parent's children (or the sites)
    ComplexResultNode *parent = nullptr;
    std::vector<std::unique_ptr<ComplexResultNode>> children;

    ComplexResultNode *Add(std::unique_ptr<ComplexResultNode> child);
};

class ComplexResults {
public:
    std::vector<std::unique_ptr<ComplexResultNode>> sites;
    ComplexResultNode *AddSite(std::unique_ptr<ComplexResultNode> site);
    // Deletes a site node (renumbering the rows after it).
    void RemoveSite(const ComplexResultNode *site);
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
    // The row of the site node `name`, -1 none.
    qsizetype SiteRow(const QString &name) const;
    void DeleteSite(const QString &name);
};

// The URL box's list (projects/list/full_sites_complex_check.inc, shared with the content analysis): at
// most 14 entries, newest first. Save writes these first, then the entries another window added.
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
    // The scan's result text (an error, a stop), told by the scan's end step: shown once that step has
    // returned, never inside it.
    virtual void ShowEndMessage(const QString & /*text*/) {}
    virtual bool ParamsVisible() const { return false; }
    // The main window's menu item that shows or hides the parameter list.
    virtual void SetParamsVisible(bool /*visible*/) {}
    virtual void ShowUrl(const QString & /*url*/) {}
    // The favicon's index in the window's image list; -1 none.
    virtual int AddIcon(const QByteArray & /*icon*/) { return -1; }
    virtual void FocusNode(ComplexResultNode * /*node*/) {}
    // The trees changed as a whole (cleared, a site's log replaced).
    virtual void TreesChanged() {}
    // A node is about to be appended at `row` under `parent` (none: a site), and was appended.
    virtual void ResultAdding(ComplexResultNode * /*parent*/, qsizetype /*row*/) {}
    virtual void ResultAdded() {}
    // A node's texts or state changed.
    virtual void ResultChanged(ComplexResultNode * /*node*/) {}
    // A log node is about to be appended at `row` under the site node at `site` (-1: a site), and was.
    virtual void LogAdding(qsizetype /*site*/, qsizetype /*row*/) {}
    virtual void LogAdded() {}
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
