#pragma once
// One page of the back-link checker's list: its address, its rules (owned, each under its display
// name) and the outcome of its last check. The worker that checks the page writes the outcome under the
// page's lock; windows and drivers read a copy (State).
#include "BackLinkRule.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

enum TBackLinkCheckStatus : uint8_t {
    bcsNotChecked = 0,
    bcsChecking = 1,
    bcsNotFound = 2,
    bcsFound = 3,
    bcsError = 4,
};

// What a check left on a page, as one copy.
struct BackLinkPageState {
    uint8_t status = bcsNotChecked;
    double linkPosition = 0; // percent of the page text
    double loadTime = 0;     // seconds
    bool robotsExists = false;
    QString robotsText;
    QString pageText;
    QString resultText;
};

class TBackLinkCheckListItem : public TElementItemList {
    QX_OBJECT(TBackLinkCheckListItem, TElementItemList)
public:
    explicit TBackLinkCheckListItem(const QString &url = QString()) : FUrl(url) {}
    TBackLinkCheckListItem(const TBackLinkCheckListItem &) = delete;
    TBackLinkCheckListItem &operator=(const TBackLinkCheckListItem &) = delete;

    // Not checked again: status 0, texts, position, load time and the robots flag cleared; the address,
    // the robots address and the rules stay.
    void RestoryCheckStatus();
    // The site's robots.txt address (scheme, host and a port other than the scheme's), worked out once;
    // empty for an address without a host or on "localhost".
    QString GetRobotsFileLisk();
    // The rules' display names in list order, joined with ", ".
    QString GetRulesAsString() const;

    // The rule list: entries in order, each a name and its rule (an entry may hold none).
    void AddRule(const QString &name, std::unique_ptr<TBackLinkCheckListRule> rule);
    // A copy of `rule` under its display name.
    void AddRuleCopy(const TBackLinkCheckListRule &rule);
    int RuleCount() const { return int(FRules.size()); }
    TBackLinkCheckListRule *Rule(int index) const { return FRules[size_t(index)].second.get(); }
    const QString &RuleName(int index) const { return FRules[size_t(index)].first; }
    void ClearRules() { FRules.clear(); }

    void SaveToStream(TStream &stream) const;
    // False when the record's marker is missing; a damaged rule ends the rule list.
    [[nodiscard]] bool LoadFromStream(TStream &stream);

    const QString &Url() const { return FUrl; }
    void SetUrl(const QString &url);

    BackLinkPageState State() const;
    uint8_t CheckStatus() const;
    // Worker side: each call one locked write.
    void SetCheckStatus(uint8_t status);
    void SetResult(uint8_t status, const QString &text);
    void SetPageText(const QString &text, double loadTime);
    void SetLoadTime(double seconds);
    void SetRobots(bool exists, const QString &text);
    void SetLinkPosition(double percent);

private:
    QString FUrl;
    QString FRobotsUrl;
    std::vector<std::pair<QString, std::unique_ptr<TBackLinkCheckListRule>>> FRules;

    mutable std::mutex m_lock;
    uint8_t FCheckStatus = bcsNotChecked;
    double FLinkPosition = 0;
    QString FRobotsText;
    QString FPageText;
    QString FResultText;
    double FLoadTime = 0;
    bool FRobotsExists = false;
};
