/*
 * Judges from neighbouring words which reading of a word fits and how a replacement may be
 * spelled. `WordBefore` and `WordAfter` cut the neighbours out of the text; the other functions
 * take such words, or dictionary readings, and answer from fixed word sets and grammeme
 * comparisons. The Russian part handles case government, agreement and preposition spelling, the
 * English part word classes, direct objects and articles. Nothing is kept between calls but
 * constant tables, each built on first use.
 */
#include "SynGrammarContext.h"

#include "SynWordChars.h"

#include <QHash>
#include <QSet>

#include <initializer_list>

namespace qx::synonymizer {

namespace {

// The no-break space counts as a blank, a line break does not, so words on different lines are
// never neighbours.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0);
}

// The order of `group` decides, not the order in the reading: the first listed grammeme the
// reading holds is returned, or an empty string.
QString grammemOf(const SynReading &r, std::initializer_list<const char16_t *> group)
{
    for (const char16_t *g : group)
        if (r.grammems.contains(QStringView(g)))
            return QString::fromUtf16(g);
    return {};
}

bool isRussianVowel(QChar c)
{
    return QStringView(u"АЕЁИОУЫЭЮЯ").contains(c);
}

// Whether a word takes the long form of в, к, с (во, ко, со): it starts with one of `letters` followed by a
// consonant, or with мн or вс (во многом, ко всем).
bool takesLongForm(const QString &upperForm, QStringView letters)
{
    if (upperForm.size() < 2)
        return false;
    // These two beginnings count for every preposition, whatever `letters` holds.
    if (upperForm.startsWith(u"МН") || upperForm.startsWith(u"ВС"))
        return true;
    // Everything but a vowel passes as a consonant. With `letters` "ВФ", "ВТОРНИК" gives true (во
    // вторник) and "ВОДА" false (в воду).
    return letters.contains(upperForm[0]) && !isRussianVowel(upperForm[1]);
}

} // namespace

QString WordBefore(const QString &text, qsizetype start, qsizetype &wordStart)
{
    // In "на  столе" with `start` 4, the first loop steps back over two blanks to 2, the second to
    // 0: the result is "на" and `wordStart` 0. With punctuation in the way both loops end at one
    // place and the word is empty.
    qsizetype i = std::min(start, text.size());
    while (i > 0 && isBlank(text[i - 1]))
        --i;
    const qsizetype end = i;
    while (i > 0 && IsWordChar(text[i - 1]))
        --i;
    wordStart = i;
    return text.mid(i, end - i);
}

QString WordAfter(const QString &text, qsizetype end, qsizetype &wordStart)
{
    // Mirror of `WordBefore`: in "в дом" with `end` 1 the blank is skipped, `wordStart` becomes 2
    // and the word is "дом". When no word follows, `wordStart` is where the blanks end.
    qsizetype i = std::max<qsizetype>(end, 0);
    while (i < text.size() && isBlank(text[i]))
        ++i;
    wordStart = i;
    while (i < text.size() && IsWordChar(text[i]))
        ++i;
    return text.mid(wordStart, i - wordStart);
}

QStringList CasesAfterPreposition(const QString &preposition)
{
    // Keys are whole words, so each spelling (в and во, с and со) needs its own entry; a new
    // preposition missing here is taken for an ordinary word.
    static const QHash<QString, QStringList> cases = [] {
        QHash<QString, QStringList> c;
        auto add = [&](std::initializer_list<const char16_t *> words, const QStringList &governed) {
            for (const char16_t *w : words)
                c.insert(QString::fromUtf16(w), governed);
        };
        add({u"в", u"во", u"на", u"о", u"об", u"обо"}, {"вн", "пр"});
        add({u"при"}, {"пр"});
        add({u"по"}, {"дт", "вн", "пр"});
        add({u"к", u"ко"}, {"дт"});
        add({u"с", u"со"}, {"рд", "вн", "тв"});
        add({u"у", u"из", u"от", u"до", u"для", u"без", u"около", u"после", u"вокруг", u"возле", u"среди",
             u"кроме", u"мимо", u"вместо", u"против", u"из-за", u"из-под", u"вдоль", u"внутри"},
            {"рд"});
        add({u"за", u"под"}, {"вн", "тв"});
        add({u"над", u"перед", u"между"}, {"тв"});
        add({u"через", u"про", u"сквозь"}, {"вн"});
        return c;
    }();
    return cases.value(FoldYo(preposition));
}

bool IsAdjectival(const SynReading &r)
{
    return r.pos == u"П" || r.pos == u"ПРИЧАСТИЕ";
}

bool IsNominal(const SynReading &r)
{
    return r.pos == u"С";
}

bool IsInsidePhrase(const SynReading &r)
{
    return IsAdjectival(r) || r.pos == u"МС" || r.pos == u"ЧИСЛ" || r.pos == u"Н";
}

bool IsPredicative(const SynReading &r)
{
    return r.pos == u"Г" || r.pos == u"ИНФИНИТИВ" || r.pos == u"ДЕЕПРИЧАСТИЕ" || r.pos == u"КР_ПРИЧАСТИЕ" ||
           r.pos == u"КР_ПРИЛ";
}

// The adjective must tell both case and number, and the noun must carry the same ones; a reading
// without them never agrees.
bool PhraseAgrees(const SynReading &adjective, const SynReading &noun)
{
    const QString grammemCase = grammemOf(adjective, {u"им", u"рд", u"дт", u"вн", u"тв", u"пр"});
    const QString number = grammemOf(adjective, {u"ед", u"мн"});
    if (grammemCase.isEmpty() || !noun.grammems.contains(grammemCase) || number.isEmpty() ||
        !noun.grammems.contains(number))
        return false;
    const QString gender = grammemOf(adjective, {u"мр", u"жр", u"ср"});
    // A plural adjective is not held to a gender: "им мн" agrees with a noun "им мн жр", while "им
    // ед мр" does not agree with "им ед жр".
    if (number == u"ед" && !gender.isEmpty() && !noun.grammems.contains(gender))
        return false;
    const QString animacy = grammemOf(adjective, {u"од", u"но"});
    const QString nounAnimacy = grammemOf(noun, {u"од", u"но"});
    // Animacy divides only when both sides state it: "вн ед мр од" against "вн ед мр но" fails,
    // but a side with neither mark passes.
    return animacy.isEmpty() || nounAnimacy.isEmpty() || animacy == nounAnimacy;
}

bool IsPlural(const SynReading &r)
{
    return r.grammems.contains(u"мн");
}

SynReading WithoutGender(const SynReading &r)
{
    SynReading out{r.pos, {}};
    for (const QString &g : r.grammems)
        if (g != u"мр" && g != u"жр" && g != u"ср")
            out.grammems.append(g);
    return out;
}

bool ShowsGenderOfPlural(const QString &word)
{
    static const QSet<QString> both{"оба", "обе", "обоих", "обеих", "обоим", "обеим", "обоими", "обеими"};
    return both.contains(word);
}

// Exactly one of each pair в/во, к/ко, с/со fits a given form, because the long-form test is
// compared with whether the long spelling was given.
bool PrepositionFormFits(const QString &preposition, const QString &upperForm)
{
    // Must come first, as `form[0]` is read below.
    if (upperForm.isEmpty())
        return true;
    const QString p = FoldYo(preposition);
    const QString form = FoldYo(upperForm);
    // о before a consonant or е, ю, я; об before а, и, о, у, э, ы
    const bool openVowel = QStringView(u"АИОУЭЫ").contains(form[0]);
    // Е, Ю and Я are not in the set, so "о ЕЛКЕ" fits and "об ЕЛКЕ" does not, while "ОКНЕ" asks
    // for об.
    if (p == u"о")
        return !openVowel;
    if (p == u"об")
        return openVowel;
    if (p == u"в" || p == u"во")
        return takesLongForm(form, u"ВФ") == (p == u"во");
    if (p == u"к" || p == u"ко")
        return takesLongForm(form, u"КГ") == (p == u"ко");
    if (p == u"с" || p == u"со")
        return takesLongForm(form, u"СЗШЖЩ") == (p == u"со");
    // Prepositions with one spelling end here, and so does обо, which therefore fits every form.
    return true;
}

// The word's case does not matter. A word listed nowhere, such as "her", gives `Nothing`; a word
// added to two groups would keep the later one.
EnglishBefore EnglishWordBefore(const QString &word)
{
    static const QHash<QString, EnglishBefore> rules = [] {
        QHash<QString, EnglishBefore> r;
        for (const char *w : {"a", "an", "the", "this", "these", "those", "my", "your", "his", "its", "our", "their",
                              "each", "every", "another", "some", "any", "no", "many", "several", "few", "both"})
            r.insert(QLatin1String(w), EnglishBefore::Determiner);
        for (const char *w : {"of",      "in",     "on",      "at",      "for",    "with",   "from",   "by",
                              "about",   "into",   "under",   "over",    "near",   "through", "across", "after",
                              "before",  "between", "without", "during", "towards", "toward", "among", "around",
                              "against", "behind", "beyond",  "within",  "along",  "upon"})
            r.insert(QLatin1String(w), EnglishBefore::Preposition);
        for (const char *w : {"will", "would", "can", "could", "shall", "should", "may", "might", "must"})
            r.insert(QLatin1String(w), EnglishBefore::Modal);
        for (const char *w : {"i", "we", "you", "they", "he", "she"})
            r.insert(QLatin1String(w), EnglishBefore::Subject);
        return r;
    }();
    return rules.value(word.toLower(), EnglishBefore::Nothing);
}

// The fixed word sets answer before the dictionary does, so a word like "back" or "well" is no
// object even if the dictionary also reads it as a noun.
bool EnglishObjectFollows(const QString &next, const QVector<SynLexeme> *lexemes)
{
    if (next.isEmpty())
        return false;
    const QString word = next.toLower();
    static const QSet<QString> objects = [] {
        QSet<QString> o;
        for (const char *w : {"me", "him", "her", "us", "them", "it", "myself", "himself", "herself", "itself",
                              "themselves", "ourselves", "yourself", "all", "much", "little", "everything",
                              "something", "nothing", "anything"})
            o.insert(QLatin1String(w));
        return o;
    }();
    static const QSet<QString> none = [] {
        QSet<QString> n;
        for (const char *w : {"to", "up", "down", "out", "off", "away", "back", "and", "or", "but", "nor", "so",
                              "as", "than", "that", "which", "who", "whom", "whose", "when", "where", "while", "if",
                              "because", "since", "until", "unless", "though", "although", "not", "also", "too",
                              "again", "here", "there", "then", "now", "soon", "still", "yet", "well", "very",
                              "is", "are", "was", "were", "be", "been", "being", "has", "have", "had"})
            n.insert(QLatin1String(w));
        return n;
    }();
    if (EnglishWordBefore(word) == EnglishBefore::Determiner || objects.contains(word))
        return true;
    if (EnglishWordBefore(word) == EnglishBefore::Preposition || none.contains(word))
        return false;
    // Without readings only the capital letter is left to tell a name, so `next` must come as
    // written in the text, not lower-cased.
    if (!lexemes || lexemes->isEmpty())
        return next.front().isUpper();
    // One fitting reading among all lemmas is enough; a word read only as an adverb falls through
    // to false.
    for (const SynLexeme &l : *lexemes)
        for (const SynReading &r : l.readings)
            if (r.pos == u"NOUN" || r.pos == u"PN" || r.pos == u"PN_ADJ" || r.pos == u"ADJECTIVE" ||
                r.pos == u"NUMERAL")
                return true;
    return false;
}

// Starts from the first letter, then corrects for sound: the first list turns a silent h into a
// vowel, the second turns a written vowel into a consonant. "HOUR" becomes a vowel and takes "an";
// "USER" starts as one, matches "use" and takes "a". Both lists hold prefixes, so "hourly" follows
// "hour".
bool ArticleFits(const QString &article, const QString &upperForm)
{
    const QString a = article.toLower();
    if (a != u"a" && a != u"an")
        return true;
    const QString w = upperForm.toLower();
    bool vowel = !w.isEmpty() && QStringView(u"aeiou").contains(w[0]);
    for (const char *p : {"hour", "honest", "honour", "honor", "heir"})
        vowel = vowel || w.startsWith(QLatin1String(p));
    for (const char *p : {"uni", "use", "usu", "uti", "ure", "euro", "eu", "one", "once", "ewe", "ubiq", "utop"})
        vowel = vowel && !w.startsWith(QLatin1String(p));
    // An empty form counts as no vowel, so "a" fits it and "an" does not.
    return vowel == (a == u"an");
}

} // namespace qx::synonymizer
