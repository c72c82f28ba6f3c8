/*
 * Moves words between synonym bases and files: SaveToWbList writes rows to a binary stream, and
 * the two loaders read such a stream or plain text lines. Both loaders reduce input to a
 * normalised word and its synonyms, then pass them to an ImportRun, which inserts through
 * addNewWord. The transaction opens with the first new word and ends in finish, which must run
 * after the reading loop whether that loop completed, stopped or threw. Only a refused write sets
 * the result's error; faults in the file merely end the reading. The remaining code keeps the text
 * format's separators and builds messages for the user.
 */
#include "SynBaseTransfer.h"

#include "SynonimizerStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/TextCodec.h"
#include "foundation/core/ValList.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/ini/IniFile.h"
#include "foundation/text/ValListText.h"

#include <QFile>
#include <limits>
#include <memory>

namespace qx::synbase {

// Export writes these ten-byte marks as they stand and import compares them byte for byte, so
// changing one makes existing files unreadable to the import.
const QByteArray kWbListMark1 = QByteArray::fromHex("48E17A14AE47E18A0540");
const QByteArray kWbListMark2 = QByteArray::fromHex("E17A14AE47E1FA8A0540");
const QByteArray kWbListRecord = QByteArray::fromHex("000000000000008801" "40");

namespace {

// Import takes this value to mean no usable number. Refusing it as the highest index also keeps
// highest + 1 from overflowing.
constexpr qint64 kNoCount = std::numeric_limits<qint64>::max();

// Without a running hook the transfer is never stopped by the caller.
bool going(const TransferHooks &hooks)
{
    return !hooks.running || hooks.running();
}

// A total of zero reports 0 instead of dividing by it. Row 1 of 3 gives 100 / 3 = 33 percent, and
// the clamp keeps odd totals from a file within 0 to 100.
void progress(const TransferHooks &hooks, qint64 done, qint64 total)
{
    if (hooks.progress)
        hooks.progress(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
}

void writeBytes(TStream &s, const QByteArray &bytes)
{
    s.WriteBuffer(bytes.constData(), bytes.size());
}

// A short read counts as a mismatch. The bytes are consumed either way, so callers give up on
// failure rather than try another reading.
bool readBytesEqual(TStream &s, const QByteArray &expected)
{
    QByteArray got(expected.size(), '\0');
    return s.Read(got.data(), got.size()) == got.size() && got == expected;
}

QString collapse(QString text)
{
    text = text.trimmed();
    // One pass of replace only halves a run of blanks: four become two, and the next pass makes
    // them one. Hence the loop.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

// The synonyms of a value-list text that pass the word rules, without repeats.
QStringList validSynonyms(const QString &text)
{
    QStringList out;
    TValList *list = nullptr;
    (void)LoadListFromString(text, list, true);
    // Takes ownership of the list the loader handed back, so it is freed on every way out, also
    // when NormaliseWord throws.
    std::unique_ptr<TValList> owner(list);
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        // Repeats are looked for after normalising, so two spellings that normalise to the same
        // word are kept once, at the first one's place.
        const QString syn = NormaliseWord(list->GetVal(i)->AsString());
        if (!syn.isEmpty() && !out.contains(syn))
            out << syn;
    }
    return out;
}

// Declared ahead because ImportRun::insert calls it; the definition follows further down in the
// same unnamed namespace.
std::optional<Row> addNewWord(SqliteDatabase &db, const QString &word, qint64 count, const QString &synonymText,
                              QString *error);

// One import: the rows inserted in its transaction, handed to the caller only once they are committed.
struct ImportRun {
    // These are references to the loader's own arguments and result, so a run must not outlive the
    // loader call that made it.
    SqliteDatabase &db;
    const TransferHooks &hooks;
    ImportResult &result;
    // Rows wait here until the commit succeeds, so the added hook never hears of a row that was
    // rolled back.
    QVector<Row> inserted;

    // An error ends the run before the caller's hook is asked. The synbase:: prefix is needed
    // because this member hides the free function of the same name.
    bool going() const { return result.error.isEmpty() && synbase::going(hooks); }

    // There are three outcomes: a new row is remembered, a word already present is passed over
    // silently, and a failed statement sets the error, after which further calls do nothing.
    void insert(const QString &word, qint64 count, const QString &text)
    {
        if (!going())
            return;
        QString why;
        if (const std::optional<Row> row = addNewWord(db, word, count, text, &why))
            inserted.push_back(*row);
        else if (!why.isEmpty())
            result.error = why; // a full disk or a damaged base: nothing more goes in
    }

    // Commits what was inserted (also after a stop or a damaged file). A failed insert or commit rolls
    // everything back: nothing of the import is stored, and nothing is reported as added.
    void finish()
    {
        // No open transaction means nothing was inserted, and the commit is skipped. A transaction
        // already open before the import is joined by the inserts and committed or rolled back
        // with them here.
        if (result.error.isEmpty() && db.IsOpen() && db.InTransaction()) {
            try {
                db.Commit();
            } catch (const std::exception &e) {
                result.error = QString::fromUtf8(e.what());
            }
        }
        // Tested again rather than as an else, because a failed commit above has just set the
        // error and needs the same rollback.
        if (!result.error.isEmpty()) {
            if (db.IsOpen() && db.InTransaction()) {
                try {
                    db.Rollback();
                } catch (const std::exception &) {
                    // the connection's close rolls back what is left
                }
            }
            // The cause is wrapped only now, with the base's path, so the user sees which base
            // refused the write.
            result.error = qx::Format(qx::str::synbaseimportfailed,
                                      {FormatArg::fromStr(db.Path()), FormatArg::fromStr(result.error)});
            result.added = 0;
            return;
        }
        result.added = inserted.size();
        if (hooks.added)
            for (const Row &row : inserted)
                hooks.added(row);
    }
};

} // namespace

// The header is a marker, two fixed marks around the date, the highest row index and the "Items"
// title; the records follow. LoadFromWbList reads the same fields in the same order, so the two
// must change together.
bool SaveToWbList(const QString &path, const QVector<Row> &rows, const QDateTime &date, const TransferHooks &hooks,
                  QString *error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Can`t acces to filename! [?]");
        return false;
    }
    try {
        TObjectsStream s(path, fmCreate);
        typed::WriteMarker(s);
        writeBytes(s, kWbListMark1);
        typed::WriteWideText(s, date.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        writeBytes(s, kWbListMark2);
        // Stores the highest index, not the number of rows: three rows write 2, and an empty
        // export writes -1, which makes the import loop run zero times.
        typed::WriteInt64(s, qint64(rows.size()) - 1);
        typed::WriteMarker(s);
        typed::WriteWideText(s, QStringLiteral("Items"));
        for (qsizetype i = 0; i < rows.size() && going(hooks); ++i) {
            progress(hooks, i, rows.size());
            const Row &row = rows[i];
            const QString word = EncodeFromSQL(row.fword);
            typed::WriteMarker(s);
            // A row whose word decodes to nothing is still written, as type 0 without fields, so
            // the number of records keeps matching the header.
            typed::WriteInt(s, word.isEmpty() ? 0 : 1);
            if (!word.isEmpty()) {
                // The loader accepts a record only when this number is negative.
                typed::WriteInt(s, -1);
                typed::WriteInt64(s, row.fsyncount);
                typed::WriteWideText(s, word);
                writeBytes(s, kWbListRecord);
                typed::WriteWideText(s, EncodeFromSQL(row.fdata));
            }
            typed::WriteMarker(s);
        }
        // A stopped loop also arrives here, so the records written so far are committed as a
        // shorter file.
        if (!s.Commit()) {
            if (error)
                *error = s.ErrorString();
            return false;
        }
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

ImportResult LoadFromWbList(SqliteDatabase &db, const QString &path, const TransferHooks &hooks)
{
    ImportResult result;
    // The run is built before any check, but the early returns below skip finish: nothing has been
    // inserted yet, so they report zero words and no error.
    ImportRun run{db, hooks, result, {}};
    if (!QFile::exists(path))
        return result;
    try {
        TObjectsStream s(path, fmShareDenyWrite);
        if (!typed::ReadMarker(s) || !readBytesEqual(s, kWbListMark1))
            return result;
        const QString date = typed::ReadWideText(s);
        if (!readBytesEqual(s, kWbListMark2))
            return result;
        const qint64 highest = typed::ReadInt64(s);
        if (highest == kNoCount || !typed::ReadMarker(s) || typed::ReadWideText(s) != u"Items")
            return result;
        // Set only after the whole header matched, so a foreign file leaves no date for
        // ImportEndMessage to show.
        result.fileDate = date;
        // The size test ends the loop quietly when a stopped export holds fewer records than its
        // header announces.
        for (qint64 index = 0; index <= highest && s.Position() < s.Size(); ++index) {
            if (!run.going() || !typed::ReadMarker(s))
                break;
            progress(hooks, index, highest + 1);
            const int32_t type = typed::ReadInt(s);
            if (type == 1) {
                if (typed::ReadInt(s) >= 0)
                    break;
                // The stored count is only checked and then dropped; the row gets the number of
                // synonyms that survive validSynonyms.
                const qint64 count = typed::ReadInt64(s);
                if (count == kNoCount)
                    break;
                const QString word = typed::ReadWideText(s).trimmed();
                if (!readBytesEqual(s, kWbListRecord))
                    break;
                const QString text = typed::ReadWideText(s).trimmed();
                // Words and synonyms follow the base's rules; the count is what is kept.
                const QString normal = NormaliseWord(collapse(word));
                if (!normal.isEmpty()) {
                    const QStringList synonyms = validSynonyms(text);
                    // Empty text stays an empty string, but text whose synonyms were all rejected
                    // is stored as the text of an empty list. In both cases the word goes in with
                    // count 0.
                    const QString stored = synonyms.isEmpty() && text.isEmpty() ? QString() : SynonymsToText(synonyms);
                    run.insert(normal, synonyms.size(), stored);
                }
            } else if (type != 0) {
                break;
            }
            if (!typed::ReadMarker(s))
                break;
        }
    } catch (const std::exception &) {
        // a damaged or unreadable file: keep what was inserted
    }
    run.finish();
    return result;
}

// With "|" the line "big|large|huge" gives the word "big" and the rest "large|huge". Without a
// separator in the line, or with an empty one, the whole line is the word and rest is empty. The
// 200-character limit applies to the normalised word.
QString GetWordFromLine(const QString &line, const QString &separator, QString &rest)
{
    const qsizetype at = separator.isEmpty() ? -1 : line.indexOf(separator);
    QString word = at < 0 ? line : line.left(at);
    rest = at < 0 ? QString() : line.mid(at + separator.size()).trimmed();
    word = NormaliseWord(word.trimmed());
    return word.size() > 200 ? QString() : word;
}

QStringList GetSynList(const QString &rest, const QString &separator)
{
    QStringList out;
    // An empty separator is handled apart, so the whole rest is taken as one synonym instead of
    // being split between characters.
    const QStringList pieces = separator.isEmpty() ? QStringList(rest) : rest.split(separator);
    for (const QString &piece : pieces) {
        const QString syn = NormaliseWord(piece.trimmed());
        if (!syn.isEmpty() && !out.contains(syn))
            out << syn;
    }
    return out;
}

ImportResult LoadFromText(SqliteDatabase &db, const QString &path, const QString &wordSeparator,
                          const QString &synonymSeparator, const TransferHooks &hooks)
{
    ImportResult result;
    ImportRun run{db, hooks, result, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const qint64 size = file.size();
    try {
        while (!file.atEnd() && run.going()) {
            QByteArray bytes = file.readLine();
            // The position is taken after the line was read, so the last line reports 100 percent.
            progress(hooks, file.pos(), size);
            const QString line = DecodeText(bytes).remove(u'\r').remove(u'\n').toLower();
            QString rest;
            const QString word = GetWordFromLine(line, wordSeparator, rest);
            if (word.isEmpty())
                continue;
            const QStringList synonyms = GetSynList(rest, synonymSeparator);
            // A line without valid synonyms is skipped, unlike a .wblist record, whose word is
            // stored even with none.
            if (synonyms.isEmpty())
                continue;
            run.insert(word, synonyms.size(), SynonymsToText(synonyms));
        }
    } catch (const std::exception &) {
        // the rows inserted so far stay
    }
    run.finish();
    return result;
}

namespace {

// The new row; nothing when the word is empty or already there, or (with `error`) when the base
// refused the insert.
std::optional<Row> addNewWord(SqliteDatabase &db, const QString &word, qint64 count, const QString &synonymText,
                              QString *error)
{
    if (word.isEmpty())
        return std::nullopt;
    const QString encoded = EncodeToSQL(word);
    try {
        // The lookup uses the encoded form, as stored. It also sees rows inserted earlier in the
        // same transaction, so of a word repeated in a file the first occurrence wins.
        if (Find(db, encoded))
            return std::nullopt;
        // Opened only when there is something to insert, so an import that finds no new words
        // never starts a transaction.
        if (!db.InTransaction())
            db.BeginTransaction();
        Row row;
        row.fword = encoded;
        row.fsyncount = count;
        row.fdata = EncodeToSQL(synonymText);
        row.fwid = Insert(db, row.fword, row.fsyncount, row.fdata);
        return row;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace

// The null error pointer makes a failed statement look the same as a word already present. The
// transaction stays open after the insert, so the caller has to commit it.
std::optional<Row> AddNewWordToBase(SqliteDatabase &db, const QString &word, qint64 count, const QString &synonymText)
{
    return addNewWord(db, word, count, synonymText, nullptr);
}

QString ImportEndMessage(const ImportResult &result)
{
    QString text = qx::str::wblistaddedwords.Text().replace(QStringLiteral("%d"), QString::number(result.added));
    if (!result.fileDate.isEmpty())
        text += QStringLiteral("\r\n\r\n") + qx::str::wblistfiledate.Text().replace(QStringLiteral("%s"), result.fileDate);
    return text;
}

ImportFormat ImportFormat::Load(const QString &iniPath)
{
    TMemIniFile ini(iniPath);
    ImportFormat f;
    f.remember = ini.ReadBool(QStringLiteral("imptxtWND"), QStringLiteral("use"), false);
    // When the separators are not remembered, any still in the file are ignored and both stay "|".
    if (f.remember) {
        f.wordSeparator = ini.ReadString(QStringLiteral("imptxtWND"), QStringLiteral("spw"), QStringLiteral("|"));
        f.synonymSeparator = ini.ReadString(QStringLiteral("imptxtWND"), QStringLiteral("syw"), QStringLiteral("|"));
    }
    return f;
}

bool ImportFormat::Save(const QString &iniPath) const
{
    TMemIniFile ini(iniPath);
    ini.WriteBool(QStringLiteral("imptxtWND"), QStringLiteral("use"), remember);
    // Separators saved earlier are not cleared when remember is off; Load passes over them because
    // "use" is then false.
    if (remember) {
        ini.WriteString(QStringLiteral("imptxtWND"), QStringLiteral("spw"), wordSeparator.trimmed());
        ini.WriteString(QStringLiteral("imptxtWND"), QStringLiteral("syw"), synonymSeparator.trimmed());
    }
    return ini.UpdateFile(nullptr);
}

QString ImportFormatExample(const QString &wordSeparator, const QString &synonymSeparator)
{
    if (wordSeparator.isEmpty() || synonymSeparator.isEmpty())
        return qx::str::synbase_no_separation.Text();
    // Escaped because the example is shown as rich text: a separator such as "<" would otherwise
    // be taken for the start of a tag.
    const QString w = wordSeparator.toHtmlEscaped(), s = synonymSeparator.toHtmlEscaped();
    return QStringLiteral("word<B>") + w + QStringLiteral("</B>synonim1<B>") + s + QStringLiteral("</B>synonim2<B>") + s +
           QStringLiteral("</B>synonim3<B>") + s + QStringLiteral("</B>synonim.....");
}

} // namespace qx::synbase
