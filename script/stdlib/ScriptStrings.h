#pragma once
// The native side of a script TStrings / TStringList: a string list with an object per line and the
// flags of Delphi's TStringList. The lines live in a QStringList that is either the object's own or a
// list the host keeps (a host class handing out its own list as TStrings wraps it without copying).
#include "script/engine/ScriptEngine.h"
#include <QStringList>
#include <memory>
#include <vector>

namespace pscript {

// Ordinals of the script type TDuplicates.
enum class Duplicates : uint8_t { Ignore = 0, Accept = 1, Error = 2 };

class ScriptStrings {
public:
    ScriptStrings() : list_(&own_) {}
    // The host's list; it must outlive every script reference to this object.
    explicit ScriptStrings(QStringList *outside) : list_(outside) {}
    ScriptStrings(const ScriptStrings &) = delete;
    ScriptStrings &operator=(const ScriptStrings &) = delete;

    QStringList &lines() { return *list_; }
    const QStringList &lines() const { return *list_; }
    int count() const { return int(list_->size()); }

    // The object of line `i` (nil when none was set). Objects are kept beside the lines; a host that
    // changes an outside list itself leaves them where they were.
    Value object(int i) const;
    void setObject(int i, const Value &v);

    // Adds a line (at its sorted place when sorted); `index` tells where it went. A sorted list applies
    // its duplicate rule: Ignored (index: the line already there) or Refused (dupError).
    enum class AddResult { Added, Ignored, Refused };
    AddResult add(const QString &s, const Value &obj, int &index);
    void insert(int i, const QString &s, const Value &obj);
    void removeAt(int i);
    void clear();
    void exchange(int a, int b);
    void move(int from, int to);
    int indexOf(const QString &s) const;
    int indexOfName(const QString &name) const;
    // Binary search of a sorted list: true when found; `index` is the place the line has or would have.
    bool find(const QString &s, int &index) const;
    void sort();
    int compare(const QString &a, const QString &b) const;

    QString name(int i) const;
    QString valueFromIndex(int i) const;
    QString value(const QString &name) const;
    // An empty value removes the line, as Delphi does.
    void setValue(const QString &name, const QString &value);

    // Text: every line ended by "\r\n" as Delphi writes it; setting it splits at CR, LF or CRLF.
    QString text() const;
    void setText(const QString &text);
    QString delimitedText(QChar delimiter, QChar quote) const;
    void setDelimitedText(const QString &text, QChar delimiter, QChar quote, bool strict);

    bool sorted = false;
    Duplicates duplicates = Duplicates::Ignore;
    bool caseSensitive = false;
    bool strictDelimiter = false;
    QChar delimiter = QLatin1Char(',');
    QChar quoteChar = QLatin1Char('"');
    QChar nameValueSeparator = QLatin1Char('=');
    int updateCount = 0;
    ScriptCallback onChange;   // TNotifyEvent (a TStringList's); callable only during the run that set it

private:
    void fitObjects();
    QStringList own_;
    QStringList *list_;
    std::vector<Value> objects_;
};

// The TStrings object of `cls` (TStrings or a descendant) over a list the host keeps: the script object
// never frees the list. A ScriptStrings the host keeps from run to run should drop the objects a run
// put into it (clear, or setObject nil) when that run ends: they belong to the run. The first form makes a wrapper of its own for each call (objects set through
// Objects[] live as long as that script object); the second hands out a ScriptStrings the host keeps
// beside its list, so every script reference sees the same objects and flags.
Value WrapOutsideStrings(ClassInfo *cls, QStringList *list);
// The list of a host object: `owner` is what that object lives as long as (lifetimeOf(Self), or the
// object's own weak pointer); once it is gone, calls through the list raise "Access violation"
// instead of reaching the freed list.
Value WrapOutsideStrings(ClassInfo *cls, QStringList *list, std::weak_ptr<const void> owner);
Value WrapOutsideStrings(ClassInfo *cls, ScriptStrings *strings);
// The native list behind a script TStrings object; nullptr for nil, freed or other objects.
ScriptStrings *ScriptStringsOf(const Value &v);
QStringList *ScriptStringList(const Value &v);

} // namespace pscript
