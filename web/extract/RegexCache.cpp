/*
 * Runs regular expressions through a table of compiled engines keyed by pattern text.
 */
#include "RegexCache.h"

bool TRegexCache::FirstGroup(const QString &pattern, const QString &subject, QString &group)
{
    group.clear();
    std::shared_ptr<TRegExpr> &engine = m_engines[pattern];
    if (!engine) {
        // The new empty entry already counts, so a 65th pattern clears the table; `engine` then
        // dangles, hence the fresh call.
        if (m_engines.size() > kMaxPatterns) {
            m_engines.clear();
            return FirstGroup(pattern, subject, group);
        }
        auto fresh = std::make_shared<TRegExpr>();
        fresh->SetExpression(pattern);
        try {
            fresh->Compile();
        } catch (...) {
            m_engines.remove(pattern);
            throw;
        }
        m_engines[pattern] = fresh;
        return FirstGroup(pattern, subject, group);
    }
    if (!engine->Exec(subject))
        return false;
    group = engine->Match(1);
    return true;
}
