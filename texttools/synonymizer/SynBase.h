#pragma once
// The on-disk form of a synonym base: one SQLite file with the table wlist (fwid, fword, fsyncount,
// fdata). Words are stored lower case with every apostrophe as "#68"; fdata is the value-list text of
// the synonyms. Text columns hold Windows-1251 bytes, as the bases the program downloads hold them;
// rows are decoded as UTF-8 where valid, else Windows-1251, and look-ups also try a key's UTF-8 bytes.
#include "foundation/sqlite/SqliteDatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>
#include <vector>

class TValList;

namespace qx::synbase {

// The two statements that make a new base, in order.
extern const char *const kCreateTable;
extern const char *const kCreateIndex;

struct Row {
    qint64 fwid = 0;
    QString fword;    // as stored (encoded)
    qint64 fsyncount = 0;
    QString fdata;    // as stored (encoded)
};

// A word's bytes as stored (Windows-1251; characters the code page lacks become '?').
QByteArray ToBaseBytes(const QString &text);
// The look-up forms of one key: its Windows-1251 bytes, then its UTF-8 bytes when they differ.
QList<QByteArray> KeyForms(const QString &key);

void Create(SqliteDatabase &db);
// Opens with the table test; the file must hold a table named wlist (any case).
bool IsSynonymBase(SqliteDatabase &db);
QString Count(SqliteDatabase &db);
QVector<Row> ReadAll(SqliteDatabase &db);
// The fwid of the first row whose fword equals the encoded word.
std::optional<qint64> Find(SqliteDatabase &db, const QString &encodedWord);
qint64 Insert(SqliteDatabase &db, const QString &encodedWord, qint64 syncount, const QString &encodedData);
void UpdateSynonyms(SqliteDatabase &db, qint64 fwid, qint64 syncount, const QString &encodedData);
void Delete(SqliteDatabase &db, qint64 fwid);
void DeleteAll(SqliteDatabase &db);
// fdata of the first row (in table order) with synonyms whose fword is one of `keys`; nothing when none.
std::optional<QString> LookupSynonyms(SqliteDatabase &db, const QStringList &keys);

// The word rules of the editor and the text import: lower-cased, trimmed, double blanks collapsed; only
// line breaks, blank, apostrophe, "-", digits, "_", a-z and а-я; empty when the word is rejected.
QString NormaliseWord(const QString &text);
// The black-list rule: upper-cased, trimmed, double blanks collapsed, line breaks removed; only blank,
// apostrophe, "-", digits, A-Z, "_" and А-Я; empty when rejected.
QString NormaliseBlackListWord(const QString &text);
// The synonym text (before the apostrophe substitution): (=d:(0=a)d:(1=b)); the empty list gives (=).
QString SynonymsToText(const QStringList &synonyms);
// The same with each synonym's word classes (qx::synonymizer::WordClassOf: those of the thesaurus senses
// it came from) after its number in the key: (=d:(0.noun=a)d:(1.noun.verb=b)). Readers that know only
// the synonyms read them as before; a synonym without classes keeps its plain key.
QString SynonymsToText(const QStringList &synonyms, const QVector<QStringList> &classes);
// Further classes a synonym's key may carry (the curated bases, CuratedBase.h): the synonym holds only
// in some phrases (the alternatives menu offers it, a run never takes it); a verb that needs a direct
// object; a verb that takes none; a noun of another gender than its head's, which a run takes only where
// the head word is plural and gender does not show (the menu offers it everywhere).
inline constexpr QStringView kPhraseBound = u"phrase";
inline constexpr QStringView kNeedsObject = u"obj";
inline constexpr QStringView kNoObject = u"noobj";
inline constexpr QStringView kPluralOnly = u"plural";
// A synonym the run's record of a replacement takes from the broad base (built from the thesaurus) for
// the alternatives menu, after the current base's: never a run's choice.
inline constexpr QStringView kBroadBase = u"broad";

// Reads stored fdata (EncodeFromSQL, then the value-list text): the synonyms read before any fault.
// The caller owns the list (never null).
TValList *SynonymsFromData(const QString &storedData);

// The synonyms of stored fdata, read the way SynonymsFromData reads them, held as one text with the
// end of each synonym: a word's synonyms cost two allocations instead of a value per synonym.
class SynonymChoices {
public:
    SynonymChoices() = default;
    explicit SynonymChoices(const QString &storedData);
    int32_t Count() const { return int32_t(m_ends.size()); }
    // The synonym at 0..Count()-1.
    QString At(int32_t position) const;
    QStringList All() const;
    // The word classes stored with the synonym at 0..Count()-1 (none: the base does not say).
    QStringList ClassesAt(int32_t position) const;
    // Whether the base stored word classes with these synonyms.
    bool HasClasses() const { return !m_classes.empty(); }
    // Whether the synonym at 0..Count()-1 holds only in some phrases (kPhraseBound).
    bool PhraseBoundAt(int32_t position) const;
    // Whether a run takes it only where the word is plural (kPluralOnly).
    bool PluralOnlyAt(int32_t position) const;
    // Whether it is only the alternatives menu's: phrase-bound, or taken from the broad base.
    bool MenuOnlyAt(int32_t position) const;
    // The positions a run that does not read the word's number may choose from: every synonym but the
    // menu's only and the plural-only ones.
    std::vector<int32_t> RunChoices() const;

private:
    QString m_chars;
    std::vector<qsizetype> m_ends;
    std::vector<QString> m_classes; // the key's classes, "noun.verb", per synonym; empty when none has any
};

} // namespace qx::synbase
