/*
 * Reads WordNet's index, count and data files into hash tables and answers questions about a
 * word's senses from them. Load has to succeed first; before that the look-ups find nothing or
 * only part of the data. Two kinds of key tie the tables together: word and part of speech lead to
 * the ordered senses and their counts, while part of speech and offset name a synset. A caller
 * usually gets a synset key from Synset and passes it on to Share, MarkedUsage or VerbObjects.
 */
#include "WordNetSenses.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace qx::opendicts {

namespace {

// The two arrays run in parallel, and Load uses one index for both and for its data files. Noun
// must stay first, because Load looks for the usage domains in data[0].
const char *const kParts[] = {"noun", "verb", "adj", "adv"};
const char kPartLetter[] = {'n', 'v', 'a', 'r'};

// The word is lower-cased here, for storing and for looking up, but the part of speech is used as
// given. "Dog" and "noun" give "dog|noun".
QString key(const QString &word, const QString &pos) { return word.toLower() + u'|' + pos; }

QString partOfLetter(char letter)
{
    switch (letter) {
    case 'n':
        return QStringLiteral("noun");
    case 'v':
        return QStringLiteral("verb");
    case 'a':
    // WordNet marks satellite adjectives with 's' but keeps them in the adjective files, so both
    // letters must give the same name.
    case 's':
        return QStringLiteral("adj");
    case 'r':
        return QStringLiteral("adv");
    default:
        return {};
    }
}

// An offset is a position within one data file, so the part of speech is needed to keep equal
// offsets apart. The digits stay text, leading zeros included, and must be spelled alike wherever
// they are read.
QString synsetKey(const QString &pos, const QByteArray &offset) { return pos + u':' + QString::fromLatin1(offset); }

bool readLines(const QString &path, QList<QByteArray> &lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // A final line break leaves an empty last element, which the loops in Load have to skip.
    lines = f.readAll().split('\n');
    return true;
}

// WordNet's words: lower case, '_' between the words of a phrase, an adjective's "(a)" / "(p)" mark gone.
QString wordOf(const QByteArray &field)
{
    QByteArray w = field;
    // Cuts the mark after an adjective, so "galore(ip)" gives "galore". A parenthesis in first
    // place is left alone, as cutting there would leave no word.
    if (const qsizetype paren = w.indexOf('('); paren > 0)
        w.truncate(paren);
    return QString::fromUtf8(w).toLower();
}

// Verb frames with a direct object, and frames with no object or complement clause at all.
const QSet<int> kObjectFrames{5, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 30, 31};
const QSet<int> kBareFrames{1, 2, 3, 4, 6, 7, 12, 13, 22, 23, 27};

// Gives the bits that VerbObjects reports: frame 8 gives 1, frame 2 gives 2, and a frame in
// neither set, such as 26, gives 0 and so says nothing about objects.
int framesBits(int frame)
{
    return kObjectFrames.contains(frame) ? 1 : kBareFrames.contains(frame) ? 2 : 0;
}

} // namespace

// Works in a fixed order: senses, counts, usage domains, then the marks and frames that refer to
// those domains. A requested stop returns false without setting the error text, so the caller can
// tell it from a file that could not be read.
bool WordNetSenses::Load(const QString &folder, const std::stop_token &stop, QString *error)
{
    // Stays false until the last step is done, so after an early return Loaded() shows that the
    // tables may be only partly filled.
    m_loaded = false;
    QList<QByteArray> lines;
    for (int p = 0; p < 4; ++p) {
        if (stop.stop_requested() || !readLines(folder + QStringLiteral("index.") + QLatin1String(kParts[p]), lines, error))
            return false;
        const QString pos = QLatin1String(kParts[p]);
        for (const QByteArray &line : lines) {
            // The licence text at the head of WordNet's files is indented with spaces, while
            // entries start in the first column.
            if (line.isEmpty() || line.startsWith(' '))
                continue;
            const QList<QByteArray> f = line.simplified().split(' ');
            // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
            if (f.size() < 6)
                continue;
            const int pointers = f[3].toInt();
            // Skips the four leading fields, the pointer symbols and the two sense counts. With 5
            // pointer symbols the first offset is field 11. The offsets that follow are in sense
            // order, which gives the sense numbers.
            const qsizetype first = 4 + pointers + 2;
            QStringList synsets;
            for (qsizetype i = first; i < f.size(); ++i)
                synsets.append(synsetKey(pos, f[i]));
            m_senses.insert(key(QString::fromUtf8(f[0]), pos), synsets);
        }
    }
    if (stop.stop_requested() || !readLines(folder + QStringLiteral("cntlist.rev"), lines, error))
        return false;
    for (const QByteArray &line : lines) {
        // lemma%ss_type:lex_filenum:lex_id:head_word:head_id sense_number tag_cnt
        const QList<QByteArray> f = line.split(' ');
        const qsizetype percent = f.isEmpty() ? -1 : f[0].indexOf('%');
        if (f.size() < 3 || percent <= 0 || percent + 1 >= f[0].size())
            continue;
        // Maps the digit after '%' to a letter: 1 noun, 2 verb, 3 adjective, 4 adverb, 5 satellite
        // adjective. A 0 gives '?', which has no part of speech, and the line is skipped.
        const char type = "?nvars"[std::clamp(f[0][percent + 1] - '0', 0, 5)];
        const QString pos = partOfLetter(type);
        const int number = f[1].toInt();
        if (pos.isEmpty() || number <= 0)
            continue;
        const QString word = QString::fromUtf8(f[0].left(percent)).toLower();
        QVector<int> &counts = m_counts[key(word, pos)];
        // Lines may name the senses in any order, so the list grows to the highest number seen. If
        // sense 3 comes first, senses 1 and 2 are filled with 0.
        if (counts.size() < number)
            counts.resize(number);
        counts[number - 1] += f[2].trimmed().toInt();
        m_uses[word] += f[2].trimmed().toInt();
    }
    // The usage domains that mark no common word, found by their own words.
    static const QSet<QString> unusual{QStringLiteral("colloquialism"), QStringLiteral("slang"),
                                       QStringLiteral("archaism"),      QStringLiteral("disparagement"),
                                       QStringLiteral("ethnic_slur"),   QStringLiteral("obscenity"),
                                       QStringLiteral("trademark"),     QStringLiteral("brand_name")};
    // The domains are recognised by their member words, not by fixed offsets, since offsets belong
    // to one edition of the data files.
    QSet<QString> unusualDomains;
    QString intensifierDomain;
    QVector<QList<QByteArray>> data(4);
    for (int p = 0; p < 4; ++p)
        if (stop.stop_requested() || !readLines(folder + QStringLiteral("data.") + QLatin1String(kParts[p]), data[p], error))
            return false;
    // This pass over the nouns must finish before the pointers are read, because a pointer gives
    // just its target's offset and can be judged only against the complete set of domains.
    for (const QByteArray &line : data[0]) {
        if (line.isEmpty() || line.startsWith(' '))
            continue;
        const QList<QByteArray> f = line.left(line.indexOf('|')).simplified().split(' ');
        if (f.size() < 4)
            continue;
        // The word count is hexadecimal in the data files: "0a" means ten words. Pointer and frame
        // counts are decimal.
        const int words = f[3].toInt(nullptr, 16);
        for (int w = 0; w < words && 5 + 2 * w < f.size(); ++w) {
            const QString word = wordOf(f[4 + 2 * w]);
            if (unusual.contains(word))
                unusualDomains.insert(synsetKey(QStringLiteral("noun"), f[0]));
            if (word == u"intensifier")
                intensifierDomain = synsetKey(QStringLiteral("noun"), f[0]);
        }
    }
    for (int p = 0; p < 4; ++p) {
        if (stop.stop_requested())
            return false;
        const QString pos = QLatin1String(kParts[p]);
        for (const QByteArray &line : data[p]) {
            if (line.isEmpty() || line.startsWith(' '))
                continue;
            const bool verb = kPartLetter[p] == 'v';
            // Verbs always go on, as their frames are wanted. Other lines matter only with a usage
            // pointer, and this cheap test spares splitting the rest.
            if (!verb && !line.contains(" ;u "))
                continue;
            const QList<QByteArray> f = line.left(line.indexOf('|')).simplified().split(' ');
            // offset lex_filenum ss_type w_cnt word lex_id ... p_cnt pointers... [f_cnt frames...]
            if (f.size() < 5)
                continue;
            const int words = f[3].toInt(nullptr, 16);
            // Each word takes two fields, itself and its lex_id. With two words the pointer count
            // is therefore field 8.
            qsizetype at = 4 + 2 * qsizetype(words);
            if (at >= f.size())
                continue;
            QStringList members;
            for (int w = 0; w < words; ++w)
                members.append(wordOf(f[4 + 2 * w]));
            SynsetMarks s;
            const int pointers = f[at].toInt();
            ++at;
            for (int k = 0; k < pointers && at + 3 < f.size(); ++k, at += 4) {
                if (f[at] != ";u")
                    continue;
                const QString target = synsetKey(partOfLetter(f[at + 2].at(0)), f[at + 1]);
                // The first two hex digits name the word the pointer starts from, counted from 1,
                // and 0 means the whole synset. "0200" marks the second word, members[1].
                const int source = f[at + 3].left(2).toInt(nullptr, 16);
                if (unusualDomains.contains(target)) {
                    if (source == 0)
                        s.marked = true;
                    else if (source <= members.size())
                        s.markedWords.append(members[source - 1]);
                }
                // Tested apart from the unusual domains, so an intensifier is recorded without
                // being marked as uncommon. A pointer from the whole synset records all its
                // members.
                if (target == intensifierDomain && pos == u"adv")
                    for (int m = 0; m < members.size(); ++m)
                        if (source == 0 || source == m + 1)
                            m_intensifiers.insert(members[m], true);
            }
            // The pointer loop has moved the index past its last group of four, so it now stands
            // on the frame count.
            if (verb && at < f.size()) {
                const int frames = f[at].toInt();
                ++at;
                // A frame is three fields: "+ 08 00" gives bit 1 to the whole synset, and "+ 02
                // 01" gives bit 2 to its first word. Bits are combined, so a verb with both kinds
                // of frame ends with 3.
                for (int k = 0; k < frames && at + 2 < f.size(); ++k, at += 3) {
                    const int bits = framesBits(f[at + 1].toInt());
                    const int word = f[at + 2].toInt(nullptr, 16);
                    if (word == 0)
                        s.objects |= bits;
                    else if (word <= members.size())
                        s.wordObjects[members[word - 1]] |= bits;
                }
            }
            // Synsets with nothing to tell are not stored. The look-ups therefore read a missing
            // entry as unmarked and without frames.
            if (s.marked || !s.markedWords.isEmpty() || s.objects != 0 || !s.wordObjects.isEmpty())
                m_synsets.insert(synsetKey(pos, f[0]), s);
        }
    }
    m_loaded = true;
    return true;
}

QString WordNetSenses::Synset(const QString &word, const QString &pos, int number) const
{
    const QStringList senses = m_senses.value(key(word, pos));
    return number >= 1 && number <= senses.size() ? senses[number - 1] : QString();
}

int WordNetSenses::SenseNumber(const QString &word, const QString &pos, const QString &synset) const
{
    // indexOf gives -1 for a synset that is not among the senses, and adding 1 turns that into the
    // 0 promised for none.
    return int(m_senses.value(key(word, pos)).indexOf(synset)) + 1;
}

// Separates three cases before dividing: not a sense (-2), no tagged uses (-1), and a real share.
// With counts 30 and 10, the second sense gets 0.25.
double WordNetSenses::Share(const QString &word, const QString &pos, const QString &synset) const
{
    const int number = SenseNumber(word, pos, synset);
    if (number <= 0)
        return -2;
    const QVector<int> counts = m_counts.value(key(word, pos));
    int total = 0;
    for (int c : counts)
        total += c;
    if (total <= 0)
        return -1;
    // The count list can be shorter than the sense list, as it reaches only to the highest sense
    // with a count line. Senses beyond it have share 0.
    return number <= counts.size() ? double(counts[number - 1]) / total : 0.0;
}

bool WordNetSenses::MarkedUsage(const QString &synset, const QString &word) const
{
    const auto it = m_synsets.constFind(synset);
    // Members were stored in lower case with '_' between the words of a phrase. Case is evened out
    // here, but a phrase has to be passed with its underscores.
    return it != m_synsets.constEnd() && (it->marked || it->markedWords.contains(word.toLower()));
}

int WordNetSenses::VerbObjects(const QString &synset, const QString &word) const
{
    const auto it = m_synsets.constFind(synset);
    // Joins the frames of the whole synset with those of this word alone: 1 from the synset and 2
    // from the word give 3. A word without frames of its own adds 0.
    return it == m_synsets.constEnd() ? 0 : it->objects | it->wordObjects.value(word.toLower());
}

} // namespace qx::opendicts
