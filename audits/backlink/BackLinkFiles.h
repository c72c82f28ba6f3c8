#pragma once
// The back-link checker's files under projects/moreut/blinkcheck/ (templates, their index, the
// options) and projects/list/ (the add-pages dialog's default rules, the checker's proxy list).
// Missing files give defaults; a damaged template keeps the pages before the damage.
#include "BackLinkItem.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace qx {

// What a template holds: the check link text and the pages in list order. The checker window owns one.
struct BackLinkWorkspace {
    QString linkText;
    std::vector<std::unique_ptr<TBackLinkCheckListItem>> pages;
};

// A template data stream: the link text, then its pages appended until one is damaged.
void ReadTemplateData(TStream &data, BackLinkWorkspace &workspace);
// Writes the workspace (link text and pages) as a template data file; false with the cause.
[[nodiscard]] bool SaveWorkspaceFile(const BackLinkWorkspace &workspace, const QString &file, QString *error = nullptr);
// Appends the pages of a template data file and takes its link text; false when there is no such file.
bool LoadWorkspaceFile(const QString &file, BackLinkWorkspace &workspace);
// The window's own list, kept from one opening to the next: "worklist.bin" in the checker's folder.
QString BackLinkWorkListFile(const QString &folder);

// projects/moreut/blinkcheck/ under the data root, with a trailing '/'.
QString BackLinkFolder();
// "hcl%s.bin", "ow_addspglist%s.bin" with the interface language's suffix ("" or "_en").
QString BackLinkLanguageName(const QString &pattern);
// A template name must not be blank nor hold "[", "]" or a line break (it becomes an ini section).
bool IsValidTemplateName(const QString &name);
// 32 hexadecimal digits: the only hash a template file name is made from.
bool IsValidTemplateHash(const QString &hash);

} // namespace qx

class TBackLinkCheckTemplate {
public:
    // `folder`: the checker's folder (BackLinkFolder() when empty), with a trailing '/'.
    explicit TBackLinkCheckTemplate(const QString &folder = QString());

    void GenerateHash();
    // Writes Data/<Hash>.bin and the name's index entry; false (and nothing saved) when the name is
    // refused, Data/ cannot be made or a file cannot be written.
    [[nodiscard]] bool SaveTemplate(const qx::BackLinkWorkspace &workspace, QString *error = nullptr);
    // Reads the link text into the workspace and appends the pages; false when there is no valid hash
    // or no data file (the workspace stays as it was).
    [[nodiscard]] bool LoadTemplate(qx::BackLinkWorkspace &workspace) const;
    // Erases the index entry and the data file (when the hash is valid and the file exists).
    [[nodiscard]] bool DeleteTemplate(QString *error = nullptr);

    QString DataFile() const;

    QString Name;
    QString Hash;
    QString FolderPath;
    QString IndexPath;
};

namespace qx {

// The templates of index.ini in file order (blank names skipped). A saved name that matches one of
// them without regard to case reuses that template (FindTemplate).
std::vector<std::unique_ptr<TBackLinkCheckTemplate>> LoadTemplates(const QString &folder = QString());
TBackLinkCheckTemplate *FindTemplate(const std::vector<std::unique_ptr<TBackLinkCheckTemplate>> &list,
                                     const QString &name);

// The checker's options (params.ini).
struct BackLinkOptions {
    static constexpr std::array<int, 10> kThreadCounts = {1, 2, 3, 4, 5, 7, 8, 10, 12, 15};
    std::array<bool, 10> threads = {false, false, false, false, true, false, false, false, false, false};
    bool ignoreBreaks = false;
    bool sendAsUtf8 = false;
    bool doEncoded = false;
    bool useProxy = false;
    bool addOnLoadTemplate = false;
    bool saveLinkOnLoadTemplate = false;
    bool existsLinkBold = true;
    bool linkTextBold = false;

    // The count of the first checked menu item; 1 when none is checked.
    int GetThreadsCount() const;
    // Checks the item of `count` alone (false when no item has that count).
    bool SetThreadsCount(int count);

    static BackLinkOptions Load(const QString &folder = QString());
    [[nodiscard]] bool Save(const QString &folder = QString(), QString *error = nullptr) const;
};

// The add-pages dialog's defaults: `def` from ow_addspglist.ini and, when on, the rules of
// ow_addspglist%s.bin (rules after a damaged one are dropped). `listFolder` defaults to projects/list/.
bool LoadRulesDefault(const QString &listFolder = QString());
std::vector<std::unique_ptr<TBackLinkCheckListRule>> LoadRules(const QString &listFolder = QString());
// Writes `def` and, when it is on, the rules file anew.
[[nodiscard]] bool SaveRules(bool remember, const std::vector<const TBackLinkCheckListRule *> &rules,
                             const QString &listFolder = QString(), QString *error = nullptr);
// The checker's proxy list file.
QString BackLinkProxyListFile(const QString &listFolder = QString());

// The page list's header layout: opaque bytes the window's header stream writes; empty when missing.
QByteArray LoadHeaderLayout(const QString &folder = QString());
[[nodiscard]] bool SaveHeaderLayout(const QByteArray &bytes, const QString &folder = QString());

} // namespace qx
