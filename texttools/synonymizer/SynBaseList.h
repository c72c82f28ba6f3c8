#pragma once
// What the base list window does with the engine's list of synonym bases, without widgets: the check
// of one base (word count or why it cannot be used), the rules of the name dialog and of a new file
// name, and the commands create, delete, rename and make active with their enabling rules.
//
// Every file name is checked to be a plain name in the base folder before a file is opened, created
// or deleted; an entry whose key is not (a hand-edited "../x.db") is listed with an error and deleting
// it removes only the entry.
#include <QString>
#include <QStringList>

class TSynonimizer;
class TValList;

namespace qx::synbaselist {

// One row of the window: the entry's key, its word count ("0" before it is known) and its error.
struct BaseRow {
    QString key;
    QString count = QStringLiteral("0");
    QString error;
};

// Checks the base of `key`: its count, or the error "Файл базы данных не найден!", "Файл поврежден или
// неизвестный формат!", "Ошибка доступа к базе словаря!" (any thread; opens its own connection).
BaseRow CheckBase(const TSynonimizer &engine, const QString &key);

// The entry of `key` in the engine's list (null when gone) and its flags.
TValList *Entry(const TSynonimizer &engine, const QString &key);
// The name the entry is shown by (TSynonimizer::ShownBaseName).
QString EntryName(const TSynonimizer &engine, const QString &key);
bool EntryReadOnly(const TSynonimizer &engine, const QString &key);
bool EntryActive(const TSynonimizer &engine, const QString &key);

// The enabling rules of the buttons for one selected row.
struct ButtonStates {
    bool remove = false, rename = false, activate = false, edit = false;
};
ButtonStates StatesFor(const TSynonimizer &engine, const BaseRow &row);

// The name dialog: the file name its label shows ("No file" when the field is empty), whether OK is
// enabled, and a title or file field without "(", ")", "[" and "]".
QString ResultFileLabel(const QString &fileField);
bool NameDialogAcceptable(const QString &title, const QString &fileField);
QString StripBrackets(const QString &text);
bool IsBracket(QChar c);

// A new base's file name from the dialog's file field: lower case, ".db" appended unless it ends so.
QString NewBaseFileName(const QString &fileField);
// Whether every character is in the file-name set (blank, "-", ".", digits, "=", Latin letters, "_",
// Russian letters).
bool FileNameCharsAllowed(const QString &fileName);

// Creates a base file and its entry (name = the trimmed title, active 0) and saves the list. Empty on
// success with `fileName` set; else the message to show (nothing made, no entry added).
QString CreateBase(TSynonimizer &engine, const QString &title, const QString &fileField, QString &fileName);
// Deletes the base's file (only a plain name in the base folder) and its entry, and saves the list.
void DeleteBase(TSynonimizer &engine, const QString &key);
// Sets a new title; true when it changed (the list saved; an active base made current again).
bool RenameBase(TSynonimizer &engine, const QString &key, const QString &title);
// Makes the base current and active and saves the list.
void ActivateBase(TSynonimizer &engine, const QString &key);

// The order of two rows by column (0 title, 1 file name, 2 count) in ascending order.
bool RowLess(const TSynonimizer &engine, int column, const BaseRow &a, const BaseRow &b);

} // namespace qx::synbaselist
