#pragma once
// The page checker of the back-link checker: fetches one page (and its site's robots.txt), finds the
// check link text in it and runs the page's rules. One scanner per worker thread; Stop may come from
// any thread and ends the running request at once.
#include "BackLinkItem.h"
#include "foundation/core/TObject.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class THttpClass;
class TProxySwitcherList;
class TTagExtractorEx;
class THTMLTagParser;
class TValParameterClass;
class TTimeGetClass;

class TBackLinkCheckScaner : public TObject {
    QX_OBJECT(TBackLinkCheckScaner, TObject)
public:
    // `proxyList`: the checker's proxy list, shared by every scanner of a run (not owned).
    explicit TBackLinkCheckScaner(TProxySwitcherList *proxyList = nullptr);
    ~TBackLinkCheckScaner() override;
    TBackLinkCheckScaner(const TBackLinkCheckScaner &) = delete;
    TBackLinkCheckScaner &operator=(const TBackLinkCheckScaner &) = delete;

    // Checks a page at status 0; the outcome is in the page.
    void DoCheck(TBackLinkCheckListItem *item);
    void Stop();

    // The steps of DoCheck, on the page text of the running check.
    bool CheckRuleType(int ruleIndex, TBackLinkCheckListItem *item);
    bool CheckForExistsLink(TBackLinkCheckListItem *item);
    bool CheckForPlacedInTag(TBackLinkCheckListItem *item, const TBackLinkCheckListRule &rule);
    bool CheckForNotPlacedInTag(TBackLinkCheckListItem *item, const TBackLinkCheckListRule &rule);
    bool CheckLockedInRobots(TBackLinkCheckListItem *item);
    QString ClearBreakeLines(const QString &text) const;
    // The link text as it is looked for in the page.
    QString GetStringCorrected() const;
    void SetProxy(bool use);
    // Arms the rule steps on `pageText` as DoCheck does with a fetched page (benchmarks and checks of
    // a text at hand); a stopped scanner stays stopped.
    void PreparePageText(const QString &pageText);

    THttpClass &Http() const { return *FHttp; }
    TValParameterClass &Params() const { return *FParams; }
    bool Running() const { return FRunning.load(); }

    // Set by the worker before its first check.
    std::function<void(const QString &)> FOnStatus;
    std::function<void(int64_t position)> FOnTraffic;
    // A transfer of the page client begins (the traffic position starts again).
    std::function<void()> FOnBeginQuery;

    QString FLinkText;
    bool FIgnoreBreaks = false;
    bool FSendAsUtf8 = false;
    bool FDoEncoded = false;
    bool FUseProxy = false;
    // The robots.txt probe's time-out (the run's connection time-out).
    int FTimeoutMs = 30000;

private:
    void DoStat(const QString &text);
    void OnDownLoad(int64_t position);
    bool runParamRule(int ruleType);
    // The extractor on the page text and `tag`; false when the check was stopped.
    bool armExtractor(const QString &tag);

    TProxySwitcherList *FProxyList;
    std::unique_ptr<THttpClass> FHttp;
    std::unique_ptr<TTagExtractorEx> FTagExtractor;
    std::unique_ptr<THTMLTagParser> FAttrParser;
    std::unique_ptr<TValParameterClass> FParams;
    std::unique_ptr<TTimeGetClass> FTimer;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> m_stopped{false}; // a stop is final: the worker ends
    std::stop_source m_stop;            // reaches the clients' requests, also one about to start
    std::mutex m_stopLock; // Stop against the extractor's arming in the worker
    bool FPositionRule = false;
    int32_t FPosFrom = 0;
    int32_t FPosTo = 0;
    // The running check's page text (breaks cleared as asked) and link text.
    QString m_page;
    QString m_link;
};
