#pragma once
// What the proxy checker window does, without widgets: the list and its model, adding (with the
// window's host and port rule), editing, deleting, resetting, retyping, host replacement, quick check,
// counts and status texts, which commands are enabled for a selection, copy texts, and the window's
// options in dataparam.ini [ProxyCheckerService]. The window passes its selection in as rows.
#include "ProxyCheckerList.h"
#include "ProxyCheckerModel.h"

#include <QStringList>
#include <QVector>
#include <memory>

class TProxySwitcherList;

namespace qx {

class KeepAnswering;

struct ProxyCheckCounts {
    int rows = 0, working = 0, failed = 0, http = 0, socks4 = 0, socks5 = 0;
};

// Commands whose enabling depends on the list and the selection.
enum class CheckerCommand {
    DeleteSelected, DeselectAll, SaveSelected, CheckSelected, ResetSelected, ReplaceHost, ChangeType,
    SelectAll, ClearList, SaveAll, CheckAll, ResetAll, SelectWorking, SaveWorking, SelectFailed, SaveFailed,
    More, Edit, QuickCheck, CopyHost, CopyPort, CopyUser, CopyPass, CopyError, CopyPlace, CopyAll
};

class ProxyCheckerController {
public:
    // `geoListFile` empty: projects/list/chprx_list_m_px.ini of the data root; `workListFile` empty:
    // projects/list/chprx_worklist.txt.
    explicit ProxyCheckerController(const QString &geoListFile = QString(), const QString &workListFile = QString());
    ~ProxyCheckerController();

    TProxyCheckerList &List() { return *m_list; }
    ProxyCheckerModel &Model() { return *m_model; }
    TProxySwitcherList &GeoProxies() { return *m_geo; }

    // Rejects an empty host or a port that is not a whole number, and a proxy already listed. The new
    // row, or -1.
    int AddServer(const QString &host, const QString &port, const QString &user, const QString &pass, int type);
    // The same for many proxies, added in one step; the rows added.
    QVector<int> AddServers(const QVector<ProxyCheckEntry> &proxies, KeepAnswering *answering = nullptr);
    // Adds the lines of an import text by a field order and separator; the rows added.
    QVector<int> AddLines(const QString &text, const QString &fieldOrder, const QString &delimiter, int type);
    QVector<int> AddLines(const QStringList &lines, const QString &fieldOrder, const QString &delimiter, int type);
    // -1 when done (or nothing to do); else the other row that has this host (nothing changed).
    int Edit(int row, const QString &host, const QString &port, const QString &user, const QString &pass);
    void RemoveRows(const QVector<int> &rows);
    void ClearAll();
    void Reset(const QVector<int> &rows);
    void ReplaceHost(const QVector<int> &rows, int mode);
    void ChangeType(const QVector<int> &rows, int type);
    // Checks the row's proxy here and now with the current settings, when it is untested.
    bool QuickCheck(int row);
    // Copies the check settings of the settings store into the list.
    void SetCheckOptions();
    // After SetCheckOptions: the location look-up is told to go through the proxy server list, which
    // has no ticked server (every look-up would go direct).
    bool GeoProxiesMissing() const;

    ProxyCheckCounts Counts() const;
    QStringList StatusTexts() const;
    QVector<int> RowsWithResult(bool working) const;
    QVector<TProxyCheckerItem *> Items(const QVector<int> &rows) const;
    bool Enabled(CheckerCommand command, const QVector<int> &selected, int focused) const;
    // The same with the counts at hand (a window asks for every command at once).
    bool Enabled(CheckerCommand command, int selectedCount, int focused, const ProxyCheckCounts &counts) const;
    // Tag 0 host ... 5 location, 6 everything; empty when there is nothing to copy.
    QString CopyText(int row, int tag) const;

    // Options of the window.
    int Delay() const { return m_delay; }
    void SetDelay(int ms) { m_delay = ms; }
    static const QVector<int> &Delays();
    void LoadOptions();
    void SaveOptions() const;
    // The window's list with the results of its checks, kept from one opening to the next (a
    // password sealed, never in the clear). Loading adds the kept rows to the list; a file that is not
    // there adds nothing. False with the cause when the list could not be written whole.
    void LoadList();
    [[nodiscard]] bool SaveList(QString *error = nullptr) const;
    const QString &WorkListFile() const { return m_workList; }

    bool FAutoCheck = false;

private:
    std::unique_ptr<TProxyCheckerList> m_list;
    std::unique_ptr<ProxyCheckerModel> m_model;
    std::unique_ptr<TProxySwitcherList> m_geo;
    int m_delay = 200;
    QString m_workList;
};

// The check-run dialog's recent folders: projects/list/proxyprocessdirs.inc, one a line, newest first,
// at most 15.
class RecentProxyFolders {
public:
    explicit RecentProxyFolders(const QString &file = QString());
    const QStringList &Folders() const { return m_folders; }
    // Puts an existing folder (a '/' added) first; false when it does not exist.
    bool Remember(const QString &folder);
    [[nodiscard]] bool Save() const;
    static constexpr int kMax = 15;

private:
    QString m_file;
    QStringList m_folders;
};

} // namespace qx
