/*
 * Reads and writes synonym bases kept in the SQLite table wlist, and turns stored synonym text
 * into lists and back. Callers pass words and data already in stored form; these functions convert
 * them to bytes for binding and decode what they read. An imported word is looked up before it is
 * inserted, while a run fetches a word's data by several candidate keys and takes the row with the
 * lowest fwid. The fetched text then feeds a compact holder of synonyms and their classes, which
 * separates what a run may pick from what just the menu offers.
 */
#include "SynBase.h"

#include "foundation/core/TextCodec.h"
#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/text/ValListText.h"

#include <memory>

namespace qx::synbase {

// Since fwid is INTEGER PRIMARY KEY, SQLite makes it the rowid itself, which lets Insert take the
// new key from the last insert rowid.
const char *const kCreateTable =
    "CREATE TABLE wlist ([fwid] INTEGER PRIMARY KEY,[fword] VARCHAR(110),[fsyncount] INTEGER, [fdata] TEXT)";
const char *const kCreateIndex = "CREATE INDEX windex ON [wlist]([fword]);";

namespace {

QString textOf(const QVariant &v)
{
    // A value that arrives as raw bytes needs its encoding worked out; other values already
    // convert to text by themselves.
    return v.typeId() == QMetaType::QByteArray ? qx::DecodeText(v.toByteArray()) : v.toString();
}

QString collapseBlanks(QString text)
{
    // One pass merely halves a run of blanks, so it repeats: four blanks become two, then one.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text;
}

} // namespace

QByteArray ToBaseBytes(const QString &text)
{
    return qx::EncodeCodePage(text, qx::LegacyCodePage::Cp1251);
}

// A key of Latin letters and digits has the same bytes in both encodings and yields one form;
// "дом" takes 3 bytes in Windows-1251 and 6 in UTF-8, so it yields two.
QList<QByteArray> KeyForms(const QString &key)
{
    QList<QByteArray> forms{ToBaseBytes(key)};
    const QByteArray utf8 = key.toUtf8();
    if (utf8 != forms.first())
        forms.append(utf8);
    return forms;
}

void Create(SqliteDatabase &db)
{
    // The index names the table, so the table must exist first. On a database that already has
    // wlist, SQLite rejects this first statement.
    db.ExecScript(kCreateTable);
    db.ExecScript(kCreateIndex);
}

bool IsSynonymBase(SqliteDatabase &db)
{
    return db.TableExists(QStringLiteral("wlist"));
}

QString Count(SqliteDatabase &db)
{
    const SqliteTable t = db.Query("SELECT count(fwid) FROM wlist");
    return t.RowCount() ? QString::number(t.rows[0][0].toLongLong()) : QStringLiteral("0");
}

QVector<Row> ReadAll(SqliteDatabase &db)
{
    const SqliteTable t = db.Query("SELECT fwid, fword, fsyncount, fdata FROM wlist");
    QVector<Row> rows;
    rows.reserve(t.RowCount());
    for (const auto &r : t.rows)
        rows.append({r[0].toLongLong(), textOf(r[1]), r[2].toLongLong(), textOf(r[3])});
    return rows;
}

std::optional<qint64> Find(SqliteDatabase &db, const QString &encodedWord)
{
    // Kept prepared: imports look up every word they insert.
    const QList<QByteArray> forms = KeyForms(encodedWord);
    // The statement depends on the number of forms, so that every placeholder in the chosen SQL
    // gets a value bound below.
    SqliteStatement &st = forms.size() == 1
        ? db.Cached("SELECT fwid FROM wlist WHERE fword = ?1 LIMIT 1")
        : db.Cached("SELECT fwid FROM wlist WHERE fword IN (?1, ?2) ORDER BY fwid LIMIT 1");
    st.Bind(1, forms[0]);
    if (forms.size() > 1)
        st.Bind(2, forms[1]);
    std::optional<qint64> found;
    if (st.Step())
        found = st.ColumnInt64(0);
    // The id is copied out before this point because a reset discards the current row; the reset
    // leaves the shared statement ready for the next look-up.
    st.Reset();
    return found;
}

qint64 Insert(SqliteDatabase &db, const QString &encodedWord, qint64 syncount, const QString &encodedData)
{
    SqliteStatement &st = db.Cached("INSERT INTO wlist (fword, fsyncount, fdata) VALUES (?1, ?2, ?3)");
    st.Bind(1, ToBaseBytes(encodedWord)).Bind(2, syncount).Bind(3, ToBaseBytes(encodedData));
    st.Exec();
    st.Reset();
    return db.LastInsertRowId();
}

// The count and the data must agree: LookupSynonyms skips a row by fsyncount alone, without
// looking at fdata.
void UpdateSynonyms(SqliteDatabase &db, qint64 fwid, qint64 syncount, const QString &encodedData)
{
    db.Exec("UPDATE wlist SET fsyncount = ?1, fdata = ?2 WHERE fwid = ?3", {syncount, ToBaseBytes(encodedData), fwid});
}

void Delete(SqliteDatabase &db, qint64 fwid)
{
    db.Exec("DELETE FROM wlist WHERE fwid = ?1", {fwid});
}

void DeleteAll(SqliteDatabase &db)
{
    db.Exec("DELETE FROM wlist");
}

// Each key is tried in both byte forms. If the keys hit rows 12, 5 and 9 in that order, row 5
// replaces row 12 and row 9 is ignored, so the order of the keys does not matter. A matching row
// with NULL fdata still counts as found and gives an empty text, unlike the nothing returned when
// no row matches.
std::optional<QString> LookupSynonyms(SqliteDatabase &db, const QStringList &keys)
{
    QList<QByteArray> params;
    for (const QString &k : keys)
        params += KeyForms(k);
    if (params.isEmpty())
        return std::nullopt;
    // One key at a time through a single prepared statement, keeping the earliest row: an IN list
    // ordered by fwid makes SQLite build a temporary B-tree (with its own page cache) on every
    // look-up, and a run looks up every word of the text.
    SqliteStatement &st =
        db.Cached("SELECT fwid, fdata FROM wlist WHERE fsyncount > 0 AND fword = ?1 ORDER BY fwid LIMIT 1");
    std::optional<qint64> foundId;
    std::optional<QString> found;
    for (const QByteArray &key : params) {
        st.Bind(1, key);
        if (st.Step() && (!foundId || st.ColumnInt64(0) < *foundId)) {
            foundId = st.ColumnInt64(0);
            found = st.ColumnIsNull(1) ? QString() : qx::DecodeText(st.ColumnBytes(1));
        }
        st.Reset();
    }
    return found;
}

// One character outside the set rejects the whole word. "  Большой   Дом " becomes "большой дом",
// while "ёлка" gives an empty result because ё (0x0451) lies outside а-я. Empty input also gives
// an empty result, so callers cannot tell the two apart.
QString NormaliseWord(const QString &text)
{
    const QString word = collapseBlanks(text.toLower().trimmed());
    for (QChar c : word) {
        const char16_t u = c.unicode();
        const bool ok = u == 10 || u == 13 || u == u' ' || u == u'\'' || u == u'-' || (u >= u'0' && u <= u'9') ||
                        u == u'_' || (u >= u'a' && u <= u'z') || (u >= 0x0430 && u <= 0x044F);
        if (!ok)
            return {};
    }
    return word;
}

QString NormaliseBlackListWord(const QString &text)
{
    QString word = text.toUpper();
    // Line breaks go before the blanks are collapsed, because removing one can bring two blanks
    // together. Words parted by nothing but a break are joined: "a", break, "b" becomes "AB".
    word.remove(u'\r');
    word.remove(u'\n');
    word = collapseBlanks(word.trimmed());
    for (QChar c : word) {
        const char16_t u = c.unicode();
        const bool ok = u == u' ' || u == u'\'' || u == u'-' || (u >= u'0' && u <= u'9') || u == u'_' ||
                        (u >= u'A' && u <= u'Z') || (u >= 0x0410 && u <= 0x042F);
        if (!ok)
            return {};
    }
    return word;
}

QString SynonymsToText(const QStringList &synonyms)
{
    TValList list;
    for (const QString &s : synonyms)
        list.GetZVal(QString())->SetData(s);
    QString text;
    (void)SaveListToString(&list, QString(), text); // a list of plain texts always has a text form
    return text;
}

QString SynonymsToText(const QStringList &synonyms, const QVector<QStringList> &classes)
{
    TValList list;
    for (qsizetype i = 0; i < synonyms.size(); ++i) {
        QString key = QString::number(i);
        // The classes may be a shorter list than the synonyms; those past its end keep the bare
        // number as key.
        if (i < classes.size() && !classes[i].isEmpty())
            key += u'.' + classes[i].join(u'.');
        list.AddVal(key)->SetData(synonyms[i]);
    }
    QString text;
    (void)SaveListToString(&list, QString(), text); // keys of digits, letters and dots always have a text form
    return text;
}

TValList *SynonymsFromData(const QString &storedData)
{
    TValList *list = nullptr;
    // Damaged stored data keeps the synonyms read before the damage.
    (void)LoadListFromString(qx::EncodeFromSQL(storedData), list, true);
    // The reader may leave the pointer null, so an empty list stands in and callers can use the
    // result without a check.
    return list ? list : new TValList;
}

// Tries the plain reader first, which builds no list of values, and falls back to the full list
// when that reader declines. For the synonyms "a" and "bc" the text is "abc" and the ends are 1
// and 3.
SynonymChoices::SynonymChoices(const QString &storedData)
{
    m_chars.reserve(storedData.size());
    const bool plain = ReadPlainTextList(qx::EncodeFromSQL(storedData), true, [this](QStringView value) {
        m_chars += value;
        m_ends.push_back(m_chars.size());
    });
    if (plain)
        return;
    // The plain reader may have delivered some synonyms before it gave up; they must go, or the
    // full read would add them twice.
    m_chars.clear();
    m_ends.clear();
    const std::unique_ptr<TValList> list(SynonymsFromData(storedData));
    // The total length is summed first so that the text is allocated once.
    qsizetype length = 0;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        length += list->GetVal(i)->AsString().size();
    m_chars.reserve(length);
    m_ends.reserve(size_t(list->GetCount()));
    bool classes = false;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const TVal *value = list->GetVal(i);
        m_chars += value->AsString();
        m_ends.push_back(m_chars.size());
        // The classes follow the first dot of the key: "1.noun.verb" gives "noun.verb", and "0"
        // gives an empty text that keeps the positions aligned.
        const qsizetype dot = value->Key.indexOf(u'.');
        classes = classes || dot >= 0;
        m_classes.push_back(dot < 0 ? QString() : value->Key.mid(dot + 1));
    }
    // An empty vector is what HasClasses reads as "no classes stored", so a vector of blank
    // entries must not remain.
    if (!classes)
        m_classes.clear();
}

QString SynonymChoices::At(int32_t position) const
{
    // A synonym starts where the previous one ends: with ends 1 and 3, position 1 takes two
    // characters from offset 1. The position is not checked here and must lie in 0..Count()-1.
    const qsizetype start = position > 0 ? m_ends[size_t(position - 1)] : 0;
    return m_chars.mid(start, m_ends[size_t(position)] - start);
}

QStringList SynonymChoices::ClassesAt(int32_t position) const
{
    // An empty entry has to be caught before the split, which would otherwise return a list
    // holding one empty class.
    if (position < 0 || size_t(position) >= m_classes.size() || m_classes[size_t(position)].isEmpty())
        return {};
    return m_classes[size_t(position)].split(u'.');
}

bool SynonymChoices::PhraseBoundAt(int32_t position) const
{
    // The match is on a whole class name, not on part of one.
    return ClassesAt(position).contains(kPhraseBound);
}

bool SynonymChoices::PluralOnlyAt(int32_t position) const
{
    return ClassesAt(position).contains(kPluralOnly);
}

bool SynonymChoices::MenuOnlyAt(int32_t position) const
{
    const QStringList classes = ClassesAt(position);
    return classes.contains(kPhraseBound) || classes.contains(kBroadBase);
}

// With the classes "phrase", none and "plural" on three synonyms, the result is just position 1. A
// base without classes gives every position.
std::vector<int32_t> SynonymChoices::RunChoices() const
{
    std::vector<int32_t> out;
    out.reserve(size_t(Count()));
    for (int32_t i = 0; i < Count(); ++i)
        if (!MenuOnlyAt(i) && !PluralOnlyAt(i))
            out.push_back(i);
    return out;
}

QStringList SynonymChoices::All() const
{
    QStringList out;
    out.reserve(Count());
    for (int32_t i = 0; i < Count(); ++i)
        out << At(i);
    return out;
}

} // namespace qx::synbase
