#pragma once
// Compiled patterns kept for reuse: the extractors run the same few patterns on every element of a
// page, and compiling one costs far more than running it.
#include "foundation/regex/RegExpr.h"

#include <QHash>
#include <QString>
#include <memory>

class TRegexCache {
public:
    // The first group of the first match of `pattern` (the engine's defaults) in `subject`; false when
    // nothing matches. A pattern that does not compile raises ERegExpr.
    bool FirstGroup(const QString &pattern, const QString &subject, QString &group);

private:
    static constexpr int kMaxPatterns = 64;
    QHash<QString, std::shared_ptr<TRegExpr>> m_engines;
};
