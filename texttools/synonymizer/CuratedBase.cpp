/*
 * Turns the tab-separated text of a curated synonym source into rows for a synonym base, and
 * checks such entries against a morphology. Parse reads the text, keeps the lines without a fault
 * and reports the rest by line number; BaseEntries merges the entries that share a head word, and
 * BuildBase writes the rows out. CheckEntries is a separate pass over parsed entries that
 * BuildBase does not run. Nothing but constant tables outlives a call, so the steps are tied
 * together only by the entries passed from one to the next.
 */
#include "CuratedBase.h"

#include "OpenDicts.h"
#include "SynBase.h"
#include "SynGrammarContext.h"
#include "SynMorphology.h"
#include "SynWordChars.h"
#include "SynWordClass.h"
#include "foundation/core/CaseMapping.h"
#include "foundation/core/ValList.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <memory>

namespace qx::curated {

namespace {

// Parse compares the text after the last colon of a dropped item with this list, case included. A
// kind that is missing here makes the whole source line a fault, so a new kind must be added
// before a source uses it.
const QStringList kDropKinds = {"sense", "narrow", "broad", "register", "phrase", "pos", "aspect", "rare", "unknown"};

// Splits one item of the kept column into its word and flags. On false `why` holds the reason and
// `out` may be half filled, so the caller has to discard it. For example "дом/tp" gives the word
// "дом" with needsObject and phraseBound set.
bool parseSynonym(const QString &item, Synonym &out, QString &why)
{
    // Without a slash the whole item is the word and the flag loop below runs over an empty
    // string.
    const qsizetype slash = item.indexOf(u'/');
    out.word = (slash < 0 ? item : item.left(slash)).trimmed();
    // ё is kept as written (the run tries the word so, then with е); the base's word rules know no ё.
    if (out.word.isEmpty() || synbase::NormaliseWord(synonymizer::FoldYo(out.word)) != synonymizer::FoldYo(out.word.toLower())) {
        // Normalising the word changed more than letter case, ё set aside, so it contains
        // something the base's word rules alter or remove.
        why = QStringLiteral("not a word the base can hold");
        return false;
    }
    // Flags may come in any order, and a repeated one just sets the same field again.
    for (const QChar flag : slash < 0 ? QString() : item.mid(slash + 1)) {
        if (flag == u'/')
            continue; // "/t/p" as "/tp"
        if (flag == u'p')
            out.phraseBound = true;
        else if (flag == u't')
            out.needsObject = true;
        else if (flag == u'i')
            out.noObject = true;
        else if (flag == u'g')
            out.pluralOnly = true;
        else {
            why = QStringLiteral("unknown flag /") + flag;
            return false;
        }
    }
    if (out.needsObject && out.noObject) {
        why = QStringLiteral("both /t and /i");
        return false;
    }
    // The two contradict each other: /g lets a run take the word where the head is plural, while
    // /p keeps it out of runs altogether.
    if (out.pluralOnly && out.phraseBound) {
        why = QStringLiteral("both /p and /g");
        return false;
    }
    // CheckEntries asks the morphology for no forms of an item with a space, so such an item is
    // let in only under the flag that keeps it out of runs.
    if (out.word.contains(u' ') && !out.phraseBound) {
        why = QStringLiteral("several words: only a phrase-bound synonym (/p) may have them");
        return false;
    }
    return true;
}

// Items are trimmed and blank ones vanish: "a, ,b," gives "a" and "b", and an empty column gives
// an empty list.
QStringList splitList(const QString &column)
{
    QStringList out;
    for (const QString &item : column.split(u',', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            out.append(item.trimmed());
    return out;
}

// Judges by the ending alone, so the answer means something only for a Russian verb; CheckEntries
// asks it for no other word.
bool reflexive(const QString &verb)
{
    return verb.endsWith(QStringLiteral("ся"), Qt::CaseInsensitive) ||
           verb.endsWith(QStringLiteral("сь"), Qt::CaseInsensitive);
}

// The lemmas of an upper-case word; none when the morphology fails on it.
QVector<SynLexeme> lexemesOf(SynMorphology &morphology, const QString &upper)
{
    // A lookup that throws and a word that is not known look alike to the callers. One bad word
    // thus becomes a fault of its own entry instead of ending the whole check.
    try {
        return morphology.Lexemes(upper).value_or(QVector<SynLexeme>());
    } catch (const std::exception &) {
        return {};
    }
}

// The readings of `word` as a normal form of `wordClass`, folded ё included.
QVector<SynReading> normalReadings(SynMorphology &morphology, const QString &word, const QString &wordClass)
{
    QVector<SynReading> out;
    QStringList spellings{ToUpper(word)};
    if (synonymizer::FoldYo(spellings.front()) != spellings.front())
        spellings.append(synonymizer::FoldYo(spellings.front()));
    for (const QString &upper : spellings) {
        // The word must itself be the normal form: a lexeme found through an inflected form is
        // passed over. Both sides are folded, so a normal form spelled with ё still matches a word
        // written with е.
        for (const SynLexeme &l : lexemesOf(morphology, upper))
            if (synonymizer::FoldYo(l.normalForm) == synonymizer::FoldYo(upper))
                for (const SynReading &r : l.readings)
                    if (synonymizer::WordClassOf(r.pos) == wordClass)
                        out.append(r);
        // The folded spelling is tried only when the written one gave nothing, so readings of the
        // two spellings are not mixed.
        if (!out.isEmpty())
            break;
    }
    return out;
}

// The grammemes of the readings out of `among` (aspect св/нс, objects пе/нп).
QSet<QString> held(const QVector<SynReading> &readings, const QStringList &among)
{
    // An empty result means that the readings name none of `among`. CheckEntries takes that as
    // unknown and raises no fault on it.
    QSet<QString> out;
    for (const SynReading &r : readings)
        for (const QString &g : r.grammems)
            if (among.contains(g))
                out.insert(g);
    return out;
}

// Every reading of every form of the head word's lemma (of its class): what a run may need a synonym in.
QVector<SynReading> formReadings(SynMorphology &morphology, const QString &head, const QString &wordClass)
{
    QVector<SynReading> out;
    const QString upper = ToUpper(head);
    std::unique_ptr<TValList> forms;
    // The returned list is owned here. If the call throws or gives null, the head word's own
    // spelling is the only one examined.
    try {
        forms.reset(morphology.GetAllForms(upper));
    } catch (const std::exception &) {
    }
    QStringList words{upper};
    if (forms)
        for (int32_t i = 0; i < forms->GetCount(); ++i)
            if (const QString f = forms->GetVal(i)->AsString(); !f.isEmpty() && !words.contains(f))
                words.append(f);
    for (const QString &w : words) {
        for (const SynLexeme &l : lexemesOf(morphology, w)) {
            // A spelling can belong to several lemmas; without this test the readings of an
            // unrelated word would be demanded of the synonyms too.
            if (synonymizer::FoldYo(l.normalForm) != synonymizer::FoldYo(upper))
                continue;
            for (const SynReading &r : l.readings) {
                // A synonym without the degrees of comparison of its head (smarter, but no "intelligenter")
                // leaves only those forms as they are.
                static const QStringList degrees{"comp", "sup", "сравн", "прев"};
                if (synonymizer::WordClassOf(r.pos) != wordClass ||
                    std::any_of(degrees.begin(), degrees.end(), [&](const QString &d) { return r.grammems.contains(d); }))
                    continue;
                // Different spellings can share one reading. Keeping it once spares repeated
                // lookups and keeps the form counts in the fault text of CheckEntries true.
                const bool seen = std::any_of(out.begin(), out.end(), [&](const SynReading &o) {
                    return o.pos == r.pos && o.grammems == r.grammems;
                });
                if (!seen)
                    out.append(r);
            }
        }
    }
    return out;
}

} // namespace

// Word and reason go in through one two-argument call, so a "%3" inside the word is not mistaken
// for the place of the reason.
QString Fault::Text() const
{
    return QStringLiteral("line %1: %2: %3").arg(line).arg(word, reason);
}

// Parse uses the empty result as its test for an unknown part of speech, so a letter added here
// becomes valid in a source. Capitals are unknown.
QString WordClassOfPos(QChar pos)
{
    switch (pos.unicode()) {
    case u'n':
        return QStringLiteral("noun");
    case u'v':
        return QStringLiteral("verb");
    case u'a':
        return QStringLiteral("adj");
    case u'r':
        return QStringLiteral("adv");
    default:
        return {};
    }
}

// A wrong column count, head or part of speech ends the line at once. Faults in synonyms, drops
// and reads are gathered through `good` instead, so one pass can report several of them, and the
// entry is kept only if there was none.
QVector<Entry> Parse(const QString &text, QVector<Fault> *faults)
{
    QVector<Entry> out;
    // With a null `faults` the bad lines are still left out, only without a report.
    auto fault = [&](int line, const QString &word, const QString &reason) {
        if (faults)
            faults->append({line, word, reason});
    };
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank and '#' lines are counted too, so the number matches the line in the source text.
        const int number = int(i + 1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        // Empty columns count, so a head that keeps and drops nothing still needs all four tabs:
        // "дом", "n", "", "" and "1".
        if (cols.size() != 5) {
            fault(number, cols.value(0), QStringLiteral("%1 columns, not 5").arg(cols.size()));
            continue;
        }
        Entry e;
        e.line = number;
        e.head = cols[0].trimmed();
        const QString folded = synonymizer::FoldYo(e.head.toLower());
        if (e.head.isEmpty() || e.head.contains(u' ') || synbase::NormaliseWord(folded) != folded) {
            fault(number, e.head, QStringLiteral("not a head word the base can hold"));
            continue;
        }
        const QString pos = cols[1].trimmed();
        if (pos.size() != 1 || WordClassOfPos(pos.front()).isEmpty()) {
            fault(number, e.head, QStringLiteral("unknown part of speech \"%1\"").arg(pos));
            continue;
        }
        e.pos = pos.front();
        bool good = true;
        for (const QString &item : splitList(cols[2])) {
            Synonym s;
            QString why;
            if (!parseSynonym(item, s, why)) {
                fault(number, item, why);
                good = false;
                continue;
            }
            if ((s.needsObject || s.noObject) && e.pos != u'v') {
                fault(number, item, QStringLiteral("/t or /i on a word that is no verb"));
                good = false;
                continue;
            }
            if (s.pluralOnly && e.pos != u'n') {
                fault(number, item, QStringLiteral("/g on a word that is no noun"));
                good = false;
                continue;
            }
            // The head listed as its own synonym is left out silently, and the line stays good.
            if (s.word.toLower() == e.head.toLower())
                continue;
            e.kept.append(s);
        }
        for (const QString &item : splitList(cols[3])) {
            // The last colon parts word and kind. A missing colon gives -1 and an empty word gives
            // 0, and both are refused below. In "слово:broad@2" the kind tested is "broad", while
            // the item is stored with its mark.
            const qsizetype colon = item.lastIndexOf(u':');
            QString kind = colon < 0 ? QString() : item.mid(colon + 1);
            if (kind.endsWith(QStringLiteral("@2")))
                kind.chop(2);
            if (colon <= 0 || !kDropKinds.contains(kind)) {
                fault(number, item, QStringLiteral("a drop is \"word:kind\" with a known kind"));
                good = false;
                continue;
            }
            e.dropped.append(item);
        }
        const QString reads = cols[4].trimmed();
        if (reads != u"1" && reads != u"2") {
            fault(number, e.head, QStringLiteral("reads is 1 or 2"));
            good = false;
        }
        // Other text can become 0 here, but then `good` is already false and the entry is not
        // kept.
        e.reads = reads.toInt();
        if (good)
            out.append(std::move(e));
    }
    return out;
}

// False means only that the file could not be opened, and `out` is then untouched. Faulty lines
// still give true, so a caller who cares has to look at `faults`.
bool ReadSource(const QString &path, QVector<Entry> &out, QVector<Fault> *faults, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    out = Parse(QString::fromUtf8(f.readAll()), faults);
    return true;
}

// Rows come in the order in which their heads first appear. A head with one noun entry and one
// verb entry gives one row, whose synonyms are told apart by their classes.
QVector<opendicts::ThesaurusEntry> BaseEntries(const QVector<Entry> &entries)
{
    QVector<opendicts::ThesaurusEntry> out;
    // Rows are remembered by index, because appending to `out` may move them in memory.
    QHash<QString, qsizetype> rowOf;
    // Per row, the phrase-bound synonyms, put after the others once every entry is in.
    QVector<QVector<QPair<QString, QStringList>>> later;
    for (const Entry &e : entries) {
        if (e.kept.isEmpty())
            continue;
        // The run looks a lemma up as the dictionary spells it and with е for ё: the key has е.
        const QString key = synbase::NormaliseWord(synonymizer::FoldYo(e.head));
        qsizetype row = rowOf.value(key, -1);
        if (row < 0) {
            row = out.size();
            rowOf.insert(key, row);
            out.append({key, {}, {}, {}});
            // `later` grows together with `out`, so every row index is valid in both.
            later.append(QVector<QPair<QString, QStringList>>());
        }
        const QString wordClass = WordClassOfPos(e.pos);
        for (const Synonym &s : e.kept) {
            // The word class comes first and the flags follow: a verb marked /p and /t gets its
            // class, then kPhraseBound, then kNeedsObject.
            QStringList classes{wordClass};
            if (s.phraseBound)
                classes.append(synbase::kPhraseBound.toString());
            if (s.needsObject)
                classes.append(synbase::kNeedsObject.toString());
            if (s.noObject)
                classes.append(synbase::kNoObject.toString());
            if (s.pluralOnly)
                classes.append(synbase::kPluralOnly.toString());
            const QString word = s.word.toLower();
            if (s.phraseBound) {
                later[row].append({word, classes});
                continue;
            }
            opendicts::ThesaurusEntry &t = out[row];
            // Synonyms and classes are parallel lists: position i of one belongs to position i of
            // the other, so both must be appended together.
            t.synonyms.append(word);
            t.classes.append(classes);
        }
    }
    for (qsizetype row = 0; row < out.size(); ++row)
        for (const auto &[word, classes] : later[row]) {
            out[row].synonyms.append(word);
            out[row].classes.append(classes);
        }
    return out;
}

// Faulty lines do not stop the build: the base is written from the entries that are left, and the
// result can be true while `faults` is not empty.
bool BuildBase(const QString &sourcePath, const QString &outPath, QVector<Fault> *faults, QString *error)
{
    QVector<Entry> entries;
    if (!ReadSource(sourcePath, entries, faults, error))
        return false;
    return opendicts::WriteSynonymBase(outPath, BaseEntries(entries), {}, error);
}

// The tests of a synonym run in order and the first that fails ends them, so a synonym has one
// fault at most. A head the morphology does not hold gets a single fault and its synonyms are not
// examined.
QVector<Fault> CheckEntries(int language, const QVector<Entry> &entries, SynMorphology &morphology)
{
    QVector<Fault> faults;
    static const QStringList aspects{"св", "нс"}, objects{"пе", "нп"};
    for (const Entry &e : entries) {
        if (e.kept.isEmpty())
            continue; // not in the base: a run never looks it up
        const QString wordClass = WordClassOfPos(e.pos);
        const QVector<SynReading> head = normalReadings(morphology, e.head, wordClass);
        if (head.isEmpty()) {
            faults.append({e.line, e.head, QStringLiteral("not in the morphology as a normal form of class %1").arg(wordClass)});
            continue;
        }
        const QVector<SynReading> needed = formReadings(morphology, e.head, wordClass);
        for (const Synonym &s : e.kept) {
            if (s.word.contains(u' '))
                continue; // a phrase-bound phrase, offered as written
            const QVector<SynReading> own = normalReadings(morphology, s.word, wordClass);
            if (own.isEmpty()) {
                faults.append({e.line, s.word, QStringLiteral("not in the morphology as a normal form of class %1").arg(wordClass)});
                continue;
            }
            if (language == 0 && e.pos == u'v') {
                // A verb of both aspects agrees with either: {св} and {св, нс} share св. If one
                // side names no aspect, nothing can be compared and the synonym passes this test.
                const QSet<QString> a = held(head, aspects), b = held(own, aspects);
                if (!a.isEmpty() && !b.isEmpty() && !a.intersects(b)) {
                    faults.append({e.line, s.word, QStringLiteral("another aspect")});
                    continue;
                }
                if (reflexive(e.head) != reflexive(s.word)) {
                    faults.append({e.line, s.word, QStringLiteral("another reflexivity")});
                    continue;
                }
                // Either object flag switches this comparison off, since the difference from the
                // head has then been marked on purpose.
                const QSet<QString> x = held(head, objects), y = held(own, objects);
                if (!s.needsObject && !s.noObject && !x.isEmpty() && !y.isEmpty() && !x.intersects(y)) {
                    faults.append({e.line, s.word,
                                   QStringLiteral("another transitivity (mark it /t or /i, or drop it)")});
                    continue;
                }
            }
            if (s.phraseBound)
                continue; // offered in the menu as written, put into the head's form where it agrees
            // A plural-only synonym: the head's plural forms, without the gender.
            QVector<SynReading> wanted;
            for (const SynReading &r : needed)
                if (!s.pluralOnly)
                    wanted.append(r);
                else if (synonymizer::IsPlural(r))
                    wanted.append(synonymizer::WithoutGender(r));
            // Without the test for an empty list, a head with no plural would leave nothing to
            // look for and the synonym would pass.
            if (s.pluralOnly && (language != 0 || wanted.isEmpty())) {
                faults.append({e.line, s.word,
                               language != 0 ? QStringLiteral("/g in a language whose nouns show no gender")
                                             : QStringLiteral("/g, but the head has no plural form")});
                continue;
            }
            QStringList missing;
            for (const SynReading &r : wanted) {
                QStringList forms;
                // An exception counts as no form for this reading, and the other readings are
                // still tried. The ё-folded spelling is asked only when the written one gives
                // nothing.
                try {
                    forms = morphology.FormsFor(ToUpper(s.word), r);
                    if (forms.isEmpty())
                        forms = morphology.FormsFor(synonymizer::FoldYo(ToUpper(s.word)), r);
                } catch (const std::exception &) {
                }
                if (forms.isEmpty())
                    missing.append(r.pos + u' ' + r.grammems.join(u','));
            }
            // One fault covers all the missing forms: it gives their number, the number wanted and
            // the first of them as an example.
            if (!missing.isEmpty())
                faults.append({e.line, s.word,
                               QStringLiteral("no form for %1 of %2 %3form(s) of the head, e.g. %4")
                                   .arg(missing.size())
                                   .arg(wanted.size())
                                   .arg(s.pluralOnly ? QStringLiteral("plural ") : QString())
                                   .arg(missing.front())});
        }
    }
    return faults;
}

} // namespace qx::curated
