#pragma once
// Moving words between synonym bases: the word-base export file (".wblist", a typed-value stream) and
// the import of plain text lines "word<sep>synonym<sep>synonym". Imports insert only words the base
// does not hold yet, all in one transaction that is committed at the end, after a stop or after a
// damaged part of a file (the rows read before it stay imported). When the base refuses an insert or
// the commit (a full disk), nothing of the import is stored and the result says why.
#include "SynBase.h"

#include <QDateTime>
#include <functional>

namespace qx::synbase {

// What the caller learns while a transfer runs: whether to go on, the percent done, and each row an
// import stored (with its new fwid; word and synonym text as stored), handed over once committed.
struct TransferHooks {
    std::function<bool()> running;
    std::function<void(int percent)> progress;
    std::function<void(const Row &row)> added;
};

struct ImportResult {
    qint64 added = 0;
    QString error; // the base could not be written: nothing was added (the base file, the cause)
    QString fileDate; // the date a .wblist file names, else empty
};

// The header's three fixed extended values, as their bytes.
extern const QByteArray kWbListMark1;  // 69.44
extern const QByteArray kWbListMark2;  // 69.49
extern const QByteArray kWbListRecord; // 4.25

// Writes `rows` (as stored in a base) in order; the date as "dd.MM.yyyy hh:mm:ss". The file is replaced
// in one step when the export ends (a stopped export holds the records written); false with `error`
// when it cannot be written, the old file then unchanged.
bool SaveToWbList(const QString &path, const QVector<Row> &rows, const QDateTime &date, const TransferHooks &hooks,
                  QString *error);

// Imports a .wblist file. Every word passes the base's word rules (a record without a valid word is
// skipped), its synonym text is read as a value list, synonyms failing the rules are dropped and the
// count is the number kept. A failed check or a read fault ends the import with what it inserted.
ImportResult LoadFromWbList(SqliteDatabase &db, const QString &path, const TransferHooks &hooks);

// The word of a text line: the text before the first `separator`, trimmed, after the word rules (empty
// when rejected or longer than 200 characters); `rest` gets what follows the separator, trimmed.
QString GetWordFromLine(const QString &line, const QString &separator, QString &rest);
// The synonyms in `rest` divided by `separator`, each after the word rules, without repeats.
QStringList GetSynList(const QString &rest, const QString &separator);
// Imports a text file of lines (lower-cased) "word<wordSep>synonym<synSep>synonym...".
ImportResult LoadFromText(SqliteDatabase &db, const QString &path, const QString &wordSeparator,
                          const QString &synonymSeparator, const TransferHooks &hooks);

// Inserts one word (decoded text) with its synonym text unless the base holds it; the transaction is
// opened when none is. The new row, or nothing (present, empty or a failing statement).
std::optional<Row> AddNewWordToBase(SqliteDatabase &db, const QString &word, qint64 count, const QString &synonymText);

// "Добавлено слов: %d", with the file's date when it named one.
QString ImportEndMessage(const ImportResult &result);

// The text import's format ("dboptions.ini" [imptxtWND]): whether the separators are remembered, and
// the two separators ("|" by default).
struct ImportFormat {
    bool remember = false;
    QString wordSeparator = QStringLiteral("|");
    QString synonymSeparator = QStringLiteral("|");
    // The separators are read only when remembered.
    static ImportFormat Load(const QString &iniPath);
    // Writes "use", and the trimmed separators only when remembered; false when the file cannot be written.
    bool Save(const QString &iniPath) const;
};
// The format dialog's example line (separators in bold), "No separation" when either is empty.
QString ImportFormatExample(const QString &wordSeparator, const QString &synonymSeparator);
// OK needs both separators.
inline bool ImportFormatAcceptable(const QString &wordSeparator, const QString &synonymSeparator)
{
    return !wordSeparator.isEmpty() && !synonymSeparator.isEmpty();
}

} // namespace qx::synbase
