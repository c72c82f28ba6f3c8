/*
 * Holds one page of the checker's list and turns it into a stream record and back. The lock guards
 * the outcome of a check only; the address, the cached robots address and the rules are used
 * without it, so they must not change while another thread uses them. Setters write related
 * outcome fields under one lock, and State copies them all under one, so a reader gets a
 * consistent set. Loading resets the outcome, because only the address and the rules are stored.
 */
#include "BackLinkItem.h"

#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"

#include <QUrl>

void TBackLinkCheckListItem::RestoryCheckStatus()
{
    std::lock_guard guard(m_lock);
    FCheckStatus = bcsNotChecked;
    FResultText.clear();
    FPageText.clear();
    FRobotsText.clear();
    FLinkPosition = 0;
    FLoadTime = 0;
    FRobotsExists = false;
}

QString TBackLinkCheckListItem::GetRobotsFileLisk()
{
    // The cached address is good until SetUrl clears it. For scheme https, port 8443 and any path,
    // the result keeps scheme, host and ":8443" and replaces the rest with "/robots.txt".
    if (!FRobotsUrl.isEmpty())
        return FRobotsUrl;
    const QUrl url(FUrl);
    const QString host = url.host();
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return {};
    QString robots = url.scheme() + QStringLiteral("://") + host;
    // A site on a port of its own keeps it: its robots.txt lives there.
    if (url.port() != -1)
        robots += QLatin1Char(':') + QString::number(url.port());
    FRobotsUrl = robots + QStringLiteral("/robots.txt");
    return FRobotsUrl;
}

// Reads the name inside each rule, not the one stored beside it in the list; entries without a
// rule are left out.
QString TBackLinkCheckListItem::GetRulesAsString() const
{
    QStringList names;
    for (const auto &[name, rule] : FRules)
        if (rule)
            names << rule->FName;
    return names.join(QStringLiteral(", "));
}

void TBackLinkCheckListItem::AddRule(const QString &name, std::unique_ptr<TBackLinkCheckListRule> rule)
{
    FRules.emplace_back(name, std::move(rule));
}

void TBackLinkCheckListItem::AddRuleCopy(const TBackLinkCheckListRule &rule)
{
    auto copy = std::make_unique<TBackLinkCheckListRule>();
    copy->AssignedData(rule);
    // The name is copied out before the call: within one argument list the move could empty `copy`
    // before its name is read.
    const QString name = copy->FName;
    AddRule(name, std::move(copy));
}

void TBackLinkCheckListItem::SetUrl(const QString &url)
{
    FUrl = url;
    FRobotsUrl.clear();
}

void TBackLinkCheckListItem::SaveToStream(TStream &stream) const
{
    using namespace qx::typed;
    WriteMarker(stream);
    WriteString(stream, FUrl);
    WriteMarker(stream);
    int32_t count = 0;
    while (size_t(count) < FRules.size() && FRules[size_t(count)].second)
        ++count;
    // The count says how many records follow: the list up to its first entry without a rule.
    WriteInt(stream, count);
    for (int32_t i = 0; i < count; ++i)
        FRules[size_t(i)].second->SaveToStream(stream);
}

// False means that the page is lost; true may still mean fewer rules than were saved. The old
// rules and outcome are gone in either case.
bool TBackLinkCheckListItem::LoadFromStream(TStream &stream)
{
    using namespace qx::typed;
    RestoryCheckStatus();
    FRules.clear();
    if (!ReadMarker(stream))
        return false;
    QString url;
    if (!qx::ReadWholeString(stream, url))
        return false; // cut inside the address: the page itself is damaged
    SetUrl(url);
    if (url.trimmed().isEmpty())
        return true;
    // The address alone makes a usable page, so a record cut before its 4-byte rule count loads
    // with no rules.
    if (!ReadMarker(stream) || stream.Remaining() < 4)
        return true;
    const int32_t count = ReadInt(stream);
    for (int32_t i = 0; i < count; ++i) {
        auto rule = std::make_unique<TBackLinkCheckListRule>();
        if (!rule->LoadFromStream(stream))
            break;
        const QString name = rule->FName;
        AddRule(name, std::move(rule));
    }
    return true;
}

BackLinkPageState TBackLinkCheckListItem::State() const
{
    std::lock_guard guard(m_lock);
    BackLinkPageState s;
    s.status = FCheckStatus;
    s.linkPosition = FLinkPosition;
    s.loadTime = FLoadTime;
    s.robotsExists = FRobotsExists;
    s.robotsText = FRobotsText;
    s.pageText = FPageText;
    s.resultText = FResultText;
    return s;
}

uint8_t TBackLinkCheckListItem::CheckStatus() const
{
    std::lock_guard guard(m_lock);
    return FCheckStatus;
}

void TBackLinkCheckListItem::SetCheckStatus(uint8_t status)
{
    std::lock_guard guard(m_lock);
    FCheckStatus = status;
}

// Status and text change under one lock, so no reader sees a new status beside the old text.
void TBackLinkCheckListItem::SetResult(uint8_t status, const QString &text)
{
    std::lock_guard guard(m_lock);
    FCheckStatus = status;
    FResultText = text;
}

void TBackLinkCheckListItem::SetPageText(const QString &text, double loadTime)
{
    std::lock_guard guard(m_lock);
    FPageText = text;
    FLoadTime = loadTime;
}

void TBackLinkCheckListItem::SetLoadTime(double seconds)
{
    std::lock_guard guard(m_lock);
    FLoadTime = seconds;
}

void TBackLinkCheckListItem::SetRobots(bool exists, const QString &text)
{
    std::lock_guard guard(m_lock);
    FRobotsExists = exists;
    FRobotsText = text;
}

void TBackLinkCheckListItem::SetLinkPosition(double percent)
{
    std::lock_guard guard(m_lock);
    FLinkPosition = percent;
}
