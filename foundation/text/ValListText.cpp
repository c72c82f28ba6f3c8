#include "ValListText.h"

#include "foundation/core/AtomicFile.h"
#include "ScalckScan.h"

#include <QHash>
#include <memory>
#include <stdexcept>

namespace {

QStringView trimSpaces(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// The text's blanks and control characters at both ends, then its first and last character, removed.
QStringView stripOuter(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    if (b < e)
        ++b;
    if (b < e)
        --e;
    return s.mid(b, e - b);
}

// Stores `object` (a fresh list or a text) in `value`, freeing a list the value held before.
void replaceData(TVal *value, TValList *object)
{
    value->FreeObject();
    value->SetData(static_cast<TObject *>(object));
}

void writeList(TValList *list, const QString &name, QString &out, int depth, bool &tooDeep)
{
    out += QLatin1Char('(');
    out += name;
    out += QLatin1Char('=');
    if (list) {
        const int32_t saved = list->Cursor;
        for (TVal *value = list->First(); value; value = list->Next()) {
            if (TValList *sub = value->AsList()) {
                if (depth >= kValListTextMaxDepth) {
                    tooDeep = true;
                    continue;
                }
                out += QLatin1String("a:");
                writeList(sub, value->Key, out, depth + 1, tooDeep);
            } else {
                out += QLatin1String("d:(");
                out += value->Key;
                out += QLatin1Char('=');
                out += value->AsString();
                out += QLatin1Char(')');
            }
        }
        list->Cursor = saved;
    }
    out += QLatin1Char(')');
}

// The path of the first value of `a` that `b` does not hold equally, or an empty text when they agree.
QString firstDifference(TValList *a, TValList *b, const QString &path)
{
    const int32_t na = a ? a->GetCount() : 0;
    const int32_t nb = b ? b->GetCount() : 0;
    for (int32_t i = 0; i < na || i < nb; ++i) {
        TVal *va = i < na ? a->GetVal(i) : nullptr;
        TVal *vb = i < nb ? b->GetVal(i) : nullptr;
        const QString here = path + QLatin1Char('/') + (va ? va->Key : vb->Key);
        if (!va || !vb || va->Key != vb->Key)
            return here;
        TValList *la = va->AsList();
        TValList *lb = vb->AsList();
        if (bool(la) != bool(lb))
            return here;
        if (la) {
            const QString deeper = firstDifference(la, lb, here);
            if (!deeper.isEmpty())
                return deeper;
        } else if (va->AsString() != vb->AsString()) {
            return here;
        }
    }
    return {};
}

// Key lookup for a list the reader is filling. TValList finds keys by walking the list, which makes a
// list of n values cost n^2 to fill; the reader keeps its own index of the keys it stored instead. With a
// method given, the method may rename or move values, so lookups then go through the list itself.
class KeyIndex {
public:
    KeyIndex(TValList *list, bool active) : m_list(list), m_active(active) {}
    // GetZVal(key) of the list.
    TVal *Slot(const QString &key)
    {
        if (!m_active || m_list->Duplicates || key.isEmpty())
            return remember(m_list->GetZVal(key));
        if (!m_indexed) {
            if (m_list->GetCount() < kIndexFrom)
                return m_list->GetZVal(key); // small lists: a walk is cheaper than a hash
            m_indexed = true;
            for (int32_t i = 0; i < m_list->GetCount(); ++i)
                remember(m_list->GetVal(i));
        }
        if (TVal *found = m_keys.value(key))
            return found;
        return remember(m_list->AddVal(key));
    }

private:
    static constexpr int32_t kIndexFrom = 32;

    // The first value of each key is the one GetZVal finds.
    TVal *remember(TVal *value)
    {
        if (m_indexed && !m_keys.contains(value->Key))
            m_keys.insert(value->Key, value);
        return value;
    }

    TValList *m_list;
    bool m_active;
    bool m_indexed = false;
    QHash<QString, TVal *> m_keys;
};

void storeText(KeyIndex &index, QStringView block, const TValMethod &method);

// The token at index i of the piece, after comments and blanks.
void skipToToken(const QChar *s, int32_t n, int32_t &i, TScalckTokenKind &kind, int32_t &length)
{
    ScalckScanToken(s, n, i, kind, length);
    while (kind == tkComment || kind == tkBlanks) {
        i += length;
        ScalckScanToken(s, n, i, kind, length);
    }
}

// Reads one list. Nested blocks are read in place (views into the caller's text), so a deep file costs
// no copies; the tokens are the same as those of a tokenizer over a copy of the block.
bool loadList(QStringView text, TValList *&list, bool strip, const TValMethod &method, int depth,
              KeyIndex *parentIndex)
{
    if (strip && !text.isEmpty())
        text = stripOuter(text);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QString name = trimSpaces(eq < 0 ? text : text.left(eq)).toString();
    const QStringView items = eq < 0 ? QStringView() : trimSpaces(text.mid(eq + 1));

    auto *created = new TValList;
    if (list) {
        TVal *holder = parentIndex ? parentIndex->Slot(name) : list->GetZVal(name);
        replaceData(holder, created);
        if (method)
            method(holder);
    } else {
        list = created;
    }

    KeyIndex index(created, !method);
    const QChar *s = items.data();
    const auto n = int32_t(items.size());
    int32_t i = 0;
    TScalckTokenKind kind;
    int32_t length;
    ScalckScanToken(s, n, i, kind, length); // the first token is taken as it is, blanks included
    while (kind != tkEnd) {
        if (kind != tkWord)
            return false;
        const QChar what = s[i];
        if (what != QLatin1Char('a') && what != QLatin1Char('d'))
            return false;
        i += length;
        skipToToken(s, n, i, kind, length);
        if (kind != tkOther || s[i] != QLatin1Char(':'))
            return false;
        i += length;
        skipToToken(s, n, i, kind, length);
        const int32_t block = kind == tkRoundOpen ? ScalckBlockLength(s, n, i, QLatin1Char('('), QLatin1Char(')')) : 0;
        if (block <= 0)
            return false;
        const QStringView inner = items.mid(i + 1, block - 2);
        if (what == QLatin1Char('a')) {
            if (depth + 1 > kValListTextMaxDepth)
                return false;
            TValList *into = created;
            if (!loadList(inner, into, false, method, depth + 1, &index))
                return false;
        } else {
            storeText(index, inner, method);
        }
        i += block;
        skipToToken(s, n, i, kind, length);
    }
    return true;
}

void storeText(KeyIndex &index, QStringView text, const TValMethod &method)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QString key = trimSpaces(eq < 0 ? text : text.left(eq)).toString();
    const QString value = eq < 0 ? QString() : trimSpaces(text.mid(eq + 1)).toString();
    TVal *target = index.Slot(key);
    target->FreeObject();
    target->SetData(value);
    if (method)
        method(target);
}

} // namespace

bool SaveListToString(TValList *list, const QString &name, QString &text, QString *problem)
{
    text.clear();
    bool tooDeep = false;
    writeList(list, name, text, 0, tooDeep);

    // Read it back the way a caller would, into a holder so that the name is checked too.
    auto holder = std::make_unique<TValList>();
    TValList *into = holder.get();
    const bool parsed = LoadListFromString(text, into, true);
    TVal *read = holder->GetCount() == 1 ? holder->GetVal(0) : nullptr;
    bool same = read && (name.isEmpty() || read->Key == name);
    QString where = name;
    if (same) {
        const QString difference = firstDifference(list, read->AsList(), name);
        if (!difference.isEmpty()) {
            same = false;
            where = difference;
        }
    }
    if (tooDeep || !parsed)
        same = false; // nothing differs before the point where reading stopped: the name is all we know
    if (!same && problem)
        *problem = where;
    return same;
}

bool ReadPlainTextList(QStringView text, bool strip, const std::function<void(QStringView)> &value)
{
    if (strip)
        text = stripOuter(text);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QStringView items = trimSpaces(text.mid(eq + 1));
    const QChar *s = items.data();
    const qsizetype n = items.size();
    for (qsizetype i = 0, index = 0; i < n; ++index) {
        if (n - i < 3 || s[i] != u'd' || s[i + 1] != u':' || s[i + 2] != u'(')
            return false;
        i += 3;
        // The key: the item's number in decimal, without leading zeros.
        const qsizetype keyStart = i;
        qsizetype key = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9' && i - keyStart < 9)
            key = key * 10 + (s[i++].unicode() - u'0');
        if (i == keyStart || key != index || (i - keyStart > 1 && s[keyStart] == u'0') || i >= n || s[i] != u'=')
            return false;
        const qsizetype valueStart = ++i;
        for (; i < n && s[i] != u')'; ++i) {
            const char16_t u = s[i].unicode();
            if (u == 0 || u == u'(' || u == u'{' || u == u'}' || u == u'*' || u == u'/' || u == u'=')
                return false;
        }
        if (i >= n)
            return false;
        value(trimSpaces(items.mid(valueStart, i - valueStart)));
        ++i; // the item's ")"
    }
    return true;
}

bool LoadListFromString(const QString &text, TValList *&list, bool stripOuter, const TValMethod &method)
{
    return loadList(text, list, stripOuter, method, 0, nullptr);
}

void GetSympleValueItem(const QString &block, TValList *list, const TValMethod &method)
{
    if (!list)
        return;
    KeyIndex direct(list, false);
    storeText(direct, block, method);
}

TValList *LoadListFromFile(const QString &fileName)
{
    QString text, error;
    if (!qx::ReadTextFile(fileName, text, &error))
        throw std::runtime_error(error.toStdString());
    TValList *list = nullptr;
    (void)LoadListFromString(text, list, true); // what was read before a damaged part is kept
    return list;
}

bool SaveListToFile(TValList *list, const QString &name, const QString &fileName, QString *error)
{
    QString text, problem;
    if (!SaveListToString(list, name, text, &problem)) {
        if (error)
            *error = QStringLiteral("The value \"%1\" cannot be stored in the list text form").arg(problem);
        return false;
    }
    return qx::SaveTextAtomic(fileName, text, error);
}
