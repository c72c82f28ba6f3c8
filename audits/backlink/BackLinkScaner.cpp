/*
 * Checks one page at a time for the link text and for the page's rules, writing the outcome into
 * the page item. DoCheck probes robots.txt, fetches the page, fetches robots.txt if it is there,
 * then prepares the page and link text that the rule steps share. The link is searched once before
 * the rules and once after them, since a position rule only records its band for the second
 * search. FRunning gates each stage: once Stop clears it, steps return early and their answers are
 * not stored as results. A stopped scanner cannot be used again.
 */
#include "BackLinkScaner.h"

#include "BackLinkStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/TextCodec.h"
#include "foundation/core/TimeGetClass.h"
#include "foundation/helpers/InternetProbes.h"
#include "web/extract/TagExtractorEx.h"
#include "web/html/HtmlTagParser.h"
#include "web/html/MetaTagReader.h"
#include "web/http/HttpClass.h"
#include "web/links/RobotsTxt.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"

#include <QRegularExpression>

namespace {

QString format1(const QString &pattern, const QString &value)
{
    return qx::Format(pattern, {qx::FormatArg::fromStr(value)});
}

// Answers that say robots.txt is there; a redirect counts too, the GET that follows decides.
bool robotsAnswered(int32_t code)
{
    return code == 200 || code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return text.remove(blanks);
}

// The parameter id each index rule asks for.
int paramIdOf(int ruleType)
{
    // CheckRuleType sends only the six index types here, so the -1 is not reached from there.
    switch (ruleType) {
    case blrYandexIndex: return 6;
    case blrGoogleIndex: return 9;
    case blrYahooIndex: return 12;
    case blrBingIndex: return 22;
    case blrYandexDir: return 4;
    case blrDmoz: return 11;
    default: return -1;
    }
}

} // namespace

TBackLinkCheckScaner::TBackLinkCheckScaner(TProxySwitcherList *proxyList)
    : FProxyList(proxyList)
    , FHttp(std::make_unique<THttpClass>())
    , FTagExtractor(std::make_unique<TTagExtractorEx>())
    , FAttrParser(std::make_unique<THTMLTagParser>())
    , FParams(std::make_unique<TValParameterClass>())
    , FTimer(std::make_unique<TTimeGetClass>())
{
    FHttp->SetfGetFavIcon(false);
    FHttp->SetMaxBodySize(qx::kPageAnswerLimit); // the page that should link to the site
    FHttp->SetStopToken(m_stop.get_token());
    FParams->SetStopToken(m_stop.get_token());
    FTagExtractor->ExactName = true;
    FHttp->OnStatus = [this](THttpClass *, const QString &, int64_t loaded) { OnDownLoad(loaded); };
    FHttp->OnBeginQuery = [this](THttpClass *, const QString &) {
        if (FOnBeginQuery)
            FOnBeginQuery();
    };
}

TBackLinkCheckScaner::~TBackLinkCheckScaner()
{
    // The page client's callbacks hold this, so both clients are told to stop before the members
    // are destroyed.
    FHttp->Stop();
    FParams->StopAction();
}

void TBackLinkCheckScaner::Stop()
{
    {
        // Clearing FRunning and stopping the extractor form one step against armExtractor: either
        // the extractor was armed before and is stopped here, or arming finds FRunning false and
        // does nothing.
        std::lock_guard guard(m_stopLock);
        m_stopped = true;
        FRunning = false;
        FTagExtractor->Stop();
    }
    m_stop.request_stop();
    FHttp->Stop();
    FParams->StopAction();
}

void TBackLinkCheckScaner::DoStat(const QString &text)
{
    if (FRunning && FOnStatus)
        FOnStatus(text);
}

void TBackLinkCheckScaner::OnDownLoad(int64_t position)
{
    if (FRunning && FOnTraffic)
        FOnTraffic(position);
}

QString TBackLinkCheckScaner::ClearBreakeLines(const QString &text) const
{
    if (!FIgnoreBreaks)
        return text;
    // Breaks are removed, not turned into spaces, so "buy\r\nnow" becomes "buynow". The page and
    // the link text both pass through here, which keeps them comparable.
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString TBackLinkCheckScaner::GetStringCorrected() const
{
    // The search is case-sensitive and PreparePageText leaves the page's case alone, so the text
    // given to it has to be in lower case already for letters to match.
    const QString text = ClearBreakeLines(FLinkText.toLower());
    if (!FSendAsUtf8 && !FDoEncoded)
        return text;
    // With encoding alone the escapes stand for Windows-1251 bytes, with both options for UTF-8
    // bytes: "я" becomes "%ff" in the first case and "%d1%8f" in the second.
    const QByteArray bytes = FSendAsUtf8 ? text.toUtf8() : qx::EncodeCodePage(text, qx::LegacyCodePage::Cp1251);
    // UTF-8 bytes in a page read as Windows-1251; lower-cased like the page text they are looked for in.
    if (!FDoEncoded)
        return qx::DecodeCodePage(bytes, qx::LegacyCodePage::Cp1251).toLower();
    // Lower-case hex digits: the page text the link is looked for in is lower case.
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        // Escaped are the control bytes and the space, the double quote, percent and angle
        // brackets, the range from "[" to the backquote (underscore included), and everything from
        // "{" up. So "a b_c" becomes "a%20b%5fc", while "/", ":" and "?" stay as they are.
        const bool encode = b <= 0x20 || b == 0x22 || b == 0x25 || b == 0x3C || b == 0x3E || (b >= 0x5B && b <= 0x60)
                            || b >= 0x7B;
        if (encode) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        } else {
            out += QLatin1Char(char(b));
        }
    }
    return out;
}

void TBackLinkCheckScaner::SetProxy(bool use)
{
    TProxySwitcherItem *proxy = nullptr;
    if (use && FUseProxy && FProxyList) {
        // The lock is held until both clients have taken the proxy, so the list cannot be changed
        // by another holder of the lock between the choice and its use. Both clients get the same
        // proxy.
        std::lock_guard<std::recursive_mutex> guard(FProxyList->Lock());
        proxy = FProxyList->GetNextProxy();
        FHttp->SetProxyFromList2(proxy);
        FParams->HttpData()->SetProxyFromList2(proxy);
        return;
    }
    FHttp->SetProxyFromList2(nullptr);
    FParams->HttpData()->SetProxyFromList2(nullptr);
}

void TBackLinkCheckScaner::PreparePageText(const QString &pageText)
{
    // Reading m_stopped keeps a stop final. The band of the previous page is dropped here too, or
    // its position rule would judge this page.
    FRunning = !m_stopped;
    FPositionRule = false;
    FPosFrom = FPosTo = 0;
    m_page = ClearBreakeLines(pageText);
    m_link = GetStringCorrected();
}

bool TBackLinkCheckScaner::CheckForExistsLink(TBackLinkCheckListItem *item)
{
    if (!FRunning)
        return false;
    // An empty link text counts as not found; indexOf would otherwise report a match at 0.
    const qsizetype p = m_link.isEmpty() ? -1 : m_page.indexOf(m_link);
    if (p < 0) {
        // With the rule flag cleared, DoCheck reports a missing link and not a position outside
        // the band.
        FPositionRule = false;
        return false;
    }
    const double length = m_page.isEmpty() ? 1.0 : double(m_page.size());
    // The position is the first match's 1-based offset as a percentage of the prepared text. A
    // match at index 49 of 1000 characters gives 50 * 100 / 1000 = 5, which is just inside a 5 to
    // 70 band because both bounds are inclusive. Later matches are not considered, even if they
    // lie in the band.
    const double position = double(p + 1) * 100.0 / length;
    item->SetLinkPosition(position);
    if (!FPositionRule)
        return true;
    return double(FPosFrom) <= position && position <= double(FPosTo);
}

bool TBackLinkCheckScaner::armExtractor(const QString &tag)
{
    // Under the stop lock: arming re-enables the extractor, which a stop just now must not undo.
    std::lock_guard guard(m_stopLock);
    if (!FRunning)
        return false;
    FTagExtractor->SetText(m_page, tag);
    return true;
}

// A rule of another type or with a blank tag passes, as it asks nothing. Otherwise the first
// element containing the link decides: it passes unless its style attribute contains one of the
// forbidden styles. Later elements are not looked at.
bool TBackLinkCheckScaner::CheckForPlacedInTag(TBackLinkCheckListItem *, const TBackLinkCheckListRule &rule)
{
    const QString tag = rule.FHolderTag.trimmed();
    if (rule.FRuleType != blrHolderTag || tag.isEmpty())
        return true;
    if (!armExtractor(tag))
        return false;
    while (FRunning && FTagExtractor->GetTag()) {
        if (!FTagExtractor->TagSource.contains(m_link))
            continue;
        // Blanks are taken out of the list and the style alike, so a forbidden "display:none" also
        // matches "display: none". The match is by substring: "color:red" is found in
        // "background-color:red" as well.
        const QString list = withoutBlanks(rule.FForbiddenStyles);
        if (list.isEmpty())
            return true;
        const QString &open = FTagExtractor->OpenTag;
        const QString &element = FTagExtractor->TagSource;
        const QString style = withoutBlanks(FAttrParser->GetParamValueX(QStringLiteral("style"), open,
                                                                         int32_t(open.size()), element,
                                                                         int32_t(element.size()), QString()));
        if (style.isEmpty())
            return true;
        for (const QString &part : list.split(QLatin1Char(','))) {
            if (!FRunning)
                return false;
            const QString value = part.trimmed();
            if (!value.isEmpty() && style.contains(value))
                return false;
        }
        return true;
    }
    return false;
}

bool TBackLinkCheckScaner::CheckForNotPlacedInTag(TBackLinkCheckListItem *, const TBackLinkCheckListRule &rule)
{
    const QString tag = rule.FForbiddenTag.trimmed();
    if (rule.FRuleType != blrForbiddenTag || tag.isEmpty())
        return true;
    if (!armExtractor(tag))
        return false;
    while (FRunning && FTagExtractor->GetTag())
        if (FTagExtractor->TagSource.contains(m_link))
            return false;
    // A scan cut short has not shown that the link is absent from the tag, so it does not pass;
    // the caller then stores no result because the check was stopped.
    return FRunning;
}

bool TBackLinkCheckScaner::CheckLockedInRobots(TBackLinkCheckListItem *item)
{
    const BackLinkPageState state = item->State();
    // A site without robots.txt, or with an empty one, locks nothing.
    if (!state.robotsExists || state.robotsText.isEmpty())
        return false;
    // The two-character break comes first in the pattern, otherwise each "\r\n" would split twice
    // and add an empty line.
    static const QRegularExpression lines(QStringLiteral("\r\n|\r|\n"));
    return CheckLokedLinkInRobotsTXTFile(state.robotsText.split(lines), item->Url(), FRunning, true);
}

bool TBackLinkCheckScaner::runParamRule(int ruleType)
{
    const auto id = TColumnDataAction(paramIdOf(ruleType));
    int64_t value = 0;
    if (ruleType == blrYandexIndex || ruleType == blrGoogleIndex) {
        // Index counts are cached per host; a page's answer must be its own, so it is keyed by page.
        const qx::RegisteredFetch registered = qx::FindParamFetch(id);
        if (!registered.fetch) {
            // Marking the action as failed makes CheckRuleType report an access error instead of a
            // page absent from the index.
            FParams->SetLastActionOk(false);
            return false;
        }
        // A copy is changed, so the registered fetch keeps its per-host setting for its other
        // users.
        qx::ParamFetch byPage = *registered.fetch;
        byPage.byHost = false;
        value = FParams->RunFetch(byPage, registered.figure);
    } else {
        value = FParams->GetDataByAction(id);
    }
    // For the directory any non-zero value passes, a negative one included; the other types need a
    // count above zero.
    return ruleType == blrYandexDir ? value != 0 : value > 0;
}

// Returns false only when the rule failed or the check was stopped. An index out of range, a null
// rule or a stop seen early gives true, so callers must look at FRunning before taking true as a
// pass. Failures are written to the item here; success is left for DoCheck to record.
bool TBackLinkCheckScaner::CheckRuleType(int ruleIndex, TBackLinkCheckListItem *item)
{
    if (!FRunning || ruleIndex < 0 || ruleIndex >= item->RuleCount() || !item->Rule(ruleIndex))
        return true;
    const TBackLinkCheckListRule &rule = *item->Rule(ruleIndex);
    const QString ruleText = format1(qx::str::blStatusRule, rule.FName);
    DoStat(ruleText);
    TMetaRobots flags = 0;
    if (rule.FRuleType == blrMetaNoIndex || rule.FRuleType == blrMetaFlags)
        GetRobotsDataFromText(m_page, flags, FRunning, -1);
    if (!FRunning)
        return true;
    // A failure found after a stop is no result: the page goes back to not checked.
    auto fail = [&](uint8_t status, const QString &text) {
        if (FRunning)
            item->SetResult(status, text);
        return false;
    };
    switch (rule.FRuleType) {
    case blrMetaNoIndex:
        return RobotsHas(flags, ikNOINDEX) ? fail(bcsNotFound, qx::str::blMetaNoIndex) : true;
    case blrRobotsTxt:
        return CheckLockedInRobots(item) ? fail(bcsNotFound, qx::str::blRobotsTxtLocked) : true;
    case blrMetaFlags: {
        // NOINDEX / NOFOLOW must be on the page, INDEX / FOLOW mean they are not; a rule asking both
        // of a pair never passes. The page's flags must be exactly those the rule asks for.
        const uint8_t want = rule.FRobotsFlags;
        const bool contradictory = ((want & blfNoIndex) && (want & blfIndex)) || ((want & blfNoFolow) && (want & blfFolow));
        uint8_t page = 0;
        if (RobotsHas(flags, ikNOFOLOW))
            page |= blfNoFolow;
        if (RobotsHas(flags, ikNOINDEX))
            page |= blfNoIndex;
        // Only the two "no" bits are compared. A rule with NOFOLOW and INDEX has want = 1 + 4 = 5,
        // which masks to 1: a page with NOFOLLOW alone gives 1 and passes, one with NOINDEX as
        // well gives 3 and fails. A rule with no flags passes only a page that has neither.
        const bool pass = !contradictory && (want & (blfNoFolow | blfNoIndex)) == page;
        return pass ? true : fail(bcsNotFound, qx::str::blMetaFlagsMismatch);
    }
    case blrHolderTag:
        return CheckForPlacedInTag(item, rule) ? true : fail(bcsNotFound, format1(qx::str::blNotInHolderTag, rule.FHolderTag));
    case blrForbiddenTag:
        return CheckForNotPlacedInTag(item, rule) ? true
                                                  : fail(bcsNotFound, format1(qx::str::blInForbiddenTag, rule.FForbiddenTag));
    case blrPosition:
        // Nothing is judged yet: the band waits for DoCheck's second search. If a page has several
        // position rules, the last one replaces the others.
        FPositionRule = true;
        FPosFrom = rule.FPosFrom;
        FPosTo = rule.FPosTo;
        return true;
    case blrYandexIndex:
    case blrGoogleIndex:
    case blrYahooIndex:
    case blrBingIndex:
    case blrYandexDir:
    case blrDmoz: {
        FParams->SetfUrl(item->Url());
        const bool pass = runParamRule(rule.FRuleType);
        if (!FRunning)
            return false;
        // This comes before the verdict because a failed request says nothing about the index; its
        // value must not be stored as "not found".
        if (!FParams->LastActionOk()) {
            const QString error = FParams->HttpData()->Error;
            return fail(bcsError, error.isEmpty() ? format1(qx::str::blRuleFailed, ruleText) : error);
        }
        return pass ? true : fail(bcsNotFound, format1(qx::str::blRuleFailed, ruleText));
    }
    default:
        return true;
    }
}

void TBackLinkCheckScaner::DoCheck(TBackLinkCheckListItem *item)
{
    // Any status but "not checked" is left alone, so a page with a result must be reset before it
    // can be checked again.
    if (!item || item->CheckStatus() != bcsNotChecked)
        return;
    FPositionRule = false;
    // Kept because the robots.txt request runs with an empty list; the last lines restore it again
    // in case an exception skipped the first restore.
    const QStringList savedMime = FHttp->MimeTypes;
    FRunning = !m_stopped;
    item->SetCheckStatus(bcsChecking);
    try {
        // The lambda lets each early return leave the check and still reach the clean-up below.
        [&] {
            if (!FRunning)
                return;
            DoStat(qx::str::blStatusRobotsProbe);
            const QString robotsUrl = item->GetRobotsFileLisk();
            bool robotsExists = !robotsUrl.isEmpty() && robotsAnswered(qx::GetUrlStatusCode(robotsUrl, FTimeoutMs, &FRunning));
            if (!FRunning)
                return;
            DoStat(format1(qx::str::blStatusRequestUrl, item->Url()));
            SetProxy(true);
            // Started after the robots.txt probe, so the load time covers the page request alone.
            FTimer->StartTime();
            const bool ok = FHttp->HttpQuery(item->Url(), QStringLiteral("GET"), true);
            if (!ok) {
                if (FRunning) {
                    item->SetResult(bcsError, FHttp->Error);
                    item->SetLoadTime(FTimer->GetTime());
                }
                return;
            }
            // Copied now, since the robots.txt request reuses the client and replaces its Data.
            const QString body = FHttp->Data;
            item->SetPageText(body, FTimer->GetTime());
            QString robotsText;
            if (robotsExists && FRunning) {
                DoStat(qx::str::blStatusRobotsFetch);
                // An empty list accepts every type, so a filter meant for pages cannot refuse
                // robots.txt.
                FHttp->MimeTypes.clear();
                SetProxy(false);
                if (FHttp->HttpQuery(robotsUrl, QStringLiteral("GET"), true))
                    robotsText = FHttp->Data;
                else
                    robotsExists = false;
                FHttp->MimeTypes = savedMime;
            }
            // Must be stored before the rules run: CheckLockedInRobots reads robots.txt from the
            // item's state.
            item->SetRobots(robotsExists, robotsText);
            if (!FRunning)
                return;
            PreparePageText(body);
            // A page without the link is settled here, before any rule spends requests on index
            // lookups.
            if (!CheckForExistsLink(item)) {
                if (FRunning)
                    item->SetResult(bcsNotFound, qx::str::blLinkNotFound);
                return;
            }
            for (int i = 0; i < item->RuleCount() && FRunning; ++i)
                if (!CheckRuleType(i, item))
                    return;
            if (!FRunning)
                return;
            // Searches again, now against the band if a position rule ran; without one this
            // repeats the first answer.
            if (CheckForExistsLink(item))
                item->SetResult(bcsFound, qx::str::blLinkFound);
            else if (FRunning && FPositionRule)
                item->SetResult(bcsNotFound,
                                qx::Format(qx::str::blOutOfPositionBand,
                                           {qx::FormatArg::fromStr(QString::number(FPosFrom) + QLatin1Char('%')),
                                            qx::FormatArg::fromStr(QString::number(FPosTo) + QLatin1Char('%'))}));
            else if (FRunning)
                item->SetResult(bcsNotFound, qx::str::blLinkNotFound);
        }();
    } catch (const qx::FormatError &e) {
        item->SetResult(bcsError, e.message());
    } catch (const std::exception &e) {
        item->SetResult(bcsError, QString::fromUtf8(e.what()));
    } catch (...) {
        item->SetResult(bcsError, QStringLiteral("unknown error"));
    }
    // A stopped check leaves the page at "checking"; putting the status back lets a later run take
    // it, as DoCheck accepts only unchecked pages.
    if (!FRunning && item->CheckStatus() == bcsChecking)
        item->RestoryCheckStatus();
    FRunning = false;
    FHttp->MimeTypes = savedMime;
    m_page.clear();
}
