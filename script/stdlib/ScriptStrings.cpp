/*
 * Keeps text lines with one script value beside each, and provides sorting, name and value lookup,
 * and conversion to and from plain and delimited text. The lines are reached through list_, which
 * points to the object's own list or to one a host keeps; objects_ runs parallel to it. Methods
 * that change both call fitObjects() first where the old positions matter, because a host can
 * alter its list directly. add() picks the place, by binary search when sorted is set, and hands
 * over to insert(). Script errors and OnChange are left to the callers.
 */
#include "ScriptStrings.h"
#include "StdlibCommon.h"
#include <algorithm>
#include <numeric>

namespace pscript {

// Must run before a line is inserted or removed. With 3 objects and 5 lines the vector grows to 5;
// with fewer lines than objects the tail is dropped.
void ScriptStrings::fitObjects()
{
    // a host may have changed an outside list itself: objects follow the lines by position
    if (objects_.size() != size_t(list_->size())) objects_.resize(size_t(list_->size()));
}

Value ScriptStrings::object(int i) const
{
    // A const method cannot even out the vector, so a line without a stored object reads as nil.
    if (i < 0 || size_t(i) >= objects_.size()) return Value::fromHeap(nullptr);
    return objects_[size_t(i)];
}

void ScriptStrings::setObject(int i, const Value &v)
{
    fitObjects();
    // A position outside the list is silently ignored.
    if (i >= 0 && i < count()) objects_[size_t(i)] = v;
}

int ScriptStrings::compare(const QString &a, const QString &b) const
{
    return QString::compare(a, b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Finds the first of equal lines. In "a", "c", "c", "e", looking for "c" gives true and 1; "d"
// gives false and 3. The lines must be in the order compare() defines.
bool ScriptStrings::find(const QString &s, int &index) const
{
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (compare(list_->at(mid), s) < 0) lo = mid + 1;
        else hi = mid;
    }
    index = lo;
    return lo < count() && compare(list_->at(lo), s) == 0;
}

ScriptStrings::AddResult ScriptStrings::add(const QString &s, const Value &obj, int &index)
{
    // The duplicate rule does not apply to an unsorted list.
    if (!sorted) {
        index = count();
        insert(index, s, obj);
        return AddResult::Added;
    }
    if (find(s, index)) {
        if (duplicates == Duplicates::Ignore) return AddResult::Ignored;
        if (duplicates == Duplicates::Error) return AddResult::Refused;
    }
    // With Accept, an equal line goes in front of those already there, because find() gives the
    // first place.
    insert(index, s, obj);
    return AddResult::Added;
}

void ScriptStrings::insert(int i, const QString &s, const Value &obj)
{
    // Before the line goes in: afterwards the sizes would already count the new line, and adding
    // its object would make one too many.
    fitObjects();
    list_->insert(i, s);
    objects_.insert(objects_.begin() + i, obj);
}

void ScriptStrings::removeAt(int i)
{
    fitObjects();
    list_->removeAt(i);
    objects_.erase(objects_.begin() + i);
}

void ScriptStrings::clear()
{
    // On an outside list this empties the host's own list. The flags stay.
    list_->clear();
    objects_.clear();
}

void ScriptStrings::exchange(int a, int b)
{
    fitObjects();
    list_->swapItemsAt(a, b);
    std::swap(objects_[size_t(a)], objects_[size_t(b)]);
}

// `to` is the position in the finished list: moving 0 to 2 in "a", "b", "c" first leaves "b", "c"
// and then gives "b", "c", "a". Line and object are copied before the removal destroys them.
void ScriptStrings::move(int from, int to)
{
    if (from == to) return;
    fitObjects();
    Value o = objects_[size_t(from)];
    const QString s = list_->at(from);
    removeAt(from);
    insert(to, s, o);
}

int ScriptStrings::indexOf(const QString &s) const
{
    // Both ways return the first match and follow caseSensitive through compare().
    if (sorted) {
        int i;
        return find(s, i) ? i : -1;
    }
    for (int i = 0; i < count(); ++i)
        if (compare(list_->at(i), s) == 0) return i;
    return -1;
}

int ScriptStrings::indexOfName(const QString &name) const
{
    for (int i = 0; i < count(); ++i) {
        const QString &line = list_->at(i);
        // The first separator ends the name, so "a=b=c" has the name "a". Lines without a
        // separator are passed over.
        const int k = line.indexOf(nameValueSeparator);
        if (k >= 0 && QString::compare(line.left(k), name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void ScriptStrings::sort()
{
    fitObjects();
    // Positions are sorted instead of lines, so that each object can follow its line. The stable
    // sort keeps equal lines in their former order.
    std::vector<int> order(static_cast<size_t>(count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return compare(list_->at(a), list_->at(b)) < 0; });
    QStringList lines;
    std::vector<Value> objs;
    lines.reserve(count());
    objs.reserve(order.size());
    for (int i : order) {
        lines << list_->at(i);
        objs.push_back(objects_[size_t(i)]);
    }
    *list_ = std::move(lines);
    objects_ = std::move(objs);
}

QString ScriptStrings::name(int i) const
{
    const QString &line = list_->at(i);
    const int k = line.indexOf(nameValueSeparator);
    return k >= 0 ? line.left(k) : QString();
}

QString ScriptStrings::valueFromIndex(int i) const
{
    const QString &line = list_->at(i);
    const int k = line.indexOf(nameValueSeparator);
    return k >= 0 ? line.mid(k + 1) : QString();
}

QString ScriptStrings::value(const QString &name) const
{
    const int i = indexOfName(name);
    return i >= 0 ? valueFromIndex(i) : QString();
}

void ScriptStrings::setValue(const QString &name, const QString &value)
{
    const int i = indexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0) removeAt(i);
        return;
    }
    const QString line = name + nameValueSeparator + value;
    // An unsorted list changes the line where it stands, and its object stays with it.
    if (i >= 0 && !sorted) {
        (*list_)[i] = line;
    } else {
        // a sorted list takes the new line at its sorted place (Delphi refused the change outright)
        Value obj;
        if (i >= 0) {
            // Fetched before the removal, after which i would mean the next line.
            obj = object(i);
            removeAt(i);
        }
        int at;
        add(line, i >= 0 ? obj : Value::fromHeap(nullptr), at);
    }
}

QString ScriptStrings::text() const
{
    QString out;
    for (const QString &s : *list_) {
        out += s;
        out += QLatin1String("\r\n");
    }
    return out;
}

void ScriptStrings::setText(const QString &text)
{
    clear();
    int start = 0;
    const int n = int(text.size());
    QStringList lines;
    for (int i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n') continue;
        lines << text.mid(start, i - start);
        // CR followed by LF is one break, so "a\r\n\r\nb" gives "a", an empty line and "b".
        if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own, but a break at the very end adds none; this
    // way the output of text() reads back with the same number of lines.
    if (start < n) lines << text.mid(start);
    // A sorted list takes the lines one by one, so its order and duplicate rule hold.
    if (sorted) {
        int at;
        for (const QString &l : lines) add(l, Value::fromHeap(nullptr), at);
    } else {
        *list_ = std::move(lines);
        objects_.assign(size_t(list_->size()), Value::fromHeap(nullptr));
    }
}

QString ScriptStrings::delimitedText(QChar delim, QChar quote) const
{
    // A single empty line would otherwise look the same as an empty list; a pair of quotes reads
    // back as one empty item.
    if (count() == 1 && list_->at(0).isEmpty()) return QString(quote) + quote;
    QStringList parts;
    for (const QString &s : *list_) {
        bool needQuotes = false;
        for (QChar ch : s)
            if (ch == delim || ch == quote || (!strictDelimiter && ch.unicode() <= 32) || ch.unicode() == 0) { needQuotes = true; break; }
        if (needQuotes) {
            // Quotes inside are doubled: say "hi" becomes "say ""hi""".
            QString q = s;
            q.replace(quote, QString(quote) + quote);
            parts << quote + q + quote;
        } else {
            parts << s;
        }
    }
    return parts.join(delim);
}

void ScriptStrings::setDelimitedText(const QString &text, QChar delim, QChar quote, bool strict)
{
    // Delphi's reading: a quoted item runs to its closing quote (a doubled quote inside stands for
    // one); an unquoted item ends at the delimiter or, unless strict, at a blank; blanks around items
    // are skipped; a delimiter at the very end adds an empty item.
    clear();
    const int n = int(text.size());
    int p = 0;
    // a NUL ended Delphi's text; here it counts as a blank, so every step moves on
    auto blank = [&](int i) { return i < n && text[i].unicode() <= 32; };
    auto addItem = [&](const QString &s) { int at; add(s, Value::fromHeap(nullptr), at); };
    if (!strict) while (blank(p)) ++p;
    while (p < n) {
        QString item;
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) { item += quote; p += 2; continue; }
                    ++p;
                    break;
                }
                item += text[p++];
            }
            // characters after the closing quote up to the delimiter belong to no item
            if (strict) while (p < n && text[p] != delim) ++p;
        } else {
            const int s = p;
            while (p < n && text[p] != delim && (strict || text[p].unicode() > 32)) ++p;
            item = text.mid(s, p - s);
        }
        addItem(item);
        // A blank may stand in for the delimiter: "a b,c" gives three items.
        if (!strict) while (blank(p)) ++p;
        if (p < n && text[p] == delim) {
            // So "a," gives "a" and an empty item, and "," alone gives two empty items.
            if (p + 1 == n) addItem(QString());
            ++p;
            if (!strict) while (blank(p)) ++p;
        }
    }
}

Value WrapOutsideStrings(ClassInfo *cls, QStringList *list)
{
    // Deleting the wrapper frees the ScriptStrings, not the list it points to.
    return ScriptEngine::wrapObject(cls, new ScriptStrings(list), [](void *p) { delete static_cast<ScriptStrings *>(p); });
}

Value WrapOutsideStrings(ClassInfo *cls, QStringList *list, std::weak_ptr<const void> owner)
{
    // Worked out before owner is moved from, since a moved-from weak pointer counts as expired.
    const bool watch = !owner.expired();
    return detail::wrap(cls, new ScriptStrings(list), &typeid(ScriptStrings), [](void *p) { delete static_cast<ScriptStrings *>(p); },
                        std::move(owner), watch);
}

// Passes no deleter: the host remains the owner of strings.
Value WrapOutsideStrings(ClassInfo *cls, ScriptStrings *strings) { return ScriptEngine::wrapObject(cls, strings); }

ScriptStrings *ScriptStringsOf(const Value &v)
{
    return static_cast<ScriptStrings *>(nativeOfClass(v, u"TStrings"));
}

// Changes made through this pointer bypass the sorted order, the duplicate rule and the objects.
QStringList *ScriptStringList(const Value &v)
{
    ScriptStrings *s = ScriptStringsOf(v);
    return s ? &s->lines() : nullptr;
}

} // namespace pscript
