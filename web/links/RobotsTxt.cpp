#include "RobotsTxt.h"

#include "foundation/core/CharSearch.h"
#include "ParseUrl.h"

#include <algorithm>
#include <vector>

namespace {

// The line without its comment, trimmed, with every blank removed.
QString Compact(const QString &line)
{
    QString s = line;
    const qsizetype hash = s.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        s.truncate(hash);
    s = s.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    return s;
}

bool IsAgentLine(const QString &compact)
{
    return compact.startsWith(QLatin1String("user-agent:"), Qt::CaseInsensitive);
}

bool IsRuleLine(const QString &compact)
{
    return compact.startsWith(QLatin1String("allow:"), Qt::CaseInsensitive) ||
           compact.startsWith(QLatin1String("disallow:"), Qt::CaseInsensitive);
}

struct TRobotsGroup {
    QStringList agents; // lower case, as written after "user-agent:"
    QStringList rules;  // the original lines
};

bool AgentMatches(const QString &groupAgent, const QString &agent)
{
    // "Quorvex/2.0" in a group names the product token "quorvex".
    QString token = groupAgent;
    const qsizetype slash = token.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        token.truncate(slash);
    return !token.isEmpty() && token == agent;
}

// The rule lines that apply to `agent`.
QStringList RulesFor(const QStringList &lines, const QString &agent)
{
    std::vector<TRobotsGroup> groups;
    bool lastWasAgent = false;
    bool anyAgent = false;
    for (const QString &line : lines) {
        const QString c = Compact(line);
        if (IsAgentLine(c)) {
            anyAgent = true;
            if (!lastWasAgent)
                groups.emplace_back();
            groups.back().agents.append(c.mid(11).toLower());
            lastWasAgent = true;
        } else if (IsRuleLine(c)) {
            if (!groups.empty())
                groups.back().rules.append(line);
            lastWasAgent = false;
        }
    }
    if (!anyAgent)
        return lines;

    const QString wanted = agent.trimmed().toLower();
    QStringList own, star;
    bool named = false;
    for (const TRobotsGroup &g : groups) {
        bool mine = false, all = false;
        for (const QString &a : g.agents) {
            mine = mine || AgentMatches(a, wanted);
            all = all || a == QLatin1String("*");
        }
        named = named || mine;
        if (mine)
            own += g.rules;
        else if (all)
            star += g.rules;
    }
    return named ? own : star;
}

} // namespace

QString RobotsAgentToken()
{
    return QStringLiteral("quorvex");
}

namespace {

// A compact rule line against the tested text.
bool RuleCloses(QStringView c, QStringView tested)
{
    QStringView v;
    if (StartsWithAscii(c, QLatin1String("allow:")))
        return c.size() == 6;
    if (StartsWithAscii(c, QLatin1String("disallow:")))
        v = c.mid(9);
    else
        return false;
    if (v == QLatin1String("/"))
        return true;
    if (v.startsWith(QLatin1Char('*')) || v.startsWith(QLatin1String("/*"))) {
        QStringView p = v.mid(v.startsWith(QLatin1Char('/')) ? 2 : 1);
        if (p.isEmpty())
            return false;
        const qsizetype star = p.indexOf(QLatin1Char('*'));
        if (star >= 0) {
            const QStringView part = p.left(star);
            return !part.isEmpty() && tested.contains(part);
        }
        while (p.endsWith(QLatin1Char('$')))
            p.chop(1);
        return !p.isEmpty() && tested.endsWith(p);
    }
    if (v.endsWith(QLatin1Char('$'))) {
        // The whole path, or the path with a closing "/".
        const QStringView exact = v.chopped(1);
        return tested == exact ||
               (exact.size() == tested.size() + 1 && exact.endsWith(QLatin1Char('/')) && exact.startsWith(tested));
    }
    return !v.isEmpty() && tested.startsWith(v);
}

} // namespace

bool CheckForLocked(const QString &line, const QString &tested, bool lowerLines)
{
    const QString c = Compact(lowerLines ? line.toLower() : line);
    return !c.isEmpty() && RuleCloses(c, tested);
}

QStringList RobotsRulesFor(const QStringList &lines, bool lowerLines, const QString &agent)
{
    QStringList out;
    for (const QString &line : RulesFor(lines, agent)) {
        // Compacting twice gives the same text: the rules can be tested as they are.
        const QString c = Compact(lowerLines ? line.toLower() : line);
        if (!c.isEmpty())
            out << c;
    }
    return out;
}

bool CheckLockedByRules(const QStringList &rules, const QString &url, const std::atomic<bool> &running)
{
    if (!running.load())
        return false;
    // The lower-cased path and query, as ParseURL gives them, without building the other parts.
    const QString lowUrl = LowerCased(url);
    QStringView view(lowUrl);
    const qsizetype hash = IndexOfChar(view, u'#');
    if (hash >= 0)
        view.truncate(hash);
    const TUrlSpans parts = SplitUrl(view);
    // The path and "?" and the query; the query follows the path in the link itself, so with a path
    // that begins with "/" the tested text is a part of the link.
    QString built;
    QStringView tested;
    if (parts.Path.startsWith(QLatin1Char('/'))) {
        tested = parts.Query.isEmpty() ? parts.Path
                                       : QStringView(parts.Path.data(), parts.Query.data() + parts.Query.size());
    } else {
        built = QLatin1Char('/') + parts.Path.toString();
        if (!parts.Query.isEmpty())
            built += QLatin1Char('?') + parts.Query.toString();
        tested = built;
    }
    for (const QString &rule : rules) {
        if (!running.load())
            return false;
        // The rules are compact already (compacting twice gives the same text).
        if (!rule.isEmpty() && RuleCloses(rule, tested))
            return true;
    }
    return false;
}

bool CheckLokedLinkInRobotsTXTFile(const QStringList &lines, const QString &url, const std::atomic<bool> &running,
                                   bool lowerLines, const QString &agent)
{
    if (!running.load())
        return false;
    return CheckLockedByRules(RobotsRulesFor(lines, lowerLines, agent), url, running);
}
