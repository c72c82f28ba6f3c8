#pragma once
// How Apertium's analysers (the sources of the open dictionaries) read a text and its rewriting by the
// synonymizer: the words as the synonymizer splits them, every reading lt-proc gives each word, the
// reading the package's own disambiguator keeps in context (the English tagger, the Russian constraint
// grammar), and the figures of a rewriting: the share of adjective-noun phrases that still agree (Russian:
// gender, number, case and the animacy of the accusative; English: an article or determiner with its
// noun's number and a/an with the next word's sound) and the share of replaced words whose part of speech
// is the one the original had in context. Shared by the rewriting benchmark and the window's test.
#include "foundation/testsupport/ChildProgram.h"
#include "texttools/synonymizer/SynWordChars.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <initializer_list>

namespace synread {

struct Reading {
    QString lemma;
    QStringList tags;
    bool Has(const char *tag) const { return tags.contains(QLatin1String(tag)); }
    bool HasAny(std::initializer_list<const char *> list) const
    {
        return std::any_of(list.begin(), list.end(), [this](const char *t) { return Has(t); });
    }
};

struct Word {
    QString text;
    qsizetype start = 0;
    bool afterStop = false;      // a sentence, clause or paragraph mark lies between this word and the one before
    QVector<Reading> readings;   // every reading lt-proc gives (none: unknown to the analyser)
    QVector<Reading> inContext;  // what the disambiguator keeps, its choice first (none: unknown)
};

struct Tools {
    QString analyser;      // lt-proc's .automorf.bin
    QStringList context;   // the disambiguator's program and arguments before its data file
    QString contextData;   // its data file
};

inline Tools ToolsOf(int language)
{
    if (language == 1)
        return {QStringLiteral("/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin"),
                {QStringLiteral("apertium-tagger"), QStringLiteral("-g"), QStringLiteral("-p")},
                QStringLiteral("/usr/share/apertium/apertium-eng-spa/eng-spa.prob")};
    return {QStringLiteral("/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin"),
            {QStringLiteral("cg-proc"), QStringLiteral("-w")},
            QStringLiteral("/usr/share/apertium/apertium-rus-ukr/rus-ukr.rlx.bin")};
}

// Words the analyser lacks that the program's supplementary lexicon gives, by their lower-case form, with
// the readings the lexicon derives from its models (filled by whoever reads rewritings that may hold
// them; empty: none). A word lt-proc leaves unknown is read so, alone and in context.
inline QHash<QString, QVector<Reading>> &LexiconReadings(int language)
{
    static QHash<QString, QVector<Reading>> forms[2];
    return forms[language == 1 ? 1 : 0];
}

// The words as the synonymizer splits them.
inline QVector<Word> Split(const QString &text)
{
    using qx::synonymizer::IsWordChar;
    QVector<Word> words;
    bool stop = true;
    for (qsizetype i = 0; i < text.size();) {
        if (!IsWordChar(text[i])) {
            if (QStringLiteral(".!?;:()\"\n").contains(text[i]) || text[i] == u'—')
                stop = true;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && IsWordChar(text[i]))
            ++i;
        const QString w = text.mid(start, i - start);
        if (std::none_of(w.begin(), w.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        words.append({w, start, stop, {}, {}});
        stop = false;
    }
    return words;
}

// "lemma<a><b>" (a joined analysis "x<a>+y<b>" gives its first part).
inline Reading ParseReading(const QString &text)
{
    Reading r;
    // "take<vblex><past># place": the words after '#' are no part of the analysis.
    const QString first = text.section(u'+', 0, 0).section(u'#', 0, 0);
    const qsizetype open = first.indexOf(u'<');
    r.lemma = open < 0 ? first : first.left(open);
    if (open >= 0)
        r.tags = first.mid(open + 1).chopped(first.endsWith(u'>') ? 1 : 0).split(QStringLiteral("><"));
    return r;
}

// lt-proc's stream: each unit "^surface/reading/...$" at the offset of its surface in the text.
struct Unit {
    qsizetype start = 0;
    qsizetype length = 0; // of the surface text
    QString surface;
    QVector<Reading> readings;
};

inline QVector<Unit> ParseStream(const QString &stream)
{
    QVector<Unit> units;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        if (stream[i] == u'\\') {
            ++i;
            ++offset;
            continue;
        }
        if (stream[i] != u'^') {
            ++offset;
            continue;
        }
        // One unit: pieces separated by '/', the first the surface text.
        QStringList pieces{QString()};
        for (++i; i < stream.size() && stream[i] != u'$'; ++i) {
            if (stream[i] == u'\\' && i + 1 < stream.size())
                pieces.last() += stream[++i];
            else if (stream[i] == u'/')
                pieces.append(QString());
            else
                pieces.last() += stream[i];
        }
        Unit u;
        u.start = offset;
        u.length = pieces.front().size();
        u.surface = pieces.front();
        offset += u.length;
        for (qsizetype k = 1; k < pieces.size(); ++k)
            if (!pieces[k].startsWith(u'*') && !pieces[k].startsWith(u'#') && pieces[k].contains(u'<'))
                u.readings.append(ParseReading(pieces[k]));
        units.append(u);
    }
    return units;
}

inline QByteArray Escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        if (QStringLiteral("^$/<>{}[]\\@*#+~").contains(c))
            out += u'\\';
        out += c;
    }
    return out.toUtf8();
}

// The readings of every word of `text`, each word read alone; with `inContext`, also what the
// disambiguator keeps of the whole text's readings (a word inside a unit of several words, such as "next
// year", keeps its own readings). False with `error` when a program failed.
inline bool Read(int language, const QString &text, QVector<Word> &words, bool inContext, QString *error = nullptr)
{
    const Tools tools = ToolsOf(language);
    words = Split(text);
    auto run = [&](const QString &program, const QStringList &args, const QByteArray &input, QByteArray &out) {
        const qx::test::ChildResult r = qx::test::RunChild(program, args, input);
        if (!r.Ok() && error)
            *error = program + ": " + QString::fromUtf8(r.err);
        out = r.out;
        return r.Ok();
    };
    // Alone: one flushed piece a word, so that no unit of several words forms.
    QByteArray alone;
    for (const Word &w : words)
        alone += Escaped(w.text) + '\0';
    QByteArray out;
    if (!run("lt-proc", {"-z", "-w", tools.analyser}, alone, out))
        return false;
    const QList<QByteArray> pieces = out.split('\0');
    for (qsizetype i = 0; i < words.size() && i < pieces.size(); ++i) {
        const QVector<Unit> units = ParseStream(QString::fromUtf8(pieces[i]));
        if (!units.isEmpty())
            words[i].readings = units.front().readings;
    }
    const QHash<QString, QVector<Reading>> &lexicon = LexiconReadings(language);
    QVector<bool> fromLexicon(words.size(), false);
    for (qsizetype i = 0; i < words.size() && !lexicon.isEmpty(); ++i) {
        if (!words[i].readings.isEmpty())
            continue;
        const auto found = lexicon.constFind(words[i].text.toLower());
        if (found != lexicon.constEnd()) {
            words[i].readings = *found;
            fromLexicon[i] = true;
        }
    }
    if (!inContext)
        return true;
    QByteArray analysed, chosen;
    QStringList args = tools.context.mid(1);
    args << tools.contextData;
    if (!run("lt-proc", {"-w", tools.analyser}, Escaped(text), analysed) ||
        !run(tools.context.front(), args, analysed, chosen))
        return false;
    QVector<Unit> units = ParseStream(QString::fromUtf8(chosen));
    // The tagger writes its own blanks between units ("town 's" for "town's"): each unit is found again
    // in the text, in order.
    for (qsizetype k = 0, cursor = 0; k < units.size(); ++k) {
        const qsizetype at = units[k].surface.isEmpty() ? -1 : text.indexOf(units[k].surface, cursor);
        if (at >= 0) {
            units[k].start = at;
            cursor = at + units[k].length;
        }
    }
    qsizetype u = 0;
    for (Word &w : words) {
        while (u < units.size() && units[u].start + units[u].length <= w.start)
            ++u;
        if (u >= units.size() || units[u].start >= w.start + w.text.size())
            continue;
        const bool several = units[u].start < w.start || units[u].start + units[u].length > w.start + w.text.size();
        w.inContext = several ? w.readings : units[u].readings;
    }
    for (qsizetype i = 0; i < words.size(); ++i)
        if (fromLexicon[i] && words[i].inContext.isEmpty())
            words[i].inContext = words[i].readings;
    return true;
}

// The part of speech of a reading, in classes both analysers share. Russian determiners (каждый, свой,
// первый) decline and are used as adjectives are, and the dictionaries read them so.
inline QString ClassOf(int language, const Reading &r)
{
    if (r.tags.isEmpty())
        return {};
    const QString &k = r.tags.front();
    if (language == 0 && k == u"det")
        return QStringLiteral("adj");
    if (k == u"n" || k == u"np")
        return QStringLiteral("noun");
    if (k.startsWith(u"vb") || k == u"vaux")
        return QStringLiteral("verb");
    if (k == u"adj")
        return r.Has("cmp") ? QStringLiteral("adv") : QStringLiteral("adj");
    if (k == u"adv" || k == u"preadv")
        return QStringLiteral("adv");
    if (k.startsWith(u"cnj"))
        return QStringLiteral("cnj");
    return k;
}

// Russian ------------------------------------------------------------------------------------------------

inline QString CaseOf(const Reading &r)
{
    for (const char *c : {"nom", "gen", "dat", "acc", "ins", "prp"})
        if (r.Has(c))
            return QLatin1String(c);
    return r.Has("loc") ? QStringLiteral("prp") : QString();
}

inline bool AdjectiveLike(const Reading &r)
{
    if (CaseOf(r).isEmpty() || r.HasAny({"short", "cmp", "comp", "adv"}))
        return false;
    return r.tags.front() == u"adj" || r.tags.front() == u"det" || (r.Has("vblex") && r.HasAny({"pp", "pprs"}));
}

inline bool NounLike(const Reading &r)
{
    return (r.tags.front() == u"n" || r.tags.front() == u"np") && !CaseOf(r).isEmpty();
}

inline bool RussianAgree(const Reading &a, const Reading &n)
{
    if (CaseOf(a) != CaseOf(n))
        return false;
    const bool plural = a.Has("pl");
    if (plural ? !(n.Has("pl") || n.Has("sp")) : !(n.Has("sg") || n.Has("sp")))
        return false;
    if (!plural && !a.Has("mfn")) {
        const bool gender = (a.Has("m") && n.HasAny({"m", "mf"})) || (a.Has("f") && n.HasAny({"f", "mf"})) ||
                            (a.Has("nt") && n.Has("nt"));
        if (!gender)
            return false;
    }
    // The accusative that tells animate from inanimate (нового доктора, новый дом).
    if ((a.Has("aa") && n.Has("nn")) || (a.Has("nn") && n.Has("aa")))
        return false;
    return true;
}

inline bool AnyPair(const Word &a, const Word &n, bool (*agree)(const Reading &, const Reading &))
{
    for (const Reading &x : a.readings)
        for (const Reading &y : n.readings)
            if (AdjectiveLike(x) && NounLike(y) && agree(x, y))
                return true;
    return false;
}

// English ------------------------------------------------------------------------------------------------

// Whether the word is said with a vowel first (an hour, a unit).
inline bool VowelSound(const QString &word)
{
    const QString w = word.toLower();
    for (const char *p : {"hour", "honest", "honour", "honor", "heir"})
        if (w.startsWith(QLatin1String(p)))
            return true;
    for (const char *p : {"uni", "use", "usu", "euro", "one", "once", "ewe", "ubiq", "uter", "utop"})
        if (w.startsWith(QLatin1String(p)))
            return false;
    return !w.isEmpty() && QStringLiteral("aeiou").contains(w[0]);
}

inline bool EnglishNumberFits(const Word &det, const Word &noun)
{
    static const QStringList singular{"a", "an", "this", "that", "each", "every", "another"};
    static const QStringList plural{"these", "those", "several", "many", "both", "few"};
    const QString d = det.text.toLower();
    const bool sg = singular.contains(d), pl = plural.contains(d);
    if (!sg && !pl)
        return true;
    for (const Reading &r : noun.readings)
        if (r.tags.front() == u"n" && (r.Has("sp") || r.Has(sg ? "sg" : "pl")))
            return true;
    return false;
}

// Figures ------------------------------------------------------------------------------------------------

struct Figures {
    int words = 0;
    int replaced = 0;
    int samePos = 0;
    int phrases = 0;
    int agreeing = 0;
    QStringList faults; // what went wrong, for a reader
    Figures &operator+=(const Figures &o)
    {
        words += o.words;
        replaced += o.replaced;
        samePos += o.samePos;
        phrases += o.phrases;
        agreeing += o.agreeing;
        faults += o.faults;
        return *this;
    }
};

inline bool Changed(const Word &a, const Word &b)
{
    return a.text.compare(b.text, Qt::CaseInsensitive) != 0;
}

// The phrases of the original (read in context) and whether each still agrees after the rewriting: Russian
// adjective-like words before their noun, English determiners before theirs (adjectives between).
inline void Phrases(int language, const QVector<Word> &before, const QVector<Word> &after, Figures &f)
{
    for (qsizetype i = 0; i + 1 < before.size(); ++i) {
        qsizetype j = i + 1;
        if (language == 1) {
            static const QStringList determiners{"a", "an", "this", "that", "each", "every", "another",
                                                 "these", "those", "several", "many", "both", "few"};
            if (!determiners.contains(before[i].text.toLower()))
                continue;
            while (j < before.size() && !before[j].afterStop && !before[j].inContext.isEmpty() &&
                   ClassOf(1, before[j].inContext.front()) == u"adj")
                ++j;
            if (j >= before.size() || before[j].afterStop || before[j].inContext.isEmpty() ||
                ClassOf(1, before[j].inContext.front()) != u"noun")
                continue;
            const QString article = before[i].text.toLower();
            auto fits = [&](const QVector<Word> &words) {
                const bool sound = article == u"a" ? !VowelSound(words[i + 1].text)
                                                   : article == u"an" ? VowelSound(words[i + 1].text) : true;
                return sound && EnglishNumberFits(words[i], words[j]);
            };
            if (!fits(before))
                continue;
            ++f.phrases;
            if (fits(after))
                ++f.agreeing;
            else
                f.faults << QStringLiteral("%1 .. %2").arg(after[i].text, after[j].text);
            continue;
        }
        auto adjective = [](const Word &w) {
            return std::any_of(w.readings.begin(), w.readings.end(), AdjectiveLike);
        };
        if (!adjective(before[i]))
            continue;
        while (j < before.size() && !before[j].afterStop && adjective(before[j]) &&
               !std::any_of(before[j].readings.begin(), before[j].readings.end(), NounLike))
            ++j;
        if (j >= before.size() || before[j].afterStop || !AnyPair(before[i], before[j], RussianAgree))
            continue;
        ++f.phrases;
        if (!Changed(before[i], after[i]) && !Changed(before[j], after[j])) {
            ++f.agreeing;
            continue;
        }
        if (AnyPair(after[i], after[j], RussianAgree))
            ++f.agreeing;
        else
            f.faults << QStringLiteral("%1 %2 -> %3 %4").arg(before[i].text, before[j].text, after[i].text, after[j].text);
    }
}

// The figures of one rewriting; false when the two texts do not have the same words in number.
inline bool Compare(int language, const QVector<Word> &before, const QVector<Word> &after, Figures &f)
{
    if (before.size() != after.size())
        return false;
    f.words += int(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!Changed(before[i], after[i]))
            continue;
        ++f.replaced;
        // What the original is in context (the disambiguator may leave more than one class).
        QStringList was;
        for (const Reading &r : before[i].inContext)
            if (!was.contains(ClassOf(language, r)))
                was << ClassOf(language, r);
        const bool same = std::any_of(after[i].readings.begin(), after[i].readings.end(),
                                      [&](const Reading &r) { return was.contains(ClassOf(language, r)); });
        if (same)
            ++f.samePos;
        else
            f.faults << QStringLiteral("%1 (%2) -> %3")
                            .arg(before[i].text, was.isEmpty() ? QStringLiteral("unknown") : was.join(u'/'), after[i].text);
    }
    Phrases(language, before, after, f);
    return true;
}

} // namespace synread
