/*
 * Turns a nested value list into one line of text, so a whole tree can be compared with a single
 * string.
 */
#pragma once
#include "foundation/core/ValList.h"

#include <QString>

// "k=v;sub/0=x": every value of a list tree by its key path, in order.
inline QString Flatten(TValList *list, const QString &prefix = {})
{
    QString out;
    if (!list)
        return out;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        TVal *v = list->GetVal(i);
        const QString path = prefix.isEmpty() ? v->Key : prefix + QLatin1Char('/') + v->Key;
        QString part = v->AsList() ? Flatten(v->AsList(), path) : path + QLatin1Char('=') + v->AsString();
        // Only a sublist without values gives an empty part; a leaf always has its "=".
        if (part.isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(';');
        out += part;
    }
    return out;
}

inline std::string S(const QString &s)
{
    return s.toStdString();
}
