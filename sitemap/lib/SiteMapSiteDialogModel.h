#pragma once
// What the site dialog decides without its widgets: when "&OK" may be pressed, the list of recent
// output folders, and adding a new site to the project list from the text the user typed (also used by
// the console driver's "add").
#include "foundation/locale/ProgramString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TSiteMapItemNew;
class TSiteMapItemsNew;

namespace qx::str {
extern TProgramString sms_only_host;
extern TProgramString sms_duplicate;
extern TProgramString sms_request_failed;
extern TProgramString sms_change_caption;
extern TProgramString sms_all_sites_only;
extern TProgramString sms_no_change_freq;
extern TProgramString sms_no_priority;
} // namespace qx::str

namespace qx {

// Everything the OK rule reads.
struct TSiteDialogState {
    QString url;
    bool stepEnabled = false;
    QString step;
    bool ftp = false;
    QString ftpHost;
    QString ftpPort;
    QString folder;          // "$quorvexpath$" already replaced
    bool createFolder = true;
    bool folderExists = false;
    bool indexFile = false;
    QString splitCount;
    bool autoTemplate = true;
    QString templateText;
    QString writeEvery;
};
bool SiteDialogOkEnabled(const TSiteDialogState &s);
// "0.1" .. "1.0": the steps a priority may be lowered by ("0.0" would be read as the default item).
bool IsPriorityStep(const QString &text);

// The recent output folders after `folder` was used: the default first, the folder behind it, at most
// 13 entries.
QStringList PushRecentFolder(QStringList list, const QString &folder, const QString &defaultFolder);
// The list file's lines: at most `limit` non-empty lines of plain text (anything else: none).
QStringList ReadRecentFolders(const QString &path, int limit = 13);

// The host[:port] a typed site address names, lower-cased, its IDN labels decoded; empty when it names
// no host of its own (nothing, "localhost").
QString SiteHostOfText(const QString &text);

struct TNewSiteResult {
    TSiteMapItemNew *site = nullptr; // added (not yet saved); null: `error` says why
    QString error;
};
// Adds a site for the typed text: its host checked, refused when the list has it, asked for with GET
// (favicon looked up); the project gets the favicon and `section` (empty: none). `fetchTimeoutMs`
// bounds the request.
TNewSiteResult AddNewSite(TSiteMapItemsNew &list, const QString &text, const QString &section, int fetchTimeoutMs);

} // namespace qx
