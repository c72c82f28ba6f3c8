/*
 * Holds the program's named texts and one registry of pointers to them, which the strings enter
 * when built and leave when destroyed. The functions of qx::ProgramStrings find strings by key in
 * that registry, and Replace accepts a new text only when its placeholders fit the built-in one.
 * ProgramText fills a string's current text with values and turns to the built-in text when
 * formatting fails.
 */
#include "ProgramString.h"

#include "DelphiFormat.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

// The one lock guards both the list and the current text of every string; keys and built-in texts
// do not change after construction and are read without it.
struct Registry {
    std::shared_mutex lock;
    std::vector<TProgramString *> strings; // registration order
};

// Built on first use, so strings defined as static objects in different source files can register
// in whatever order those files are initialised. It is complete before the first string's
// constructor ends, and is therefore destroyed after the static strings.
Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

// ---- one string ------------------------------------------------------------------------------------

TProgramString::TProgramString(const char *key, const char16_t *builtIn)
    : TProgramString(QString::fromLatin1(key), QString::fromUtf16(builtIn))
{
}

TProgramString::TProgramString(const QString &key, const QString &builtIn)
    : m_key(key), m_builtIn(builtIn), m_text(builtIn)
{
    Registry &r = registry();
    std::unique_lock guard(r.lock);
    r.strings.push_back(this);
}

TProgramString::~TProgramString()
{
    Registry &r = registry();
    std::unique_lock guard(r.lock);
    r.strings.erase(std::remove(r.strings.begin(), r.strings.end(), this), r.strings.end());
}

QString TProgramString::Text() const
{
    // The text is copied while the lock is held, so a SetText on another thread cannot change it
    // halfway through.
    std::shared_lock guard(registry().lock);
    return m_text;
}

void TProgramString::SetText(const QString &text)
{
    std::unique_lock guard(registry().lock);
    m_text = text;
}

// ---- tables ----------------------------------------------------------------------------------------

TProgramStringTable::TProgramStringTable(const char *name, std::initializer_list<const char16_t *> builtIns)
    : m_name(QString::fromLatin1(name))
{
    // The registry keeps raw pointers, so each element is allocated on its own and keeps its
    // address when the vector grows.
    int i = 0;
    for (const char16_t *text : builtIns)
        m_items.push_back(std::make_unique<TProgramString>(m_name + u'[' + QString::number(i++) + u']',
                                                           QString::fromUtf16(text)));
}

QString TProgramStringTable::Text(int index) const
{
    return InRange(index) ? m_items[size_t(index)]->Text() : QString();
}

// ---- the registry ----------------------------------------------------------------------------------

namespace qx::ProgramStrings {

QStringList Keys()
{
    Registry &r = registry();
    std::shared_lock guard(r.lock);
    QStringList keys;
    for (const TProgramString *s : r.strings)
        if (!keys.contains(s->Key()))
            keys << s->Key();
    return keys;
}

namespace {
// The caller must hold r.lock. When several strings share a key, the one registered first is
// found.
const TProgramString *findLocked(Registry &r, const QString &key)
{
    for (const TProgramString *s : r.strings)
        if (s->Key() == key)
            return s;
    return nullptr;
}
} // namespace

QString BuiltIn(const QString &key)
{
    Registry &r = registry();
    std::shared_lock guard(r.lock);
    const TProgramString *s = findLocked(r, key);
    return s ? s->BuiltIn() : QString();
}

QString Text(const QString &key)
{
    Registry &r = registry();
    std::shared_lock guard(r.lock);
    const TProgramString *s = findLocked(r, key);
    return s ? s->Text() : QString();
}

bool Contains(const QString &key)
{
    Registry &r = registry();
    std::shared_lock guard(r.lock);
    return findLocked(r, key) != nullptr;
}

bool Replace(const QString &key, const QString &text)
{
    // The strings are gathered under the shared lock and set after it is released, because SetText
    // takes the same lock exclusively and could not get it while this thread still held it.
    std::vector<TProgramString *> targets;
    {
        Registry &r = registry();
        std::shared_lock guard(r.lock);
        for (TProgramString *s : r.strings)
            if (s->Key() == key)
                targets.push_back(s);
    }
    if (targets.empty())
        return false;
    // Fewer placeholders than the built-in text is harmless (the arguments go unused); more, or
    // other kinds, would make Format read arguments that are not there.
    const QStringList wanted = FormatPlaceholders(text);
    bool replaced = false;
    // The new text's placeholder types must be a leading part of the built-in ones. With "s", "d"
    // built in, a text with "s" or with none passes, while "d" or "s", "d", "s" is refused. Each
    // string under the key is judged by its own built-in text.
    for (TProgramString *s : targets)
        if (FormatPlaceholders(s->BuiltIn()).mid(0, wanted.size()) == wanted) {
            s->SetText(text);
            replaced = true;
        }
    return replaced;
}

void ResetAll()
{
    Registry &r = registry();
    std::vector<TProgramString *> all;
    {
        std::shared_lock guard(r.lock);
        // Copied so that the lock is free again before Reset, which takes it exclusively through
        // SetText.
        all = r.strings;
    }
    for (TProgramString *s : all)
        s->Reset();
}

QStringList FormatPlaceholders(const QString &text)
{
    // The run time's Format: "%" [index ":"] ["-"] [width] ["." precision] type.
    QStringList out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'%')
            continue;
        qsizetype j = i + 1;
        if (j < n && text[j] == u'%') {
            i = j;
            continue;
        }
        auto digits = [&] {
            if (j < n && text[j] == u'*') {
                ++j;
                return;
            }
            while (j < n && text[j].isDigit())
                ++j;
        };
        // These digits may be an index or already the width, which only a following colon tells:
        // in "%8d" they are the width and the later steps find nothing more to read. "%-8.2f"
        // passes through the minus, 8, the point and 2 to reach "f".
        digits();
        if (j < n && text[j] == u':')
            ++j;
        if (j < n && text[j] == u'-')
            ++j;
        digits();
        if (j < n && text[j] == u'.') {
            ++j;
            digits();
        }
        // Without a known type letter `i` stays at the percent sign and the scan goes on right
        // behind it, so "%5%s" still gives "s". A percent sign at the end of the text gives
        // nothing.
        if (j < n) {
            const QChar type = text[j].toLower();
            if (QStringLiteral("duefgnmpsx").contains(type)) {
                out << QString(type);
                i = j;
            }
        }
    }
    return out;
}

} // namespace qx::ProgramStrings

QString qx::ProgramText(const TProgramString &text, std::initializer_list<QString> values)
{
    std::vector<FormatArg> args;
    for (const QString &v : values)
        args.push_back(FormatArg::fromStr(v));
    try {
        return Format(text.Text(), args);
    } catch (const FormatError &) {
        // An exception from this second attempt reaches the caller, so the built-in text itself
        // has to fit the values.
        return Format(text.BuiltIn(), args);
    }
}
