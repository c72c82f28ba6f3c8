#pragma once
// Program-wide strings: every user-facing text that code (not a window's design) builds is a named
// string with a built-in Russian text and one key in the language file's section [Const_List]. At
// start-up TLacaleAppObject::SetConstantValues replaces each string that the English language file
// gives under its key. Readers simply use the string; nothing but SetConstantValues (and tests)
// changes it.
//
// Adding strings, in any subsystem, in that subsystem's own files (nothing here is edited):
//
//   // web/HttpStrings.h
//   #include "foundation/core/ProgramString.h"
//   namespace qx::str {
//   extern TProgramString http_error_404;
//   extern TProgramStringTable sColumnDataAction;
//   }
//
//   // web/HttpStrings.cpp
//   #include "HttpStrings.h"
//   namespace qx::str {
//   QX_PROGRAM_STRING(http_error_404, u"404 Не найден, Not Found.");   // key "http_error_404"
//   QX_PROGRAM_STRING_TABLE(sColumnDataAction, u"Нет операции", u"По скрипту", ...);
//   }                                                     // keys "sColumnDataAction[0]", ...
//
//   // use
//   QString text = qx::str::http_error_404;              // or .Text()
//   QString caption = qx::str::sColumnDataAction[3];     // empty outside the table
//
// The C++ name is the key. A key belongs to one definition in the whole program (a second
// definition of the same name in qx::str is a link error, which is the point: reuse the first).
// Strings shared by several subsystems are in CommonStrings.h. Strings register themselves when
// their file's static objects are built, so every string of the linked program is known before
// main() runs. Put each subsystem's string definitions in a file that the subsystem's code
// references (its header is included where the strings are used), so the linker keeps it.
//
// The English text of a string may use fewer format placeholders ("%s", "%d", "%.2f" ...) than the
// built-in text, in the same order, never more or other kinds: such a text is refused and the
// built-in text stays, so a damaged language file cannot make a later Format read arguments that
// are not there.
//
// Reading and setting are safe from any thread.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

class TProgramString {
public:
    TProgramString(const char *key, const char16_t *builtIn);
    TProgramString(const QString &key, const QString &builtIn);
    ~TProgramString();
    TProgramString(const TProgramString &) = delete;
    TProgramString &operator=(const TProgramString &) = delete;

    const QString &Key() const { return m_key; }
    const QString &BuiltIn() const { return m_builtIn; }
    QString Text() const;
    operator QString() const { return Text(); }
    void SetText(const QString &text);
    // Back to the built-in Russian text.
    void Reset() { SetText(m_builtIn); }

private:
    QString m_key;
    QString m_builtIn;
    QString m_text;
};

// A small table of names indexed by a stored code; element i has the key name + "[" + i + "]".
class TProgramStringTable {
public:
    TProgramStringTable(const char *name, std::initializer_list<const char16_t *> builtIns);
    TProgramStringTable(const TProgramStringTable &) = delete;
    TProgramStringTable &operator=(const TProgramStringTable &) = delete;

    const QString &Name() const { return m_name; }
    int Count() const { return int(m_items.size()); }
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    // The text of element `index`; empty outside 0 .. Count() - 1.
    QString Text(int index) const;
    QString operator[](int index) const { return Text(index); }
    TProgramString &Item(int index) { return *m_items.at(size_t(index)); }

private:
    QString m_name;
    std::vector<std::unique_ptr<TProgramString>> m_items;
};

#define QX_PROGRAM_STRING(name, text) TProgramString name(#name, text)
#define QX_PROGRAM_STRING_TABLE(name, ...) TProgramStringTable name(#name, {__VA_ARGS__})

namespace qx {

// `text` with its "%s" filled in order by `values`; a translation whose format does not fit them gives
// the built-in text, filled.
QString ProgramText(const TProgramString &text, std::initializer_list<QString> values);

} // namespace qx

namespace qx::ProgramStrings {

// Every registered key, in registration order (a key registered twice is listed once).
QStringList Keys();
// The built-in text of `key`; empty when no string has that key.
QString BuiltIn(const QString &key);
// The current text of `key`; empty when no string has that key.
QString Text(const QString &key);
bool Contains(const QString &key);
// Sets every string registered under `key`. False when no string has that key or the text was
// refused (placeholders that are not a leading part of the built-in text's).
bool Replace(const QString &key, const QString &text);
// Every string back to its built-in text.
void ResetAll();
// The format placeholders of a text in order ("%s", "%d", "%.2f" give "s", "d", "f"; "%%" is none).
QStringList FormatPlaceholders(const QString &text);

} // namespace qx::ProgramStrings
