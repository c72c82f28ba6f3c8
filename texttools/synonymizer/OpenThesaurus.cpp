/*
 * Turns a MyThes thesaurus file into head words with synonyms fit to replace them, by passing one
 * vector of ThesaurusEntry through three steps. ReadThesaurus parses the file and notes for each
 * synonym the senses that list it. KeepCommonSenses looks those senses up in WordNet or compares
 * them between two entries, so an entry removed beforehand can no longer confirm its partner.
 * KeepKnownSynonyms then drops words whose class or grammar does not fit, asking AdverbKind about
 * adverbs. Both filters build a new vector and move it in at the end, and an entry's synonyms,
 * classes and senses stay parallel lists throughout.
 */
#include "OpenThesaurus.h"

#include "FillPattern_p.h"
#include "OpenDictsStrings.h"
#include "SynBase.h"
#include "SynWordChars.h"
#include "SynWordClass.h"
#include "WordNetSenses.h"

#include "foundation/locale/CommonStrings.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace qx::opendicts {

namespace {

// Senses of the English thesaurus name their part of speech (WordNet's senses, most frequent first).
const QSet<QString> kNamedParts{QStringLiteral("noun"), QStringLiteral("verb"), QStringLiteral("adj"),
                                QStringLiteral("adv")};

// A line (sense) or an item of the thesaurus is a true synonym when it carries no mark, the Russian mark
// "синоним" or (a line) the part of speech of its sense; similar, generic, related and opposite terms, and
// words marked by usage (прост., ирон., шуточн. ...) or grammar (жен., множ. ...), are not.
bool trueSynonymLine(const QString &mark)
{
    return mark.isEmpty() || mark == u"синоним" || kNamedParts.contains(mark);
}

// "word (mark)" -> word and mark.
QString withoutMark(const QString &item, QString &mark)
{
    const QString text = item.trimmed();
    mark.clear();
    // Only the last bracketed group at the very end counts as a mark; a closing bracket without an
    // opening one stays part of the word.
    if (text.endsWith(u')')) {
        const qsizetype open = text.lastIndexOf(u'(');
        if (open >= 0) {
            // The 2 takes off both brackets: in "ход (разг.)" the size is 11 and open is 4, so 5
            // characters from position 5 give "разг.". An item that is all mark, such as "(noun)",
            // leaves an empty word.
            mark = text.mid(open + 1, text.size() - open - 2).trimmed();
            return text.left(open).trimmed();
        }
    }
    return text;
}

// Brings heads and synonyms to one spelling, so that they can be compared and used as keys. A
// phrase gives an empty string, which callers take as "leave this out".
QString thesaurusWord(const QString &text)
{
    const QString word = qx::synbase::NormaliseWord(qx::synonymizer::FoldYo(text));
    return word.contains(u' ') || word.contains(u'\n') || word.contains(u'\r') ? QString() : word;
}

// Writes a reference that senseOf takes apart again: "noun:2", or ":3" where the sense names no
// part of speech. The two must keep the same format.
QString senseRef(const QString &pos, int number) { return pos + u':' + QString::number(number); }

void senseOf(const QString &ref, QString &pos, int &number)
{
    const qsizetype colon = ref.lastIndexOf(u':');
    pos = ref.left(colon);
    number = ref.mid(colon + 1).toInt();
}

// The verbs that stand as auxiliaries as often as on their own: the synonymizer cannot tell which use a
// text has (had expected, был закрыт), and no synonym fits the auxiliary.
const QSet<QString> kAuxiliaries{QStringLiteral("be"), QStringLiteral("have"), QStringLiteral("do"),
                                 QStringLiteral("быть")};

} // namespace

// Fails with a text in `error` (which may be null) when the file does not open, its encoding is
// unknown or a stop is requested. Entries are appended to `out` only after the whole file is
// parsed, so a failure leaves it as it was.
bool ReadThesaurus(const QString &path, QVector<ThesaurusEntry> &out, const std::stop_token &stop, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = qx::FillPattern(qx::str::opendictscannotread, path) + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    const qsizetype firstEnd = bytes.indexOf('\n');
    // The first line of the file names the encoding of the rest. A UTF-8 byte order mark in front
    // of it would make the name unknown to the decoder, so it is cut off.
    QByteArray encoding = bytes.left(firstEnd < 0 ? bytes.size() : firstEnd).trimmed();
    if (encoding.startsWith("\xEF\xBB\xBF"))
        encoding.remove(0, 3);
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid()) {
        if (error)
            *error = qx::FillPattern(qx::str::opendictscannotread, path) + QStringLiteral(": ") +
                     QString::fromLatin1(encoding);
        return false;
    }
    const QString text = decoder.decode(bytes.mid(firstEnd + 1));
    const QStringList lines = text.split(u'\n');
    struct Found {
        QStringList synonyms;
        QHash<QString, QStringList> classes, senses;
        QHash<QString, int> counted; // senses read so far, per named part of speech ("" for none)
    };
    // `index` gives a head's position in `found`, and `heads` runs parallel to `found`. Positions
    // are stored because pointers would not survive the vector's growth.
    QHash<QString, qsizetype> index;
    QVector<Found> found;
    QStringList heads;
    for (qsizetype i = 0; i < lines.size();) {
        if ((i & 1023) == 0 && stop.stop_requested()) {
            if (error)
                *error = qx::str::excecstopedbyuseract;
            return false;
        }
        const QString header = lines[i].trimmed();
        // A header is "word|count", the count being the number of sense lines that follow: "дом|3"
        // announces three. A line without a positive number after its last bar is skipped, and the
        // next line is tried as a header.
        const qsizetype bar = header.lastIndexOf(u'|');
        bool ok = false;
        const int senses = bar < 0 ? 0 : header.mid(bar + 1).toInt(&ok);
        ++i;
        if (!ok || senses <= 0)
            continue;
        const QString head = thesaurusWord(header.left(bar));
        // A head that is refused, such as a phrase, still has its sense lines read, into this
        // throwaway record. Otherwise they would be tried as headers themselves.
        Found scratch;
        Found *here = &scratch;
        if (!head.isEmpty()) {
            auto it = index.constFind(head);
            if (it == index.constEnd()) {
                it = index.insert(head, found.size());
                found.append(Found());
                heads.append(head);
            }
            // The pointer holds until the next append to `found`, which can come only with a later
            // header. A head met again goes on filling its first record, and its sense numbers go
            // on counting.
            here = &found[*it];
        }
        // Both counters move even when a sense is passed over, so the loop ends right at the next
        // header; a file cut short ends it early.
        for (int s = 0; s < senses && i < lines.size(); ++s, ++i) {
            const QStringList items = lines[i].trimmed().split(u'|');
            QString senseMark;
            withoutMark(items.front(), senseMark);
            if (!trueSynonymLine(senseMark))
                continue;
            const QString pos = kNamedParts.contains(senseMark) ? senseMark : QString();
            // Only senses that pass the mark test get a number, and each part of speech counts for
            // itself: noun, verb, noun become noun:1, verb:1, noun:2.
            const QString ref = senseRef(pos, ++here->counted[pos]);
            for (qsizetype k = 1; k < items.size(); ++k) {
                QString mark;
                const QString word = thesaurusWord(withoutMark(items[k], mark));
                if (word.isEmpty() || word == head || !mark.isEmpty())
                    continue;
                // This has to come before the look-up below, which creates the key: it is how a
                // word listed in several senses enters `synonyms` only once, at its first place.
                if (!here->senses.contains(word))
                    here->synonyms.append(word);
                QStringList &refs = here->senses[word];
                if (!refs.contains(ref))
                    refs.append(ref);
                QStringList &classes = here->classes[word];
                if (!pos.isEmpty() && !classes.contains(pos))
                    classes.append(pos);
            }
        }
    }
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const Found &f = found[i];
        ThesaurusEntry e{heads[i], {}, {}, {}};
        // The limit takes the first kMaxSynonyms in file order, so words from later senses are the
        // ones cut.
        for (const QString &w : f.synonyms) {
            if (e.synonyms.size() >= kMaxSynonyms)
                break;
            e.synonyms.append(w);
            e.classes.append(f.classes.value(w));
            e.senses.append(f.senses.value(w));
        }
        if (!e.synonyms.isEmpty())
            out.append(std::move(e));
    }
    return true;
}

void KeepCommonSenses(QVector<ThesaurusEntry> &entries, const WordNetSenses *wordnet)
{
    // The look-ups below go back to `entries` by position, so it must stay unchanged until the
    // loop is done.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(entries[i].word, i);
    // The first sense of `word` that lists `other`, among those of `pos` ("" any), or 0.
    auto firstSenseListing = [&](const QString &word, const QString &other, const QString &pos) {
        const auto it = index.constFind(word);
        if (it == index.constEnd())
            return 0;
        const ThesaurusEntry &e = entries[*it];
        const qsizetype at = e.synonyms.indexOf(other);
        int best = 0;
        for (const QString &ref : at < 0 ? QStringList() : e.senses.value(at)) {
            QString p;
            int n = 0;
            senseOf(ref, p, n);
            if ((pos.isEmpty() || p == pos) && (best == 0 || n < best))
                best = n;
        }
        // Sense numbers start at 1, so 0 can stand for "not listed"; an absent word gives the same
        // answer.
        return best;
    };
    // The other words of a sense of `word`.
    auto senseWords = [&](const QString &word, const QString &ref, const QString &one, const QString &two) {
        QSet<QString> words;
        const auto it = index.constFind(word);
        if (it == index.constEnd())
            return words;
        const ThesaurusEntry &e = entries[*it];
        for (qsizetype i = 0; i < e.synonyms.size(); ++i)
            if (e.senses.value(i).contains(ref) && e.synonyms[i] != one && e.synonyms[i] != two)
                words.insert(e.synonyms[i]);
        return words;
    };
    // Without sense counts: each word lists the other in its first sense, and the two senses are one (they
    // share another word, or one of them names the other word alone).
    auto sameFirstSense = [&](const QString &head, const QString &synonym, const QString &pos, int number) {
        // Say sense 1 of A lists B and C. If sense 1 of B lists A and C, they share C and the pair
        // is kept; if it lists A and D, {C} and {D} do not meet and the pair goes; if it lists A
        // alone, nothing speaks against it and the pair is kept.
        const int back = firstSenseListing(synonym, head, pos);
        if (number > kFirstSenses || back <= 0 || back > kFirstSenses)
            return false;
        const QSet<QString> mine = senseWords(head, senseRef(pos, number), head, synonym);
        const QSet<QString> theirs = senseWords(synonym, senseRef(pos, back), head, synonym);
        return mine.isEmpty() || theirs.isEmpty() || mine.intersects(theirs);
    };
    const bool weighed = wordnet && wordnet->Loaded();
    // A sense common for a word: a share of its tagged uses, or its first sense when it has none tagged.
    auto common = [&](const QString &word, const QString &pos, const QString &synset) {
        const double share = wordnet->Share(word, pos, synset);
        // A share of -1 stands for a word without tagged uses, and only then does the sense number
        // decide. A word whose tagged uses lie in other senses is refused even if this sense is
        // its first.
        return share >= kCommonShare || (share == -1 && wordnet->SenseNumber(word, pos, synset) == 1);
    };
    // Results are gathered apart from `entries`, because a later head may still need the full list
    // of an earlier one to see whether the listing is mutual.
    QVector<ThesaurusEntry> kept;
    kept.reserve(entries.size());
    for (const ThesaurusEntry &e : entries) {
        if (kAuxiliaries.contains(e.word))
            continue;
        ThesaurusEntry k{e.word, {}, {}, {}};
        for (qsizetype i = 0; i < e.synonyms.size(); ++i) {
            const QString &s = e.synonyms[i];
            if (kAuxiliaries.contains(s))
                continue;
            QStringList senses, classes;
            for (const QString &ref : e.senses.value(i)) {
                QString pos;
                int number = 0;
                senseOf(ref, pos, number);
                bool keep = false;
                // A sense that names no part of speech cannot be looked up in WordNet, so it falls
                // back to the thesaurus comparison even when WordNet is loaded.
                if (weighed && !pos.isEmpty()) {
                    // The number counted by ReadThesaurus is used here as WordNet's own sense
                    // number, so a change in that counting would pick wrong synsets.
                    const QString synset = wordnet->Synset(e.word, pos, number);
                    // Every condition must hold for the sense to count. The last one compares
                    // tagged uses: with 100 for the head, a synonym with 20 passes (20 * 5 = 100)
                    // and one with 19 does not (95).
                    keep = !synset.isEmpty() && !wordnet->MarkedUsage(synset, e.word) &&
                           !wordnet->MarkedUsage(synset, s) && common(e.word, pos, synset) && common(s, pos, synset) &&
                           wordnet->Uses(s) * kRarerAtMost >= wordnet->Uses(e.word);
                    if (keep && pos == u"verb") {
                        // A verb with a direct object never for one without, nor the other way round.
                        const int mine = wordnet->VerbObjects(synset, e.word);
                        const int theirs = wordnet->VerbObjects(synset, s);
                        // Each bit set for the head must also be set for the synonym: 1 against 3
                        // passes, 3 against 1 leaves bit 2 over and fails. A 0 on either side
                        // decides nothing and lets the pair through.
                        keep = mine == 0 || theirs == 0 || (mine & ~theirs) == 0;
                    }
                } else {
                    keep = sameFirstSense(e.word, s, pos, number);
                }
                // One synonym may pass in some senses and fail in others; only the passing ones
                // are recorded, and the classes are collected anew from them.
                if (keep) {
                    senses.append(ref);
                    if (!pos.isEmpty() && !classes.contains(pos))
                        classes.append(pos);
                }
            }
            if (senses.isEmpty())
                continue;
            k.synonyms.append(s);
            k.classes.append(classes);
            k.senses.append(senses);
        }
        if (!k.synonyms.isEmpty())
            kept.append(std::move(k));
    }
    entries = std::move(kept);
}

// The first match wins, in the order time, degree, manner. That order matters for words like
// "recently" and "hardly", which would otherwise be taken for manner by their ending.
QString AdverbKind(const QString &adverb, const QVector<WordReading> &readings, const WordNetSenses *wordnet)
{
    // The closed classes: adverbs of time and of degree.
    static const QSet<QString> time{
        "наконец",  "теперь",   "сейчас",  "ныне",    "давно",     "недавно",   "вскоре",   "скоро",    "уже",
        "еще",      "всегда",   "никогда", "иногда",  "порой",     "сегодня",   "вчера",    "завтра",   "прежде",
        "раньше",   "ранее",    "потом",   "затем",   "позже",     "позднее",   "тогда",    "вновь",    "снова",
        "опять",    "напоследок", "сразу", "тотчас",  "впоследствии", "отныне", "издавна",  "заранее",  "пока",
        "now",      "then",     "soon",    "finally", "eventually", "ultimately", "already", "still",   "yet",
        "recently", "lately",   "today",   "yesterday", "tomorrow", "previously", "formerly", "earlier", "later",
        "afterwards", "again",  "always",  "never",   "sometimes", "often",     "seldom",   "rarely",   "occasionally",
        "frequently", "immediately", "instantly", "presently", "currently", "once", "lastly", "meanwhile"};
    static const QSet<QString> degree{
        "очень",    "весьма",   "едва",    "почти",   "чуть",      "слишком",   "чересчур", "совсем",   "вполне",
        "крайне",   "довольно", "достаточно", "еле",  "особенно",  "чрезвычайно", "абсолютно", "совершенно",
        "практически", "гораздо", "намного", "излишне", "полностью", "целиком",  "отчасти",  "частично",
        "very",     "quite",    "rather",  "almost",  "nearly",    "barely",    "hardly",   "scarcely", "extremely",
        "too",      "fairly",   "pretty",  "somewhat", "slightly", "completely", "entirely", "fully",   "totally",
        "utterly",  "highly",   "greatly", "largely", "mostly",    "partly",    "partially", "practically",
        "virtually", "just",    "only",    "merely",  "much",      "far",       "especially", "particularly"};
    // The sets hold lower-case words spelt with е for ё, so the adverb is brought to that form
    // before the look-up.
    const QString word = qx::synonymizer::FoldYo(adverb.toLower());
    if (time.contains(word))
        return QStringLiteral("time");
    if (degree.contains(word) || (wordnet && wordnet->Intensifier(word)))
        return QStringLiteral("degree");
    // An adverb made from an adjective of quality (быстро beside быстрый, slowly beside slow).
    const bool adjective = std::any_of(readings.begin(), readings.end(), [](const WordReading &r) {
        return qx::synonymizer::WordClassOf(r.pos) == u"adj";
    });
    // The ending counts only for a word that begins with an ASCII character. An English word such
    // as "slowly" is thus recognised without any adjective reading.
    if (adjective || (word.endsWith(QStringLiteral("ly")) && !word.isEmpty() && word.front() < u'\x80'))
        return QStringLiteral("manner");
    return {};
}

namespace {

struct WordGrammar {
    QSet<QString> classes;        // content classes
    QSet<QString> aspects, objects; // of its verb readings: св/нс, пе/нп
    QVector<WordReading> readings;
};

// Sums up the readings of a word: its content classes and, from verb readings alone, aspect and
// objects. All the readings are kept as well, because AdverbKind needs them unfiltered. A word
// without content readings ends with empty `classes`, which callers treat as unknown.
WordGrammar grammarOf(const QVector<WordReading> &readings)
{
    // The classes a synonym is put into the form of the word it replaces; a preposition, conjunction or
    // pronoun governs or stands for other words, and stays.
    static const QSet<QString> content{QStringLiteral("noun"), QStringLiteral("verb"), QStringLiteral("adj"),
                                       QStringLiteral("adv")};
    WordGrammar g;
    g.readings = readings;
    for (const WordReading &r : readings) {
        const QString c = qx::synonymizer::WordClassOf(r.pos);
        if (!content.contains(c))
            continue;
        g.classes.insert(c);
        if (c != u"verb")
            continue;
        for (const QString &gr : r.grammems) {
            if (gr == u"св" || gr == u"нс")
                g.aspects.insert(gr);
            else if (gr == u"пе" || gr == u"нп")
                g.objects.insert(gr);
        }
    }
    return g;
}

// Tests the spelling only, so it makes sense just for words already known to be verbs; both
// spellings of the Russian particle count.
bool reflexive(const QString &verb) { return verb.endsWith(QStringLiteral("ся")) || verb.endsWith(QStringLiteral("сь")); }

} // namespace

void KeepKnownSynonyms(QVector<ThesaurusEntry> &entries, const ReadingsOf &readingsOf, const WordNetSenses *wordnet)
{
    // The same word can have other readings as a normal form than as any form, so the two kinds of
    // answer must not share a cache.
    QHash<QString, WordGrammar> normalCache, anyCache;
    // By value: a later look-up may grow the cache.
    auto grammar = [&](const QString &word, bool asNormalForm) -> WordGrammar {
        QHash<QString, WordGrammar> &cache = asNormalForm ? normalCache : anyCache;
        auto it = cache.find(word);
        if (it == cache.end())
            it = cache.insert(word, grammarOf(readingsOf(word, asNormalForm)));
        return *it;
    };
    // Whether `synonym` has the grammar of `head` in the class.
    auto sameGrammar = [&](const QString &c, const QString &head, const WordGrammar &h, const QString &synonym,
                           const WordGrammar &s) {
        if (c == u"verb") {
            if (reflexive(head) != reflexive(synonym))
                return false;
            // An empty set means the morphology told nothing, and the check is passed over.
            // Otherwise one common aspect is enough: {св, нс} goes with {св}.
            if (!h.aspects.isEmpty() && !s.aspects.isEmpty() && !h.aspects.intersects(s.aspects))
                return false;
            // Stricter than the aspect check: the synonym must cover all the head's uses. A head
            // with {пе} accepts {пе, нп}, but a head with {пе, нп} refuses {пе}.
            if (!h.objects.isEmpty() && !s.objects.isEmpty() && !s.objects.contains(h.objects))
                return false;
        } else if (c == u"adv") {
            // Asks for the readings of any form, since the adjective reading that marks manner
            // belongs to a short form, not to a normal form.
            const QString mine = AdverbKind(head, grammar(head, false).readings, wordnet);
            const QString theirs = AdverbKind(synonym, grammar(synonym, false).readings, wordnet);
            if (!mine.isEmpty() && !theirs.isEmpty() && mine != theirs)
                return false;
        }
        return true;
    };
    QVector<ThesaurusEntry> kept;
    kept.reserve(entries.size());
    for (ThesaurusEntry &e : entries) {
        // The head may fall back to its readings as any form; a synonym gets no such second chance
        // and is dropped unless it is a normal form itself.
        WordGrammar head = grammar(e.word, true);
        if (head.classes.isEmpty())
            head = grammar(e.word, false);
        ThesaurusEntry k{e.word, {}, {}, {}};
        for (qsizetype i = 0; i < e.synonyms.size(); ++i) {
            // The sense's classes: those it names, else the head's own; the synonym must be a word of one.
            const QStringList named = i < e.classes.size() ? e.classes[i] : QStringList();
            const WordGrammar synonym = grammar(e.synonyms[i], true);
            // Narrowed step by step: a synonym that is {noun, verb}, in a sense naming {verb}, for
            // a head that is {verb, adj}, ends as {verb}. An empty list from the sense or the head
            // sets no limit.
            QSet<QString> classes = synonym.classes;
            if (!named.isEmpty())
                classes.intersect(QSet<QString>(named.begin(), named.end()));
            if (!head.classes.isEmpty())
                classes.intersect(head.classes);
            // Erasing returns the iterator to the next class, so the loop advances in either case
            // and has no step of its own.
            for (auto c = classes.begin(); c != classes.end();)
                c = sameGrammar(*c, e.word, head, e.synonyms[i], synonym) ? std::next(c) : classes.erase(c);
            if (classes.isEmpty())
                continue;
            // A QSet has no fixed order; sorting makes the recorded classes the same on every run.
            QStringList sorted(classes.begin(), classes.end());
            sorted.sort();
            k.synonyms.append(e.synonyms[i]);
            k.classes.append(sorted);
            k.senses.append(i < e.senses.size() ? e.senses[i] : QStringList());
        }
        if (!k.synonyms.isEmpty())
            kept.append(std::move(k));
    }
    entries = std::move(kept);
}

} // namespace qx::opendicts
