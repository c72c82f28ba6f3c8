#pragma once
// The curated synonym bases: lexicographers' sources kept as text in the repository
// (texttools/synonymizer/curated/curated_ru.txt, curated_en.txt), built into the base format the
// synonymizer reads (SynBase.h) and shipped as each language's main base.
//
// A source is UTF-8; '#' lines are its header (the word list the words were chosen by, where the
// candidates came from, their licences). One line a head word, five TAB-separated columns:
//
//   head <TAB> pos <TAB> kept <TAB> dropped <TAB> reads
//
//   pos      n (noun), v (verb), a (adjective), r (adverb);
//   kept     the synonyms, ", " between them, each with flags after '/': p holds only in some phrases
//            (offered in the alternatives menu, never chosen by a run), t a verb that needs a direct
//            object, i a verb that takes none, g a Russian noun of another gender than the head's (a run
//            takes it only where the head word is plural: gender does not show there; the menu offers it
//            everywhere); empty when nothing is kept;
//   dropped  the candidates judged and dropped, "word:kind" (sense, narrow, broad, register, phrase, pos,
//            aspect, rare, unknown: the morphology cannot read the word), "@2" after a second reader's
//            drop;
//   reads    2 when a second reader went over the line, else 1.
//
// A synonym is a single word; several words only as a phrase-bound one (/p), which the menu offers as
// written. In the built base each synonym carries its head's word class (SynWordClass.h) and its flags
// as further classes of its key (kPhraseBound, kNeedsObject, kNoObject, kPluralOnly); a head word of two
// parts of speech is one row. A row lists the synonyms that hold in any context first.
#include "OpenThesaurus.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace qx {
class SynMorphology;
}

namespace qx::curated {

struct Synonym {
    QString word;
    bool phraseBound = false; // /p
    bool needsObject = false; // /t
    bool noObject = false;    // /i
    bool pluralOnly = false;  // /g
};

struct Entry {
    int line = 0; // 1-based line of the source
    QString head;
    QChar pos; // n v a r
    QVector<Synonym> kept;
    QStringList dropped; // "word:kind" as written
    int reads = 1;
};

// One fault of a source or of an entry: its line, the word and why.
struct Fault {
    int line = 0;
    QString word;
    QString reason;
    QString Text() const;
};

// Reads a source; lines that break the format are faults and are left out.
QVector<Entry> Parse(const QString &text, QVector<Fault> *faults);
bool ReadSource(const QString &path, QVector<Entry> &out, QVector<Fault> *faults, QString *error);

// The word class (qx::synonymizer::WordClassOf) of a source's part of speech; empty for an unknown one.
QString WordClassOfPos(QChar pos);

// The base's rows: one a head word, its synonyms that hold in any context first, then the phrase-bound.
QVector<opendicts::ThesaurusEntry> BaseEntries(const QVector<Entry> &entries);

// Builds the base at `outPath` from the source at `sourcePath`; lines that break the format are left
// out and listed in `faults`. False with `error` when the source cannot be read or the base cannot be
// written.
bool BuildBase(const QString &sourcePath, const QString &outPath, QVector<Fault> *faults, QString *error);

// What a run needs of every head word and synonym (language 0 Russian, 1 English): the morphology holds it
// as a normal form of the entry's part of speech; a Russian verb's synonym has its head's aspect and
// reflexivity, and its objects unless the synonym's flags say otherwise; a synonym that holds in any
// context can be put into the form of every form of its head (a phrase-bound one is offered in the menu
// as written: a noun of another gender may be one), a plural-only one (/g) into every plural form of its
// head without the gender, and the head has some. An entry that keeps nothing is not in the base and
// needs nothing. The entries that fail, one fault each.
QVector<Fault> CheckEntries(int language, const QVector<Entry> &entries, SynMorphology &morphology);

} // namespace qx::curated
