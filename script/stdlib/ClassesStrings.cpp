// TStrings and TStringList over ScriptStrings. Text files are read as UTF-8 (Windows-1251 where the
// bytes are not UTF-8) and written as UTF-8, each line ended by CRLF as the Windows program wrote them.
#include "ClassesParts.h"
#include "ScriptStrings.h"
#include "StdlibCommon.h"
#include "script/engine/RunFolder.h"
#include "foundation/core/AtomicFile.h"
#include <QFileInfo>

namespace pscript::stdlib {

namespace {

// Argument 0 is the object the member is called on, so the script's own arguments start at 1. When
// there is no native object behind it, the raise does not return, and callers can use the
// reference without a check of their own.
ScriptStrings &stringsOf(NativeCall &c)
{
    auto *s = static_cast<ScriptStrings *>(ScriptEngine::nativeObject(c.arg(0)));
    if (!s) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
    return *s;
}

// Reads argument n as a position in s. With three lines, 0 to 2 pass; 3 passes only with allowEnd,
// which the insert routines use so that an index equal to Count appends.
int checkedIndex(NativeCall &c, ScriptStrings &s, int n, bool allowEnd = false)
{
    // Compared as a 64-bit number and narrowed only afterwards, so a huge index cannot wrap round
    // into a valid one.
    const int64_t i = c.toInt(n);
    if (i < 0 || i > s.count() || (i == s.count() && !allowEnd))
        c.raise(QStringLiteral("List index (%1) out of bounds").arg(i), QStringLiteral("EStringListError"));
    return int(i);
}

// For operations where the script picks the place of a line itself. find() searches by halving and
// depends on the lines staying in order.
[[noreturn]] void sortedError(NativeCall &c)
{
    c.raise(QStringLiteral("Operation not allowed on sorted list"), QStringLiteral("EStringListError"));
}

// OnChange of a list whose updates are not held back by BeginUpdate.
void changed(NativeCall &c, ScriptStrings &s)
{
    // The bulk operations below raise updateCount as well, then lower it and come here once.
    // Inside a script's own BeginUpdate the count is still above zero at that point, so the event
    // waits for EndUpdate.
    if (s.updateCount > 0 || !s.onChange.isSet()) return;
    std::vector<Value> args{c.arg(0)};
    const ScriptCallback handler = s.onChange;   // the handler may change it
    static_cast<void>(handler.call(args));   // false only outside the run that set it: nobody to tell
}

// Shared by Add, AddObject and Append. Returns the place of the line; for a duplicate that a
// sorted list ignores, this is the place of the line already there, and OnChange is not called
// because nothing changed.
int addLine(NativeCall &c, ScriptStrings &s, const QString &line, const Value &obj)
{
    int at = -1;
    switch (s.add(line, obj, at)) {
    // The raise leaves the function, so this case does not run on into the next one.
    case ScriptStrings::AddResult::Refused:
        c.raise(QStringLiteral("String list does not allow duplicates"), QStringLiteral("EStringListError"));
    case ScriptStrings::AddResult::Ignored:
        return at;
    case ScriptStrings::AddResult::Added:
        break;
    }
    changed(c, s);
    return at;
}

// The caller has checked `at` already. A sorted list refuses every insert, even one whose index
// would happen to fit the order.
void insertLine(NativeCall &c, ScriptStrings &s, int at, const QString &line, const Value &obj)
{
    if (s.sorted) sortedError(c);
    s.insert(at, line, obj);
    changed(c, s);
}

// Anything that is not a heap value is stored as the nil object, the same value that lines added
// without an object get.
Value objectArg(NativeCall &c, int n)
{
    Value v = c.arg(n);
    if (v.t != VT::Heap) v = Value::fromHeap(nullptr);
    return v;
}

// Common path of Text, SetText and both Load methods. The whole replacement counts as one change,
// and OnChange is called even if the new text equals the old.
void setTextOf(NativeCall &c, ScriptStrings &s, const QString &text)
{
    ++s.updateCount;
    s.setText(text);
    --s.updateCount;
    changed(c, s);
}

} // namespace

// Puts the general members on TStrings, which TStringList inherits, and the constructor, sorting
// and OnChange on TStringList alone. The classes in k must be registered already. In a plain
// property's setter the new value is argument 1; in an indexed one argument 1 is the index and
// argument 2 the value.
void RegisterStringsMembers(ScriptEngine &e, const ClassesUnitClasses &k)
{
    ClassInfo *t = k.strings;
    auto M = [&](const char *decl, NativeFn fn) { e.registerMethod(t, QString::fromLatin1(decl), std::move(fn)); };
    auto P = [&](ClassInfo *cls, const char *decl, NativeFn get, NativeFn set) {
        e.registerProperty(cls, QString::fromLatin1(decl), std::move(get), std::move(set));
    };

    M("function Add(const S: string): Integer;", [](NativeCall &c) { c.setInt(addLine(c, stringsOf(c), c.toStr(1), Value::fromHeap(nullptr))); });
    M("function AddObject(const S: string; AObject: TObject): Integer;", [](NativeCall &c) { c.setInt(addLine(c, stringsOf(c), c.toStr(1), objectArg(c, 2))); });
    M("procedure Append(const S: string);", [](NativeCall &c) { addLine(c, stringsOf(c), c.toStr(1), Value::fromHeap(nullptr)); });
    M("procedure AddStrings(Strings: TStrings);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        ScriptStrings *src = ScriptStringsOf(c.arg(1));
        if (!src) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        const QStringList lines = src->lines();   // a copy: the source may be this very list
        // The objects are collected before the first add as well: when the source is this list,
        // adding to it in sorted order would shift them.
        std::vector<Value> objs;
        for (int i = 0; i < lines.size(); ++i) objs.push_back(src->object(i));
        ++s.updateCount;
        for (int i = 0; i < lines.size(); ++i) {
            int at;
            if (s.add(lines[i], objs[size_t(i)], at) == ScriptStrings::AddResult::Refused) {
                // The raise does not return, so the count has to come down first; otherwise the
                // list would stay silent for good. Lines added before the refused one remain.
                --s.updateCount;
                c.raise(QStringLiteral("String list does not allow duplicates"), QStringLiteral("EStringListError"));
            }
        }
        --s.updateCount;
        changed(c, s);
    });
    M("procedure Assign(Source: TPersistent);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        ScriptStrings *src = ScriptStringsOf(c.arg(1));
        if (!src) {
            c.raise(QStringLiteral("Cannot assign a %1 to a %2").arg(classNameOf(c.arg(1)), classNameOf(c.arg(0))),
                    QStringLiteral("EConvertError"));
        }
        // Assigning a list to itself leaves it alone and calls no OnChange.
        if (src == &s) return;
        const QStringList lines = src->lines();
        std::vector<Value> objs;
        // object() answers nil for lines beyond the stored objects, which happens when a host has
        // lengthened its own list.
        for (int i = 0; i < lines.size(); ++i) objs.push_back(src->object(i));
        ++s.updateCount;
        s.clear();
        for (int i = 0; i < lines.size(); ++i) {
            int at;
            // The target keeps its own flags; only lines and objects come from the source. Going
            // through add() puts each line at its sorted place when the target is sorted.
            s.add(lines[i], objs[size_t(i)], at);
        }
        --s.updateCount;
        changed(c, s);
    });
    M("procedure Insert(Index: Integer; const S: string);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        insertLine(c, s, checkedIndex(c, s, 1, true), c.toStr(2), Value::fromHeap(nullptr));
    });
    M("procedure InsertObject(Index: Integer; const S: string; AObject: TObject);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        insertLine(c, s, checkedIndex(c, s, 1, true), c.toStr(2), objectArg(c, 3));
    });
    M("procedure Delete(Index: Integer);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        s.removeAt(checkedIndex(c, s, 1));
        changed(c, s);
    });
    M("procedure Clear;", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        // Clearing an empty list changes nothing, so no event is sent.
        if (s.count() == 0) return;
        s.clear();
        changed(c, s);
    });
    M("function IndexOf(const S: string): Integer;", [](NativeCall &c) { c.setInt(stringsOf(c).indexOf(c.toStr(1))); });
    M("function IndexOfName(const Name: string): Integer;", [](NativeCall &c) { c.setInt(stringsOf(c).indexOfName(c.toStr(1))); });
    M("function IndexOfObject(AObject: TObject): Integer;", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        // The argument may be a reference to a variable, hence the deref. Objects are compared by
        // identity, not by content, and nil finds the first line without an object.
        const Value *v = c.arg(1).deref();
        const HeapObj *h = v->t == VT::Heap ? v->h : nullptr;
        for (int i = 0; i < s.count(); ++i)
            if (s.object(i).h == h) { c.setInt(i); return; }
        c.setInt(-1);
    });
    M("function Equals(Strings: TStrings): Boolean;", [](NativeCall &c) {
        ScriptStrings *other = ScriptStringsOf(c.arg(1));
        // Compares the lines in order and with exact case, whatever CaseSensitive says; objects
        // and flags do not count. A nil argument gives False.
        c.setBool(other && other->lines() == stringsOf(c).lines());
    });
    M("procedure Exchange(Index1, Index2: Integer);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        // Both indexes are checked before either line is touched, so a bad second index leaves the
        // list as it was.
        const int a = checkedIndex(c, s, 1), b = checkedIndex(c, s, 2);
        s.exchange(a, b);
        changed(c, s);
    });
    M("procedure Move(CurIndex, NewIndex: Integer);", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        const int from = checkedIndex(c, s, 1), to = checkedIndex(c, s, 2);
        // Tested before the sorted check, so a move to the same place is accepted on a sorted list
        // too.
        if (from == to) return;
        if (s.sorted) sortedError(c);
        s.move(from, to);
        changed(c, s);
    });
    // Calls nest: each BeginUpdate needs an EndUpdate of its own before OnChange is heard again.
    M("procedure BeginUpdate;", [](NativeCall &c) { ++stringsOf(c).updateCount; });
    M("procedure EndUpdate;", [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        // Only the call that brings the count down to zero reports, and it does so whether or not
        // a line changed. An EndUpdate without a BeginUpdate is ignored, so the count cannot go
        // negative.
        if (s.updateCount > 0 && --s.updateCount == 0) changed(c, s);
    });
    M("function GetText: string;", [](NativeCall &c) { c.setStr(stringsOf(c).text()); });
    M("procedure SetText(const Text: string);", [](NativeCall &c) { setTextOf(c, stringsOf(c), c.toStr(1)); });
    M("procedure LoadFromFile(const FileName: string);", [](NativeCall &c) {
        const QString path = RunFilePath(c.toStr(1));
        QByteArray bytes;
        QString error;
        // The size is checked before the file is read into memory. QFileInfo gives 0 for a missing
        // file, so that case is reported by the read below as EFOpenError.
        c.checkLength(QFileInfo(path).size());
        if (!qx::ReadWholeFile(path, bytes, &error))
            c.raise(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error), QStringLiteral("EFOpenError"));
        // Reached only after a successful read; a file that cannot be opened leaves the old lines
        // in place.
        setTextOf(c, stringsOf(c), DecodeTextBytes(bytes));
    });
    M("procedure SaveToFile(const FileName: string);", [](NativeCall &c) {
        const QString path = RunFilePath(c.toStr(1));
        QString error;
        if (!qx::SaveFileAtomic(path, stringsOf(c).text().toUtf8(), &error))
            c.raise(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error), QStringLiteral("EFCreateError"));
    });
    M("procedure LoadFromStream(Stream: TStream);", [](NativeCall &c) {
        ::TStream *st = ScriptStream(c.arg(1));
        if (!st) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        // Loading starts at the stream's current position, not at its beginning.
        c.checkLength(st->Remaining());
        QByteArray bytes(qsizetype(st->Remaining()), Qt::Uninitialized);
        // Read may deliver fewer bytes than asked for. Cutting the array to that number keeps its
        // uninitialized tail away from the decoder.
        bytes.resize(qsizetype(st->Read(bytes.data(), bytes.size())));
        setTextOf(c, stringsOf(c), DecodeTextBytes(bytes));
    });
    M("procedure SaveToStream(Stream: TStream);", [](NativeCall &c) {
        ::TStream *st = ScriptStream(c.arg(1));
        if (!st) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        const QByteArray bytes = stringsOf(c).text().toUtf8();
        auto *f = dynamic_cast<::TFileStream *>(st);
        // Only a write that makes the stream longer is checked. At position 90 of 100 bytes,
        // writing 5 stays inside, while writing 30 checks a length of 120. A file stream that is
        // not being created skips the check.
        if ((!f || f->IsCreating()) && st->Position() + bytes.size() > st->Size()) c.checkLength(st->Position() + bytes.size());
        StreamGuard(c, [&] { st->WriteBuffer(bytes.constData(), bytes.size()); });
    });

    P(t, "Count: Integer", [](NativeCall &c) { c.setInt(stringsOf(c).count()); }, {});
    P(t, "Strings[Index: Integer]: string; default",
      [](NativeCall &c) { ScriptStrings &s = stringsOf(c); c.setStr(s.lines().at(checkedIndex(c, s, 1))); },
      [](NativeCall &c) {
          ScriptStrings &s = stringsOf(c);
          const int i = checkedIndex(c, s, 1);
          if (s.sorted) sortedError(c);
          // Only the text is replaced; the object of the line stays with it.
          s.lines()[i] = c.toStr(2);
          changed(c, s);
      });
    // Setting an object is allowed on a sorted list, since the order depends on the lines alone.
    P(t, "Objects[Index: Integer]: TObject",
      [](NativeCall &c) { ScriptStrings &s = stringsOf(c); c.result() = s.object(checkedIndex(c, s, 1)); },
      [](NativeCall &c) { ScriptStrings &s = stringsOf(c); s.setObject(checkedIndex(c, s, 1), objectArg(c, 2)); changed(c, s); });
    P(t, "Names[Index: Integer]: string", [](NativeCall &c) { ScriptStrings &s = stringsOf(c); c.setStr(s.name(checkedIndex(c, s, 1))); }, {});
    P(t, "Values[Name: string]: string",
      [](NativeCall &c) { c.setStr(stringsOf(c).value(c.toStr(1))); },
      [](NativeCall &c) {
          ScriptStrings &s = stringsOf(c);
          const int before = s.indexOfName(c.toStr(1));
          // An empty value means removal, and there is no line of that name to remove: no change,
          // no event.
          if (before < 0 && c.toStr(2).isEmpty()) return;
          int at;
          // setValue() does not report a refusal by add(), so it is looked for here before
          // anything changes. The name can be missing while the line exists: for name "a=b" and
          // value "c", the line "a=b=c" counts under the name "a".
          if (before < 0 && s.sorted && s.duplicates == Duplicates::Error && s.find(c.toStr(1) + s.nameValueSeparator + c.toStr(2), at))
              c.raise(QStringLiteral("String list does not allow duplicates"), QStringLiteral("EStringListError"));
          s.setValue(c.toStr(1), c.toStr(2));
          changed(c, s);
      });
    P(t, "ValueFromIndex[Index: Integer]: string",
      [](NativeCall &c) { ScriptStrings &s = stringsOf(c); c.setStr(s.valueFromIndex(checkedIndex(c, s, 1))); },
      [](NativeCall &c) {
          ScriptStrings &s = stringsOf(c);
          const int i = checkedIndex(c, s, 1);
          // An empty value removes the whole line, as it does in Values. Otherwise the name is
          // kept: "Size=10" set to 12 becomes "Size=12".
          if (c.toStr(2).isEmpty()) s.removeAt(i);
          else s.lines()[i] = s.name(i) + s.nameValueSeparator + c.toStr(2);
          changed(c, s);
      });
    P(t, "Text: string", [](NativeCall &c) { c.setStr(stringsOf(c).text()); }, [](NativeCall &c) { setTextOf(c, stringsOf(c), c.toStr(1)); });
    // Comma and double quote are fixed here, whatever Delimiter and QuoteChar hold, and reading
    // also splits at blanks.
    P(t, "CommaText: string",
      [](NativeCall &c) { c.setStr(stringsOf(c).delimitedText(QLatin1Char(','), QLatin1Char('"'))); },
      [](NativeCall &c) {
          ScriptStrings &s = stringsOf(c);
          ++s.updateCount;
          s.setDelimitedText(c.toStr(1), QLatin1Char(','), QLatin1Char('"'), false);
          --s.updateCount;
          changed(c, s);
      });
    P(t, "DelimitedText: string",
      [](NativeCall &c) { ScriptStrings &s = stringsOf(c); c.setStr(s.delimitedText(s.delimiter, s.quoteChar)); },
      [](NativeCall &c) {
          ScriptStrings &s = stringsOf(c);
          ++s.updateCount;
          s.setDelimitedText(c.toStr(1), s.delimiter, s.quoteChar, s.strictDelimiter);
          --s.updateCount;
          changed(c, s);
      });
    // One getter and setter pair serves three character fields through a pointer to member.
    // Scripts see the character as its UTF-16 code; the setter keeps the low 16 bits.
    auto charProp = [&](const char *decl, QChar ScriptStrings::*field) {
        P(t, decl, [field](NativeCall &c) { c.setInt((stringsOf(c).*field).unicode()); },
          [field](NativeCall &c) { stringsOf(c).*field = QChar(char16_t(c.toInt(1))); });
    };
    charProp("Delimiter: Char", &ScriptStrings::delimiter);
    charProp("QuoteChar: Char", &ScriptStrings::quoteChar);
    charProp("NameValueSeparator: Char", &ScriptStrings::nameValueSeparator);
    P(t, "StrictDelimiter: Boolean", [](NativeCall &c) { c.setBool(stringsOf(c).strictDelimiter); },
      [](NativeCall &c) { stringsOf(c).strictDelimiter = c.toBool(1); });

    // ---- TStringList ----
    ClassInfo *l = k.stringList;
    e.registerConstructor(l, QStringLiteral("constructor Create;"), [](NativeCall &c) {
        // The deleter makes the script object the owner of this ScriptStrings.
        c.result() = ScriptEngine::wrapObject(c.constructedClass(), new ScriptStrings,
                                              [](void *p) { delete static_cast<ScriptStrings *>(p); });
    });
    e.registerMethod(l, QStringLiteral("procedure Sort;"), [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        // Sorts once and leaves Sorted as it was, so on an unsorted list a later Add still appends
        // at the end.
        s.sort();
        changed(c, s);
    });
    // Index is set in both cases. In the sorted list "a", "c", looking for "b" gives False and 1,
    // the place where it would go. The result means something only while the lines are in order.
    e.registerMethod(l, QStringLiteral("function Find(const S: string; var Index: Integer): Boolean;"), [](NativeCall &c) {
        int at;
        c.setBool(stringsOf(c).find(c.toStr(1), at));
        c.arg(2).setInt(at);
    });
    P(l, "Sorted: Boolean", [](NativeCall &c) { c.setBool(stringsOf(c).sorted); }, [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        const bool on = c.toBool(1);
        if (on == s.sorted) return;
        s.sorted = on;
        // Switching on sorts the lines at once, keeping duplicates already present. Switching off
        // leaves the order alone and sends no event.
        if (on) { s.sort(); changed(c, s); }
    });
    // Clamping keeps the stored value a valid Duplicates ordinal: 7 becomes 2, dupError. Lines
    // already in the list are not checked again.
    P(l, "Duplicates: TDuplicates", [](NativeCall &c) { c.setInt(int(stringsOf(c).duplicates)); },
      [](NativeCall &c) { stringsOf(c).duplicates = Duplicates(std::clamp<int64_t>(c.toInt(1), 0, 2)); });
    P(l, "CaseSensitive: Boolean", [](NativeCall &c) { c.setBool(stringsOf(c).caseSensitive); }, [](NativeCall &c) {
        ScriptStrings &s = stringsOf(c);
        if (s.caseSensitive == c.toBool(1)) return;
        s.caseSensitive = c.toBool(1);
        // The flag changes how lines compare, so a sorted list must be put in order again before
        // find() can be relied on.
        if (s.sorted) { s.sort(); changed(c, s); }
    });
    P(l, "OnChange: TNotifyEvent", [](NativeCall &c) { c.result() = stringsOf(c).onChange.procedure(); },
      [](NativeCall &c) { stringsOf(c).onChange = c.callback(c.arg(1)); });
}

} // namespace pscript::stdlib
