#pragma once
// Testing a URL against the lines of a site's robots.txt.
#include <QString>
#include <QStringList>
#include <atomic>

// The product token the program looks for in "User-agent" lines.
QString RobotsAgentToken(); // "quorvex"

// One rule line against the tested text (lower-cased path plus "?" and the query). True when the line
// closes the text. Only "allow:" and "disallow:" lines (in lower case, unless `lowerLines`) count.
bool CheckForLocked(const QString &line, const QString &tested, bool lowerLines);

// True when `url` is closed to robots by `lines`. The rules that apply are those of the group whose
// "User-agent" names `agent`, or of the "*" group when none does (groups with the same agent are
// merged); a file without any "User-agent" line applies all its rules. Within the rules, the first line
// that closes the URL decides. A cleared `running` answers false.
bool CheckLokedLinkInRobotsTXTFile(const QStringList &lines, const QString &url, const std::atomic<bool> &running,
                                   bool lowerLines, const QString &agent = RobotsAgentToken());

// The same test in two steps, for many URLs against one file: the rule lines that apply to `agent`,
// each reduced to its compact form (lower-cased when `lowerLines`), then each URL against them.
QStringList RobotsRulesFor(const QStringList &lines, bool lowerLines, const QString &agent = RobotsAgentToken());
bool CheckLockedByRules(const QStringList &rules, const QString &url, const std::atomic<bool> &running);
