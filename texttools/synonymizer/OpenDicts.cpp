/*
 * Builds the synonymizer's morphology dictionaries and a synonym base from open dictionaries
 * installed on the system. The morphology goes through stages: a tool lists the analyses, several
 * passes correct them and add the lexicon's words, the rest are mapped to rows of a text table,
 * and the table is written as a dictionary set. The base comes from a thesaurus, reduced to
 * synonyms that the morphology knows. Both are made in stage folders beside their destinations,
 * checked there and placed at the very end, so an error or a stop before that leaves the old
 * files. OpenDictsWorker runs the build for the checker's files and reports to them.
 */
#include "OpenDicts.h"

#include "DictDownload.h"
#include "DictDownloadStrings.h"
#include "FillPattern_p.h"
#include "OpenDictsStrings.h"
#include "SynBase.h"
#include "SynWordClass.h"
#include "Synonimizer.h"
#include "SynonimizerStrings.h"
#include "WordNetSenses.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/FileSetPlacement.h"
#include "foundation/core/HeldWorkFolder.h"
#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "shell/updates/UpdateTrust.h"
#include "texttools/morphy/MorphologySet.h"
#include "texttools/morphy/MorphyCodePage.h"
#include "texttools/morphy/TMorphy.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <memory>

namespace qx::opendicts {

namespace {

constexpr auto fill = &qx::FillPattern;

// The dictionaries spell Ё as Е, as most texts do (the synonymizer reads a word's Ё as Е where a dictionary
// does not hold it with Ё).
QString foldYo(QString text)
{
    return text.replace(u'ё', u'е').replace(u'Ё', u'Е');
}

// A form the dictionary can hold: letters, '-' and the apostrophe, upper case, in the code page.
bool acceptableForm(const QString &form, const MorphyCodePage &page)
{
    if (form.isEmpty())
        return false;
    for (QChar c : form)
        if (!c.isLetter() && c != u'-' && c != u'\'')
            return false;
    // The encoded bytes are thrown away; the call serves to learn whether the dictionary's code
    // page can hold the form.
    QByteArray bytes;
    return page.Encode(form, bytes);
}

const MorphyCodePage &codePage(int language)
{
    // Each page is built once, at the first call, and shared from then on. A language other than 1
    // counts as Russian, as it does throughout the build.
    static const MorphyCodePage russian(QStringLiteral("windows-1251"));
    static const MorphyCodePage english(QStringLiteral("windows-1250"));
    return language == 1 ? english : russian;
}

// Holds a reference to the analysis's tag list, so it must not outlive the Analysis it was made
// from.
struct Tags {
    const QStringList &list;
    bool has(const char *tag) const { return list.contains(QLatin1String(tag)); }
};

// One analysis being mapped: its tags, its kind (the first tag), its lemma and the line it gives.
struct Mapping {
    Tags t;
    QString kind;
    QString lemma;
    TableLine l;
    bool capitalised = false; // the lemma as the analyser spells it starts with a capital (Miss)
    // Completes the line and returns a copy of it, so grammemes and common marks have to be in `l`
    // before the call, or be set on the returned copy as the "sp" branches do. The key keeps kinds
    // apart: "n" and "МЕСТО" give the lemma "n|МЕСТО". A lower rank puts a form nearer the front
    // of its lemma, and the first row is taken as the normal form.
    QVector<TableLine> line(const QString &key, const QString &pos, int rank)
    {
        l.lemma = key + u'|' + lemma;
        l.pos = pos;
        l.rank = rank;
        return {l};
    }
    QVector<TableLine> line(const QString &key, const char16_t *pos, int rank)
    {
        return line(key, QString::fromUtf16(pos), rank);
    }
    QVector<TableLine> line(const QString &key, const char *pos, int rank) { return line(key, QLatin1String(pos), rank); }
};

// Russian ----------------------------------------------------------------------------------------------

void addMapped(QStringList &out, const Tags &t, std::initializer_list<std::pair<const char *, const char16_t *>> map)
{
    // The grammemes come out in the order of the map, not of the tags, so equal analyses give
    // equal text. A tag listed twice adds both values, as "mf" does with мр and жр.
    for (const auto &[tag, grammeme] : map)
        if (t.has(tag))
            out.append(QString::fromUtf16(grammeme));
}

void ruGender(QStringList &g, const Tags &t) { addMapped(g, t, {{"m", u"мр"}, {"f", u"жр"}, {"nt", u"ср"}}); }
void ruNumber(QStringList &g, const Tags &t) { addMapped(g, t, {{"sg", u"ед"}, {"pl", u"мн"}}); }
void ruCase(QStringList &g, const Tags &t)
{
    // The second locative (в саду) is the prepositional case a synonym takes (в парке).
    addMapped(g, t, {{"nom", u"им"}, {"gen", u"рд"}, {"dat", u"дт"}, {"acc", u"вн"}, {"ins", u"тв"}, {"prp", u"пр"},
                     {"loc", u"пр"}});
}
void ruAnimacy(QStringList &g, const Tags &t) { addMapped(g, t, {{"aa", u"од"}, {"nn", u"но"}}); }
// What a noun's adjectives and verbs agree with: its gender (a common-gender noun is both; the plural
// keeps it too, so that a form read as singular or plural takes a noun of its gender either way), and its
// animacy where it selects their accusative (masculine singular, plural).
void ruNounAgreement(QStringList &g, const Tags &t, bool plural)
{
    addMapped(g, t, {{"m", u"мр"}, {"f", u"жр"}, {"nt", u"ср"}, {"mf", u"мр"}, {"mf", u"жр"}});
    // Example: tags m, nn, sg, gen add мр and но; f, nn, sg, gen add жр alone, because a feminine
    // singular accusative does not depend on animacy.
    if (plural || t.has("m") || t.has("mf"))
        ruAnimacy(g, t);
}
void ruPerson(QStringList &g, const Tags &t) { addMapped(g, t, {{"p1", u"1л"}, {"p2", u"2л"}, {"p3", u"3л"}}); }

// The rank of an adjective-like form: masculine singular nominative first.
int adjectiveRank(const Tags &t)
{
    // An animate nominative gets 5, so that of the animate and inanimate readings of one form the
    // other leads. A determiner with the tag mfn counts as masculine here.
    return t.has("nom") && t.has("sg") && (t.has("m") || t.has("mfn")) && !t.has("aa") ? 0 : 5;
}

// The first tag picks the branch, and inside a branch the order of the tests matters, since an
// analysis carries several tags at once. An empty result drops the analysis from the dictionary.
QVector<TableLine> mapRussian(Mapping &m)
{
    const Tags &t = m.t;
    const QString &kind = m.kind;
    TableLine &l = m.l;
    if (kind == u"n" || kind == u"np") {
        // Name marks go to `common`, the grammemes of the whole lemma. MorphologyTable makes them
        // part of its key, so words with different marks become separate lemmas.
        if (kind == u"np")
            addMapped(l.common, t, {{"ant", u"имя"}, {"cog", u"фам"}, {"top", u"лок"}, {"al", u"орг"}});
        // Animate and inanimate homonyms are lemmas of their own.
        const QString key = kind + (t.has("aa") ? QStringLiteral(":aa") : t.has("nn") ? QStringLiteral(":nn") : QString());
        const int rank = t.has("nom") ? (t.has("sg") ? 0 : 1) : 5;
        // An indeclinable noun gives two rows per analysis. With the tags n, nt, nn, sp, nom the
        // first row gets ед, им, ср and the second мн, им, ср, но, as the plural takes its animacy
        // as well.
        if (t.has("sp")) { // the same form in both numbers
            QVector<TableLine> both;
            for (const bool plural : {false, true}) {
                TableLine copy = m.line(key, u"С", rank).front();
                copy.grammems = {plural ? QStringLiteral("мн") : QStringLiteral("ед")};
                ruCase(copy.grammems, t);
                ruNounAgreement(copy.grammems, t, plural);
                both.append(copy);
            }
            return both;
        }
        ruNumber(l.grammems, t);
        ruCase(l.grammems, t);
        ruNounAgreement(l.grammems, t, t.has("pl"));
        return m.line(key, u"С", rank);
    }
    if (kind == u"adj") {
        // Tested before the short and full forms so that the adverb leaves the adjective's
        // paradigm. Its lemma is its own form, "adv|ХОРОШО" for хорошо, the same key that the
        // plain adverb gets below, so the two meet in one lemma.
        if (t.has("cmp")) { // the adverb made from the adjective: a word of its own
            l.lemma = QStringLiteral("adv|") + l.form;
            l.pos = QStringLiteral("Н");
            l.rank = 0;
            return {l};
        }
        if (t.has("short")) {
            ruGender(l.grammems, t);
            ruNumber(l.grammems, t);
            return m.line(kind, u"КР_ПРИЛ", 6);
        }
        if (t.has("comp")) {
            l.grammems.append(QStringLiteral("сравн"));
            return m.line(kind, u"П", 7);
        }
        ruGender(l.grammems, t);
        ruNumber(l.grammems, t);
        ruCase(l.grammems, t);
        ruAnimacy(l.grammems, t);
        return m.line(kind, u"П", adjectiveRank(t));
    }
    if (kind == u"vblex" || kind == u"vbmod" || kind == u"vbser") {
        // A reflexive form (-ся) belongs to the reflexive verb, a lemma of its own.
        const QString key = t.has("pass") ? QStringLiteral("v+") : QStringLiteral("v");
        // Aspect and transitivity belong to the whole verb and so go to `common`. As that is part
        // of the lemma key, analyses of one verb with tv and others with iv end up as two lemmas.
        addMapped(l.common, t, {{"perf", u"св"}, {"impf", u"нс"}, {"tv", u"пе"}, {"iv", u"нп"}});
        if (t.has("inf"))
            return m.line(key, u"ИНФИНИТИВ", 0);
        // Participles are tested before the tenses, and among them the adverbial one first, since
        // it takes neither voice nor gender. All get rank 8, behind the infinitive (0), the tenses
        // (2) and the imperative (4).
        if (t.has("pp") || t.has("pprs")) {
            l.grammems.append(t.has("pp") ? QStringLiteral("прш") : QStringLiteral("нст"));
            if (t.has("adv"))
                return m.line(key, u"ДЕЕПРИЧАСТИЕ", 8);
            addMapped(l.grammems, t, {{"actv", u"дст"}, {"pasv", u"стр"}});
            ruGender(l.grammems, t);
            ruNumber(l.grammems, t);
            if (t.has("short"))
                return m.line(key, u"КР_ПРИЧАСТИЕ", 8);
            ruCase(l.grammems, t);
            ruAnimacy(l.grammems, t);
            return m.line(key, u"ПРИЧАСТИЕ", 8);
        }
        if (t.has("imp")) {
            l.grammems.append(QStringLiteral("пвл"));
            ruPerson(l.grammems, t);
            ruNumber(l.grammems, t);
            return m.line(key, u"Г", 4);
        }
        if (t.has("pres") || t.has("fut") || t.has("past")) {
            addMapped(l.grammems, t, {{"pres", u"нст"}, {"fut", u"буд"}, {"past", u"прш"}});
            ruPerson(l.grammems, t);
            ruGender(l.grammems, t);
            ruNumber(l.grammems, t);
            return m.line(key, u"Г", 2);
        }
        // A verb analysis with none of the forms above has no place in the table and is dropped.
        return {};
    }
    if (kind == u"prn" || kind == u"det" || kind == u"num") {
        ruPerson(l.grammems, t);
        ruGender(l.grammems, t);
        ruNumber(l.grammems, t);
        ruCase(l.grammems, t);
        ruAnimacy(l.grammems, t);
        // Determiners (свой, каждый) agree as adjectives do, and their synonyms are mostly adjectives.
        const char16_t *pos = kind == u"prn" ? u"МС" : kind == u"det" ? u"П" : u"ЧИСЛ";
        // A pronoun leads with its nominative; determiners and numerals are ranked as adjectives,
        // masculine singular nominative first.
        return m.line(kind, pos, kind == u"prn" ? (t.has("nom") ? 0 : 5) : adjectiveRank(t));
    }
    // Words that do not inflect: they carry no grammemes and have rank 0. A kind missing from this
    // table is left out of the dictionary.
    static const QHash<QString, QString> plain{{"adv", "Н"},     {"pr", "ПРЕДЛ"},   {"cnjcoo", "СОЮЗ"},
                                               {"cnjsub", "СОЮЗ"}, {"cnjadv", "СОЮЗ"}, {"ij", "МЕЖД"},
                                               {"part", "ЧАСТ"},   {"pred", "ПРЕДК"}};
    const auto it = plain.constFind(kind);
    if (it == plain.constEnd())
        return {};
    // Conjunction kinds share one part of speech but keep their own lemma keys, so a word listed
    // as cnjcoo and as cnjsub stays two lemmas.
    l.lemma = (it.value() == u"Н" ? QStringLiteral("adv") : kind) + u'|' + m.lemma;
    l.pos = it.value();
    l.rank = 0;
    return {l};
}

// English ----------------------------------------------------------------------------------------------

void enNumber(QStringList &g, const Tags &t) { addMapped(g, t, {{"sg", u"sg"}, {"pl", u"pl"}}); }
void enPerson(QStringList &g, const Tags &t) { addMapped(g, t, {{"p1", u"1"}, {"p2", u"2"}, {"p3", u"3"}}); }

QVector<TableLine> mapEnglish(Mapping &m)
{
    const Tags &t = m.t;
    const QString &kind = m.kind;
    TableLine &l = m.l;
    if (kind == u"n" || kind == u"np") {
        // A capitalised common noun (Miss beside miss) is a title or a name as much as a proper noun is.
        if (kind == u"np" || m.capitalised)
            l.common.append(QStringLiteral("prop"));
        // One form for both numbers, as in sheep: a singular row with rank 0 and a plural row with
        // rank 1, so the singular leads.
        if (t.has("sp")) {
            QVector<TableLine> both;
            for (const char *number : {"sg", "pl"}) {
                TableLine copy = m.line(kind, "NOUN", 0).front();
                copy.grammems = {QLatin1String(number)};
                copy.rank = both.isEmpty() ? 0 : 1;
                both.append(copy);
            }
            return both;
        }
        enNumber(l.grammems, t);
        return m.line(kind, "NOUN", t.has("pl") ? 1 : 0);
    }
    if (kind == u"vblex" || kind == u"vbmod" || kind == u"vaux" || kind == u"vbhaver" || kind == u"vbdo" ||
        kind == u"vbser") {
        // One key for all verb kinds joins the full verb and the auxiliary of one spelling (have
        // as vblex and as vbhaver) into one lemma.
        const QString key = QStringLiteral("v");
        if (t.has("inf")) {
            l.grammems.append(QStringLiteral("inf"));
            return m.line(key, "VERB", 0);
        }
        if (t.has("pres") || t.has("pri")) {
            l.grammems.append(QStringLiteral("pres"));
            enPerson(l.grammems, t);
            enNumber(l.grammems, t);
            // A size of 1 means that "pres" stands alone, without person or number. That general
            // form (do) gets rank 1 and goes before a marked one (does, with pres, 3 and sg),
            // which gets 2.
            return m.line(key, "VERB", l.grammems.size() == 1 ? 1 : 2);
        }
        if (t.has("past")) {
            // Only "be" tells person and number in the past (was, were): a regular verb's one past form
            // must fit the form it replaces, so the past carries neither.
            l.grammems.append(QStringLiteral("past"));
            return m.line(key, "VERB", 3);
        }
        if (t.has("pp")) {
            l.grammems.append(QStringLiteral("pp"));
            return m.line(key, "VERB", 4);
        }
        // Three analyses of one -ing form become the same row, and MorphologyTable writes it once.
        if (t.has("ger") || t.has("pprs") || t.has("subs")) {
            l.grammems.append(QStringLiteral("ing"));
            return m.line(key, "VERB", 5);
        }
        return {};
    }
    if (kind == u"adj" || kind == u"adv" || kind == u"preadv") {
        addMapped(l.grammems, t, {{"comp", u"comp"}, {"sup", u"sup"}});
        // preadv (very) is treated as an adverb and shares the key "adv", so a word listed under
        // both kinds is one lemma.
        const bool adverb = kind != u"adj";
        return m.line(adverb ? QStringLiteral("adv") : kind, adverb ? "ADVERB" : "ADJECTIVE", l.grammems.isEmpty() ? 0 : 3);
    }
    if (kind == u"prn") {
        addMapped(l.grammems, t, {{"subj", u"nom"}, {"obj", u"obj"}});
        enPerson(l.grammems, t);
        enNumber(l.grammems, t);
        return m.line(kind, "PN", t.has("obj") ? 1 : 0);
    }
    static const QHash<QString, QString> plain{{"det", "PN_ADJ"},  {"num", "NUMERAL"}, {"pr", "PREP"},
                                               {"cnjcoo", "CONJ"}, {"cnjsub", "CONJ"}, {"cnjadv", "CONJ"},
                                               {"ij", "INT"}};
    const auto it = plain.constFind(kind);
    if (it == plain.constEnd())
        return {};
    l.lemma = kind + u'|' + m.lemma;
    l.pos = it.value();
    l.rank = 0;
    return {l};
}

QString joined(const QStringList &list) { return list.join(u','); }

// The place of a line's case in the usual order, used to break ties of rank. A line without a case
// gets 0, the same as the nominative.
int caseOrder(const TableLine &l)
{
    static const QStringList cases{QStringLiteral("им"), QStringLiteral("рд"), QStringLiteral("дт"),
                                   QStringLiteral("вн"), QStringLiteral("тв"), QStringLiteral("пр")};
    for (qsizetype i = 0; i < cases.size(); ++i)
        if (l.grammems.contains(cases[i]))
            return int(i);
    return 0;
}

// Without animacy: a form given with and without it keeps the line without.
QString withoutAnimacy(const TableLine &l)
{
    // The grammemes are sorted so that two lines compare equal whatever order their values were
    // added in. Form and part of speech stay in the text, so different forms do not meet.
    QStringList g = l.grammems;
    g.removeAll(QStringLiteral("од"));
    g.removeAll(QStringLiteral("но"));
    g.sort();
    return l.form + u'\t' + l.pos + u'\t' + joined(g);
}

} // namespace

// MissingPackages looks the packages up by position: analyser, thesaurus, lister, WordNet. A new
// package has to keep that order. The generator belongs to the opposite translation direction,
// because that one produces the language this analyser reads.
Sources DefaultSources(int language)
{
    Sources s;
    if (language == 1) {
        s.analyser = QStringLiteral("/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin");
        s.thesaurus = QStringLiteral("/usr/share/mythes/th_en_US_v2.dat");
        s.generator = QStringLiteral("/usr/share/apertium/apertium-eng-spa/spa-eng.autogen.bin");
        s.wordnet = QStringLiteral("/usr/share/wordnet/");
        s.packages = {QStringLiteral("apertium-eng-spa"), QStringLiteral("mythes-en-us"), QStringLiteral("lttoolbox"),
                      QStringLiteral("wordnet-base")};
    } else {
        s.analyser = QStringLiteral("/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin");
        s.thesaurus = QStringLiteral("/usr/share/mythes/th_ru_RU_v2.dat");
        s.generator = QStringLiteral("/usr/share/apertium/apertium-rus-ukr/ukr-rus.autogen.bin");
        s.packages = {QStringLiteral("apertium-rus-ukr"), QStringLiteral("mythes-ru"), QStringLiteral("lttoolbox")};
    }
    return s;
}

QStringList MissingPackages(const Sources &sources)
{
    QStringList missing;
    // A list of packages shorter than the index is accepted: the missing item is then not named. A
    // missing generator is not reported either, since DropAlternatives goes on without it.
    auto need = [&](bool present, int package) {
        if (!present && package < sources.packages.size())
            missing.append(sources.packages[package]);
    };
    need(QFileInfo(sources.analyser).isFile(), 0);
    need(QFileInfo(sources.thesaurus).isFile(), 1);
    // A lister given with a '/' is checked as a path, a bare name is searched for on the PATH.
    const bool lister = sources.lister.contains(u'/') ? QFileInfo(sources.lister).isExecutable()
                                                       : !QStandardPaths::findExecutable(sources.lister).isEmpty();
    need(lister, 2);
    // An empty WordNet folder means that the language has none and counts as present, as for
    // Russian. Otherwise one file of the folder stands for the whole.
    need(sources.wordnet.isEmpty() || QFileInfo(sources.wordnet + QStringLiteral("cntlist.rev")).isFile(), 3);
    return missing;
}

namespace {

// The analyser tells homonyms apart by a superscript digit after the lemma (год¹, год², писать²); its
// lister's patterns match a marked lemma only when they carry the mark, and the marked lemma is what the
// generator takes. The morphology's lemma is the word as written.
constexpr QStringView kHomonymMarks = u"\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079\u2070";

QString withoutHomonymMark(QString lemma)
{
    // Takes off each mark at the end, not just one: "год²" gives "год".
    while (!lemma.isEmpty() && kHomonymMarks.contains(lemma.back()))
        lemma.chop(1);
    return lemma;
}

// Each pattern as given and with the marks the analyser uses (¹ to ³) after its lemma part.
QStringList withHomonymMarks(const QStringList &patterns)
{
    QStringList out;
    // Up to four patterns come from one: "год<*>" gives itself, "год¹<*>", "год²<*>" and
    // "год³<*>". A pattern that already has a mark, or has nothing before its '<', stays single.
    out.reserve(patterns.size() * 4);
    for (const QString &p : patterns) {
        out.append(p);
        const qsizetype open = p.indexOf(u'<');
        if (open <= 0 || kHomonymMarks.contains(p.at(open - 1)))
            continue;
        for (QChar mark : kHomonymMarks.left(3))
            out.append(p.left(open) + mark + p.mid(open));
    }
    return out;
}

} // namespace

// Splits one line of the lister: "год²<n><m><nn><sg><gen>:года" gives the lemma "год²", five tags
// and the form "года". The mark stays on the lemma, because the generator and the lexicon's models
// need it. On false, `out` may already be partly overwritten and must not be used.
bool ParseAnalysis(QStringView line, Analysis &out)
{
    const qsizetype open = line.indexOf(u'<');
    const qsizetype end = line.lastIndexOf(QStringLiteral(">:"));
    if (open <= 0 || end < open)
        return false;
    const QStringView tags = line.mid(open + 1, end - open - 1);
    // In Apertium's notation '+' joins several units in one analysis and '#' marks the fixed part
    // of a multiword; neither is a single word with a paradigm of its own.
    if (tags.contains(u'+') || tags.contains(u'#') || line.left(open).contains(u'#'))
        return false;
    out.lemma = line.left(open).toString();
    out.tags = tags.toString().split(QStringLiteral("><"));
    out.form = line.mid(end + 2).toString();
    // A marked lemma's own entry spells its forms with the mark (год¹а): no word of a text.
    for (QChar mark : kHomonymMarks)
        if (out.form.contains(mark))
            return false;
    return !out.form.isEmpty() && !out.tags.isEmpty();
}

QVector<TableLine> MapAnalysis(int language, const Analysis &analysis)
{
    if (analysis.tags.isEmpty())
        return {};
    // The lemma loses its homonym mark, folds Ё and goes to upper case, while `capitalised` is
    // read from the spelling before that. The form goes through the same folding, so that lemma
    // and form stay comparable.
    Mapping m{Tags{analysis.tags}, analysis.tags.front(), foldYo(withoutHomonymMark(analysis.lemma)).toUpper(),
              TableLine(),
              !analysis.lemma.isEmpty() && analysis.lemma.front().isUpper()};
    m.l.form = foldYo(analysis.form).toUpper();
    if (!acceptableForm(m.l.form, codePage(language)))
        return {};
    return language == 1 ? mapEnglish(m) : mapRussian(m);
}

// Groups the mapped lines by lemma, sorts each group and writes one row per form: lemma number,
// form, part of speech, grammemes and, where there are any, the common grammemes, separated by
// tabs. The noun form года read as genitive singular gives "0", "ГОДА", "С", "ед,рд,мр,но". Lemmas
// are numbered in the order they first appear. checkStagedSet relies on the first row of each
// number being the normal form.
QString MorphologyTable(int language, const QVector<Analysis> &analyses)
{
    QHash<QString, qsizetype> index;
    QVector<QVector<TableLine>> lemmas;
    for (const Analysis &a : analyses)
        for (TableLine &l : MapAnalysis(language, a)) {
            // Homonyms of one kind that differ in their own grammemes (animacy) stay apart.
            const QString key = l.lemma + u'|' + joined(l.common);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, lemmas.size());
                lemmas.append(QVector<TableLine>());
            }
            lemmas[*it].append(std::move(l));
        }
    QString table;
    qsizetype n = 0;
    for (QVector<TableLine> &lines : lemmas) {
        // Normal form first, then cases in their usual order, so that the genitive reading of a form comes
        // before the animate accusative one (the transform takes the first form that fits).
        std::stable_sort(lines.begin(), lines.end(), [](const TableLine &a, const TableLine &b) {
            // The case decides between equal ranks only. For кота both readings have rank 5, and
            // the genitive (1) goes before the accusative (3).
            return a.rank != b.rank ? a.rank < b.rank : caseOrder(a) < caseOrder(b);
        });
        // `plain` is filled before any row is written, since the line without animacy may come
        // after the one with it.
        QSet<QString> seen, plain;
        for (const TableLine &l : lines)
            if (!l.grammems.contains(QStringLiteral("од")) && !l.grammems.contains(QStringLiteral("но")))
                plain.insert(withoutAnimacy(l));
        const QString name = QString::number(n++);
        for (const TableLine &l : lines) {
            const bool animate = l.grammems.contains(QStringLiteral("од")) || l.grammems.contains(QStringLiteral("но"));
            // An adjective row with мр,ед,им,но is left out when the same form also has мр,ед,им,
            // which fits either animacy. Nouns are exempt, because their animacy is what
            // adjectives agree with.
            if (animate && l.pos != u"С" && plain.contains(withoutAnimacy(l)))
                continue;
            QString row = name + u'\t' + l.form + u'\t' + l.pos + u'\t' + joined(l.grammems);
            if (!l.common.isEmpty())
                row += u'\t' + joined(l.common);
            // Different analyses can map to the same row; it is written once.
            if (seen.contains(row))
                continue;
            seen.insert(row);
            table += row;
            table += u'\n';
        }
    }
    return table;
}

QVector<QStringList> CarriedGrammemGroups(int language)
{
    if (language == 1)
        return {};
    // The values must be spelled as mapRussian writes them into the grammemes column, so a change
    // there needs one here. Aspect, transitivity and name marks are not listed: they are in the
    // common column.
    return {{"мр", "жр", "ср"},  {"ед", "мн"},       {"им", "рд", "дт", "вн", "тв", "пр"},
            {"од", "но"},          {"нст", "буд", "прш"}, {"1л", "2л", "3л"}, {"дст", "стр"}, {"пвл"}, {"сравн"}};
}

// Two names for one language: this one is part of the file names, as in "common_aut.ru_ru.bin",
// while MorphyCode is what TMorphy's constructor takes.
QString MorphyLangId(int language) { return language == 1 ? QStringLiteral("en_en") : QStringLiteral("ru_ru"); }
QString MorphyCode(int language) { return language == 1 ? QStringLiteral("eng") : QStringLiteral("rus"); }

namespace {

// Runs a tool of lttoolbox with `input` on its standard input and hands each line of its output to
// `line`. Empty on success, else why (the stop text when stopped).
QString runTool(const QString &program, const QStringList &args, const QByteArray &input, const std::stop_token &stop,
                const std::function<void(QStringView line)> &line)
{
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(args);
    tool.start();
    if (!tool.waitForStarted(30000))
        return tool.errorString();
    tool.write(input);
    // Closing the channel tells the tool that its input has ended; a tool that reads to the end
    // would wait for more otherwise.
    tool.closeWriteChannel();
    QByteArray pending;
    // Output arrives in pieces that may end in the middle of a line or of a UTF-8 character.
    // Complete lines are decoded and handed on, and the rest stays in `pending` for the next
    // piece. With `all` the remainder counts as a last line without a line feed.
    auto take = [&](bool all) {
        pending += tool.readAllStandardOutput();
        qsizetype start = 0;
        for (qsizetype nl; (nl = pending.indexOf('\n', start)) >= 0; start = nl + 1)
            line(QString::fromUtf8(pending.constData() + start, nl - start));
        pending.remove(0, start);
        if (all && !pending.isEmpty())
            line(QString::fromUtf8(pending));
    };
    // Each round waits at most 100 ms for output, so a stop request is noticed soon even when the
    // tool is silent. A stopped tool is killed and given up to ten seconds to end.
    while (tool.state() != QProcess::NotRunning) {
        if (stop.stop_requested()) {
            tool.kill();
            tool.waitForFinished(10000);
            return qx::str::excecstopedbyuseract;
        }
        tool.waitForReadyRead(100);
        take(false);
    }
    // Reads what arrived between the last round and the tool's end; without it the tail of the
    // list would be lost.
    take(true);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QString why = QString::fromUtf8(tool.readAllStandardError()).trimmed();
        return why.isEmpty() ? QStringLiteral("exit code %1").arg(tool.exitCode()) : why;
    }
    return QString();
}

QString toolError(const QString &program, const QString &why)
{
    // The stop text passes through unchanged, because the worker compares the whole error with it
    // to tell a stop from a failure. A program name in front would break that comparison.
    return why == qx::str::excecstopedbyuseract.Text() ? why
                                                       : fill(qx::str::opendictslistfailed, program) + QStringLiteral(": ") + why;
}

} // namespace

// Lists the analyses that match the patterns, or the whole dictionary when there are none, and
// appends them to `out`. Lines that ParseAnalysis refuses are skipped without a message. On
// failure `out` keeps what came before it, so the caller must go by the result.
bool Enumerate(const Sources &sources, QVector<Analysis> &out, const std::stop_token &stop,
               std::atomic<qint64> *lines, QString *error)
{
    const QStringList wanted =
        withHomonymMarks(sources.patterns.isEmpty() ? QStringList{QStringLiteral("*<*>")} : sources.patterns);
    Analysis a;
    const QString why = runTool(sources.lister, {QStringLiteral("-a"), sources.analyser},
                                (wanted.join(u'\n') + u'\n').toUtf8(), stop, [&](QStringView line) {
                                    if (ParseAnalysis(line, a))
                                        out.append(a);
                                    // The counter is stored when the number of analyses is a
                                    // multiple of 1024, which keeps the cost per line low; the
                                    // exact number follows after the run.
                                    if (lines && (out.size() & 1023) == 0)
                                        lines->store(out.size());
                                });
    if (lines)
        lines->store(out.size());
    if (!why.isEmpty() && error)
        *error = toolError(sources.lister, why);
    return why.isEmpty();
}

void MendDatives(int language, QVector<Analysis> &analyses)
{
    if (language != 0)
        return;
    // Singular nouns other than neuter ones: a neuter in -я (время) does not decline like those in
    // -а/-я. The test for an empty tag list comes first, since keyOf takes the first tag.
    auto isNoun = [](const Analysis &a) {
        return !a.tags.isEmpty() && (a.tags.front() == u"n" || a.tags.front() == u"np") &&
               !a.tags.contains(QStringLiteral("nt")) && a.tags.contains(QStringLiteral("sg"));
    };
    // Per lemma: whether it declines in -а/-я, and its prepositional singular forms.
    QHash<QString, QStringList> prepositional;
    QSet<QString> firstDeclension;
    // The lemma keeps its homonym mark in the key, so год¹ and год² do not lend each other forms.
    auto keyOf = [](const Analysis &a) { return a.lemma + u'<' + a.tags.front() + u'>'; };
    for (const Analysis &a : analyses) {
        if (!isNoun(a))
            continue;
        if (a.tags.contains(QStringLiteral("nom")) && (a.form.endsWith(u'а') || a.form.endsWith(u'я')))
            firstDeclension.insert(keyOf(a));
        else if (a.tags.contains(QStringLiteral("prp")))
            prepositional[keyOf(a)].append(a.form);
    }
    // A second pass, because a noun's dative may be listed before its nominative or prepositional.
    // Nouns in -а/-я have the same form in both cases: a dative "книгу" beside the prepositional
    // "книге" becomes "книге". A dative that equals one of the prepositional forms stays, and so
    // does one whose lemma has no prepositional form.
    for (Analysis &a : analyses) {
        if (!isNoun(a) || !a.tags.contains(QStringLiteral("dat")))
            continue;
        const QString key = keyOf(a);
        const auto prp = prepositional.constFind(key);
        if (firstDeclension.contains(key) && prp != prepositional.constEnd() && !prp->contains(a.form))
            a.form = prp->front();
    }
}

void DropMisspelledParadigms(int language, QVector<Analysis> &analyses)
{
    if (language != 0)
        return;
    // Russian spelling writes я, и, ю, е where these pairs would stand, so such a form shows that
    // stem and ending were joined wrongly. The pair йо (район) is not in the list.
    static const QRegularExpression misspelled(QStringLiteral("й[аыуэ]"), QRegularExpression::CaseInsensitiveOption);
    auto keyOf = [](const Analysis &a) { return a.lemma + u'<' + (a.tags.isEmpty() ? QString() : a.tags.front()) + u'>'; };
    QSet<QString> broken;
    for (const Analysis &a : analyses)
        if (a.form.contains(misspelled))
            broken.insert(keyOf(a));
    // The lemma goes with all its forms of that kind, not just the misspelled ones, since the rest
    // come from the same paradigm.
    if (!broken.isEmpty())
        analyses.removeIf([&](const Analysis &a) { return broken.contains(keyOf(a)); });
}

bool DropAlternatives(int language, const Sources &sources, QVector<Analysis> &analyses, const std::stop_token &stop,
                      QString *error)
{
    // The generator is optional: without it the alternatives stay, and the step counts as
    // successful.
    if (!QFileInfo(sources.generator).isFile())
        return true;
    // The analyses that have more than one form.
    QHash<QString, QVector<qsizetype>> byKey;
    // Analyses with the same lemma and tags differ in form alone, so each list holds the
    // alternatives for one cell of a paradigm. The positions refer to `analyses`, which must not
    // change until the end.
    for (qsizetype i = 0; i < analyses.size(); ++i)
        byKey[analyses[i].lemma + u'<' + analyses[i].tags.join(QStringLiteral("><")) + u'>'].append(i);
    QStringList keys;
    QByteArray query;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1) {
            keys.append(it.key());
            // One query per line, "^lemma<tags>$". The answers are matched to `keys` by line
            // number below, so the two lists must grow together.
            query += "^" + it.key().toUtf8() + "$\n";
        }
    if (keys.isEmpty())
        return true;
    QStringList generated;
    const QString why = runTool(sources.generatorProgram, {QStringLiteral("-g"), sources.generator}, query, stop,
                                [&](QStringView line) { generated.append(line.trimmed().toString()); });
    if (!why.isEmpty()) {
        if (error)
            *error = toolError(sources.generatorProgram, why);
        return false;
    }
    QSet<qsizetype> drop;
    // Bounded by both lists: a key without an answer keeps all its forms.
    for (qsizetype k = 0; k < keys.size() && k < generated.size(); ++k) {
        QString made = generated[k];
        if (made.startsWith(u'~'))
            made.remove(0, 1);
        const QVector<qsizetype> &forms = byKey[keys[k]];
        // In Apertium's output '#' marks an analysis the generator could not produce; such an
        // answer chooses nothing, and the alternatives stay.
        if (made.isEmpty() || made.startsWith(u'#'))
            continue;
        // Russian nouns in -ия take -ии in the dative and prepositional singular; the generator says -ие.
        if (language == 0 && made.endsWith(QStringLiteral("ие")))
            for (qsizetype i : forms)
                if (analyses[i].form == made.chopped(1) + u'и')
                    made = analyses[i].form;
        // An answer that equals none of the listed forms must not decide, or all forms of the cell
        // would be dropped. With "водой" and "водою" listed and "водой" generated, "водою" goes.
        bool known = false;
        for (qsizetype i : forms)
            known = known || analyses[i].form == made;
        if (!known)
            continue;
        for (qsizetype i : forms)
            if (analyses[i].form != made)
                drop.insert(i);
    }
    QVector<Analysis> kept;
    kept.reserve(analyses.size() - drop.size());
    for (qsizetype i = 0; i < analyses.size(); ++i)
        if (!drop.contains(i))
            kept.append(std::move(analyses[i]));
    analyses = std::move(kept);
    return true;
}

QString LexiconFileOf(int language)
{
    return language == 1 ? QStringLiteral("lexicon_en.txt") : QStringLiteral("lexicon_ru.txt");
}

// Reads tab-separated lines of lemma, part of speech, model and, if needed, stem items. A line
// that does not fit is described in `faults` with its number, counted from 1, and left out, while
// the rest is read on. False means that the file could not be opened.
bool ReadLexicon(const QString &path, QVector<LexiconEntry> &out, QStringList *faults, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fill(qx::str::opendictscannotread, path);
        return false;
    }
    static const QStringList parts{QStringLiteral("n"), QStringLiteral("v"), QStringLiteral("a"), QStringLiteral("r")};
    const QString name = QFileInfo(path).fileName();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        LexiconEntry e{cols.value(0).trimmed().toLower(), cols.value(1).trimmed(), cols.value(2).trimmed().toLower(),
                       int(i + 1), {}};
        bool good = (cols.size() == 3 || cols.size() == 4) && !e.lemma.isEmpty() && !e.model.isEmpty() &&
                    parts.contains(e.pos);
        // The stems or forms of an irregular word: "model-stem-=stem-", "model-form=form" or "model-form="
        // (the word has no such form) items.
        const QStringList items = cols.value(3).toLower().split(u' ', Qt::SkipEmptyParts);
        // A fourth column, when present, must hold at least one item.
        good = good && (cols.size() == 3 || !items.isEmpty());
        for (const QString &item : items) {
            const QStringList sides = item.split(u'=');
            const bool stem = sides.value(0).endsWith(u'-');
            // The count of sides is tested first, as the later tests index both. "a-=b-" passes as
            // a stem and "a=" as a form to leave out; "-=b-" has no stem, and "a=b-" mixes a form
            // with a stem, so both are refused.
            good = good && sides.size() == 2 && sides[0].size() > int(stem) &&
                   (stem ? sides[1].size() > 1 && sides[1].endsWith(u'-') : !sides[1].endsWith(u'-'));
            if (good)
                e.stems.append({sides[0], sides[1]});
        }
        if (!good) {
            if (faults)
                faults->append(QStringLiteral("%1:%2: not \"lemma<TAB>pos<TAB>model[<TAB>model-stem-=stem- ...]\": %3")
                                   .arg(name)
                                   .arg(e.line)
                                   .arg(line));
            continue;
        }
        out.append(e);
    }
    return true;
}

namespace {

// The analyser's kinds of a curated part of speech.
bool kindOfPos(int language, const QString &pos, const QString &kind)
{
    // "n" covers common nouns and not np, so a proper name is neither a model nor a reason to call
    // a lemma known. What is not n, a or r counts as a verb; ReadLexicon lets no other letter than
    // v through.
    if (pos == u"n")
        return kind == u"n";
    if (pos == u"a")
        return kind == u"adj";
    if (pos == u"r")
        return kind == u"adv" || (language == 1 && kind == u"preadv");
    return kind == u"vblex" || kind == u"vbmod" || kind == u"vbser" ||
           (language == 1 && (kind == u"vaux" || kind == u"vbhaver" || kind == u"vbdo"));
}

} // namespace

QStringList ApplyLexicon(int language, const QVector<LexiconEntry> &entries, QVector<Analysis> &analyses)
{
    // The analyses of each lemma as the analyser spells it (with its homonym mark) and of each kind.
    QHash<QString, QVector<qsizetype>> byLemma;
    // Maps lemmas to positions in `analyses`. They must stay valid through the loop over the
    // entries, so new analyses are gathered in `added`, replaced ones in `replaced`, and the list
    // itself changes after the loop.
    for (qsizetype i = 0; i < analyses.size(); ++i)
        byLemma[analyses[i].lemma].append(i);
    auto fold = [](const QString &w) { return foldYo(w.toLower()); };
    QHash<QString, QStringList> spellings; // a lemma without its mark -> the analyser's lemmas
    // Example: "год" leads to "год¹" and "год²", so an entry written without a mark finds both.
    for (auto it = byLemma.cbegin(); it != byLemma.cend(); ++it)
        spellings[fold(withoutHomonymMark(it.key()))].append(it.key());
    auto ofKind = [&](const QString &lemma, const QString &pos) {
        QVector<qsizetype> out;
        for (qsizetype i : byLemma.value(lemma))
            if (kindOfPos(language, pos, analyses[i].tags.front()))
                out.append(i);
        return out;
    };
    QStringList faults;
    QVector<Analysis> added;
    // Lemmas already added from this lexicon, by part of speech: a second entry for the same word
    // is reported as known, since `byLemma` does not see the additions.
    QSet<QString> taken;
    QSet<qsizetype> replaced;
    for (const LexiconEntry &e : entries) {
        const QString where = LexiconFileOf(language) + u':' + QString::number(e.line) + QStringLiteral(": ") +
                              e.lemma + QStringLiteral(": ");
        // A lemma the analyser has without its normal form (судно only as "судневно", рекомендовать without
        // its infinitive) is no word a reader can look up: the entry's analyses take the place of its own.
        bool known = taken.contains(fold(e.lemma) + u'|' + e.pos);
        QVector<qsizetype> broken;
        // One spelling with its normal form among its own forms is enough to make the word known.
        // Otherwise the analyses of all its spellings are collected in `broken`, to be exchanged
        // for the entry's.
        for (const QString &spelling : spellings.value(fold(e.lemma))) {
            const QVector<qsizetype> own = ofKind(spelling, e.pos);
            bool normal = false;
            for (qsizetype i : own)
                normal = normal || fold(analyses[i].form) == fold(e.lemma);
            known = known || normal;
            broken += own;
        }
        if (known) {
            faults.append(where + QStringLiteral("already known as %1").arg(e.pos));
            continue;
        }
        // The model as written when it carries its mark, else the one lemma of that part of speech.
        QStringList models;
        const QStringList candidates = byLemma.contains(e.model) ? QStringList{e.model} : spellings.value(fold(e.model));
        for (const QString &c : candidates)
            if (!ofKind(c, e.pos).isEmpty())
                models.append(c);
        if (models.isEmpty()) {
            faults.append(where + QStringLiteral("the model %1 is not known as %2").arg(e.model, e.pos));
            continue;
        }
        // Homonyms of the same part of speech may decline differently, so none is picked: the
        // entry has to name its model with the mark.
        if (models.size() > 1) {
            faults.append(where + QStringLiteral("the model %1 is several lemmas as %2: %3")
                                      .arg(e.model, e.pos, models.join(u' ')));
            continue;
        }
        const QString model = withoutHomonymMark(models.front()).toLower();
        // Without stems of its own the entry's stem stands for the model's: each less the ending they share.
        QVector<QPair<QString, QString>> stems = e.stems;
        // Example: for the lemma "подружка" and the model "кружка" the shared ending is "ружка",
        // which leaves the item "к-" to "под-". For "выход" and "ход" the whole model is shared,
        // and the item is "-" to "вы-", which simply puts "вы" in front.
        if (stems.isEmpty()) {
            qsizetype shared = 0;
            while (shared < model.size() && shared < e.lemma.size() &&
                   foldYo(model.right(shared + 1)) == foldYo(e.lemma.right(shared + 1)))
                ++shared;
            stems.append({model.chopped(shared) + u'-', e.lemma.chopped(shared) + u'-'});
        }
        QSet<qsizetype> used;
        // A form of the model as the lemma's: the item of that whole form, else the longest stem it starts
        // with; empty when none fits or the item leaves the form out.
        auto formOf = [&](const QString &form) {
            // A whole-form item wins wherever it stands in the list; among stems the longest
            // fitting one wins, so a special stem overrides a general one that it begins with.
            const QString folded = fold(form);
            qsizetype best = -1;
            for (qsizetype k = 0; k < stems.size(); ++k) {
                const QString &left = stems[k].first;
                if (!left.endsWith(u'-')) {
                    if (fold(left) == folded) {
                        best = k;
                        break;
                    }
                } else if (folded.startsWith(fold(left.chopped(1))) &&
                           (best < 0 || stems[best].first.size() < left.size()))
                    best = k;
            }
            if (best < 0)
                return QString();
            // Noted even when the item leaves the form out, so that an item such as "form=" counts
            // as used.
            used.insert(best);
            const auto &[left, right] = stems[best];
            // The letters after the stem are carried over: with "к-" to "под-" the form "кружки"
            // gives "под" and "ружки", so "подружки".
            return left.endsWith(u'-') ? right.chopped(1) + form.mid(left.size() - 1) : right;
        };
        // Stems written by hand must turn the model's lemma into the entry's own, or the word
        // would get forms without its normal form. The computed stem does so by construction.
        if (!e.stems.isEmpty() && fold(formOf(model)) != fold(e.lemma)) {
            faults.append(where + QStringLiteral("the stems make the model %1 into \"%2\", not the lemma")
                                      .arg(e.model, formOf(model)));
            continue;
        }
        // The test above may have marked an item as used; the marks must come from the model's
        // listed forms alone.
        used.clear();
        QVector<Analysis> made;
        for (qsizetype i : ofKind(models.front(), e.pos)) {
            const Analysis &a = analyses[i];
            // A Russian adjective's comparative is no stem and ending of its model's ("сложнее" is no
            // model for "непростой"): the lexicon's adjectives have none.
            if (language == 0 && (a.tags.contains(QStringLiteral("comp")) || a.tags.contains(QStringLiteral("sup"))))
                continue;
            // The new analysis takes the model's tags and the entry's lemma, which is written
            // without a homonym mark.
            if (const QString form = formOf(a.form); !form.isEmpty())
                made.append({e.lemma, a.tags, form});
        }
        QStringList unused;
        // Items the entry itself brings have the same positions in `stems`, so the marks fit both
        // lists.
        for (qsizetype k = 0; k < e.stems.size(); ++k)
            if (!used.contains(k))
                unused.append(e.stems[k].first);
        // Success is the last branch. An item that fits no form fails the whole entry, and the
        // word's former analyses then stay. Each entry adds at most one fault, and Build relies on
        // that when it counts the added lemmas as entries less faults.
        if (made.isEmpty())
            faults.append(where + QStringLiteral("no form of the model %1 starts with its stem").arg(e.model));
        else if (!unused.isEmpty())
            faults.append(where + QStringLiteral("no form of the model %1 fits %2").arg(e.model, unused.join(u' ')));
        else {
            added += made;
            for (qsizetype i : broken)
                replaced.insert(i);
            taken.insert(fold(e.lemma) + u'|' + e.pos);
        }
    }
    if (!replaced.isEmpty()) {
        QVector<Analysis> kept;
        // The replaced analyses are removed before the new ones are appended, since the positions
        // in `replaced` refer to the old list.
        kept.reserve(analyses.size() - replaced.size() + added.size());
        for (qsizetype i = 0; i < analyses.size(); ++i)
            if (!replaced.contains(i))
                kept.append(std::move(analyses[i]));
        analyses = std::move(kept);
    }
    analyses += added;
    return faults;
}

// Writes the entries to a new database, all in one transaction. On a stop or an exception the
// unfinished file is removed, so a file at `path` after the call means success.
bool WriteSynonymBase(const QString &path, const QVector<ThesaurusEntry> &entries, const std::stop_token &stop,
                      QString *error)
{
    QFile::remove(path);
    try {
        {
            // The database object lives in a block of its own, so it is gone before the function
            // reports success and, after an exception, before the handler removes the file.
            qx::SqliteDatabase db;
            db.Open(path, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
            qx::synbase::Create(db);
            db.BeginTransaction();
            for (qsizetype i = 0; i < entries.size(); ++i) {
                // The stop is looked at once per 1024 entries, the first time before anything is
                // inserted.
                if ((i & 1023) == 0 && stop.stop_requested()) {
                    db.Rollback();
                    db.Close();
                    QFile::remove(path);
                    if (error)
                        *error = qx::str::excecstopedbyuseract;
                    return false;
                }
                const ThesaurusEntry &e = entries[i];
                qx::synbase::Insert(db, qx::EncodeToSQL(e.word), e.synonyms.size(),
                                    qx::EncodeToSQL(qx::synbase::SynonymsToText(e.synonyms, e.classes)));
            }
            db.Commit();
        }
        return true;
    } catch (const std::exception &e) {
        QFile::remove(path);
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

// For English the name is taken from the program's English language file. A missing, empty or not
// plain name (one with a folder, say) falls back to the built-in one, so the result can be
// appended to the base folder.
QString MainBaseFileOf(int language, const QString &projectsFolder)
{
    const QString builtIn = qx::str::sc_general_synbasefile.BuiltIn();
    if (language != 1)
        return builtIn;
    QString folder = projectsFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const TMemIniFile ini(folder + QStringLiteral("list/language.en.bin"));
    const QString name =
        TLacaleAppObject::CorrectStringForRead(
            ini.ReadString(QStringLiteral("Const_List"), qx::str::sc_general_synbasefile.Key(), QString()))
            .trimmed();
    return name.isEmpty() || !qx::IsPlainFileName(name) ? builtIn : name;
}

QString BroadBaseFileOf(int language)
{
    return language == 1 ? QStringLiteral("en_broad.db") : QStringLiteral("ru_broad.db");
}

// Stores the value and then calls `onPercent` on the calling thread, which for a build is the
// worker's; a handler must be fit to run there.
void BuildProgress::SetPercent(int value)
{
    percent.store(value);
    if (onPercent)
        onPercent(value);
}

void BuildProgress::SetStage(const QString &text)
{
    // The text is not atomic like the percentage, so writer and reader share a lock and the reader
    // gets a copy.
    std::lock_guard<std::mutex> lock(m_lock);
    m_stage = text;
}

QString BuildProgress::Stage() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stage;
}

namespace {

// The files of a morphology set; those the new set lacks are removed when it is placed.
QStringList morphySetFiles(const QString &langId)
{
    // The names have the form "gram_list.ru_ru.bin". Placement goes through this list and not
    // through the stage folder, so a file kind that is not named here is not placed.
    QStringList names;
    for (const char *base : {"common_aut", "predict_aut", "morph_data", "gramtab_txt_", "gram_list",
                             "morph_data_header_cache"})
        names.append(QLatin1String(base) + u'.' + langId + QStringLiteral(".bin"));
    return names;
}

qint64 sizeOf(const QString &path) { return QFileInfo(path).size(); }

// A reading of a proper name (Aurora beside aurora, dawn): the thesauri's synonyms are common words.
bool properName(TValList *reading)
{
    TValList *grammems = reading->GetZVal(QStringLiteral("grammems"))->AsList();
    for (int i = 0; grammems && i < grammems->GetCount(); ++i) {
        const QString g = grammems->GetVal(i)->AsString();
        // The marks that mapEnglish and mapRussian put into the common grammemes; a new name mark
        // there has to be added here.
        if (g == u"prop" || g == u"имя" || g == u"фам" || g == u"лок" || g == u"орг")
            return true;
    }
    return false;
}

// The staged set answers with a sample of its own lemmas' normal forms.
QString checkStagedSet(int language, const QString &folder, const QString &table)
{
    try {
        auto *options = new TValList;
        options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
        TMorphy morphy(options, MorphyCode(language), folder);
        QString lemma;
        qsizetype checked = 0, lemmas = 0, missed = 0;
        QString firstMissed;
        // Walks the rows by lemma number. The first row of each lemma is its normal form, so
        // asking for the base form of that word must give the word itself.
        for (const QString &row : table.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList cols = row.split(u'\t');
            if (cols[0] == lemma)
                continue;
            lemma = cols[0];
            // Every 97th lemma is asked for, beginning with the first, so even a small table has
            // one check.
            if (lemmas++ % 97 != 0)
                continue;
            std::unique_ptr<TValList> normal(morphy.GetBaseForm(cols[1]));
            bool found = false;
            for (int i = 0; normal && i < normal->GetCount(); ++i)
                found = found || normal->GetVal(i)->AsString() == cols[1];
            // A word of many homonyms may keep only the records one annotation holds.
            if (!found && missed++ == 0)
                firstMissed = cols[1];
            ++checked;
        }
        // One miss in a hundred is allowed: of 100000 lemmas 1031 are checked and 10 may fail.
        // With fewer than 100 checks a single miss is an error. The message names the first one.
        return checked > 0 && missed * 100 <= checked ? QString() : fill(qx::str::opendictsnotreadback, firstMissed);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// Makes the requested parts in order: morphology, then base, then placement of both. The base
// comes second because its synonyms are filtered with the morphology just made. On each failure or
// stop the result returns with its error set; `placed` names what did go into place, which can be
// the morphology alone when placing the base fails.
BuildResult Build(const BuildRequest &request, BuildProgress &progress, const std::stop_token &stop)
{
    BuildResult result;
    auto stopped = [&] {
        if (!stop.stop_requested())
            return false;
        result.error = qx::str::excecstopedbyuseract;
        return true;
    };
    const QString langId = MorphyLangId(request.language);
    // Stage folders are held while the build lives; those of builds that were killed go first.
    const QString stagePrefix = QStringLiteral(".opendicts-");
    // Declared outside the two parts because the later steps still read from the folders: the base
    // part opens the staged morphology, and placement takes its files from both.
    std::unique_ptr<qx::HeldWorkFolder> morphyStage, baseStage;
    QString table;
    progress.SetPercent(0);

    if (request.morphology) {
        if (!QDir().mkpath(request.morphyFolder)) {
            result.error = fill(qx::str::opendictscannotwrite, request.morphyFolder);
            return result;
        }
        // A placement a killed build left is put right before its stage folder goes: a journal that
        // stays (damaged, or being placed now) may still name the files in it, and the build stops.
        QString why;
        if (!qx::RecoverMorphologySet(request.morphyFolder, langId, &why)) {
            result.error = fill(qx::str::dictscopyerror, request.morphyFolder) + QStringLiteral(" ") + why;
            return result;
        }
        qx::HeldWorkFolder::RemoveAbandoned(request.morphyFolder, stagePrefix);
        morphyStage = std::make_unique<qx::HeldWorkFolder>(request.morphyFolder, stagePrefix);
        if (!morphyStage->isValid()) {
            result.error = fill(qx::str::opendictscannotwrite, request.morphyFolder);
            return result;
        }
        progress.SetStage(qx::str::opendictsstagelisting);
        // The supplementary lexicon: a slice of the analyser lists its lemmas' models too.
        QVector<LexiconEntry> lexicon;
        Sources sources = request.sources;
        // The lexicon is an addition: without the file the build goes on, but a file that exists
        // and cannot be read ends it.
        if (!sources.lexicon.isEmpty() && QFileInfo::exists(sources.lexicon)) {
            if (!ReadLexicon(sources.lexicon, lexicon, &result.lexiconFaults, &result.error))
                return result;
            // With patterns the analyser lists a slice, which might lack the models. The entry's
            // own lemma is asked for too, so that ApplyLexicon can see whether the analyser
            // already knows it. Without patterns everything is listed anyway.
            if (!sources.patterns.isEmpty())
                for (const LexiconEntry &e : lexicon)
                    sources.patterns << withoutHomonymMark(e.model) + QStringLiteral("<*>") << e.lemma + QStringLiteral("<*>");
        }
        QVector<Analysis> analyses;
        // The order of the passes matters. Alternatives go first, so that MendDatives copies a
        // prepositional form which outlived the choice. The lexicon comes last: its words then
        // copy corrected models, and a lemma dropped as misspelled can come back through an entry.
        if (!Enumerate(sources, analyses, stop, &progress.analyses, &result.error) ||
            !DropAlternatives(request.language, sources, analyses, stop, &result.error))
            return result;
        MendDatives(request.language, analyses);
        DropMisspelledParadigms(request.language, analyses);
        if (!lexicon.isEmpty()) {
            const QStringList faults = ApplyLexicon(request.language, lexicon, analyses);
            result.lexiconLemmas = lexicon.size() - faults.size();
            result.lexiconFaults += faults;
        }
        if (stopped())
            return result;
        progress.SetPercent(30);
        progress.SetStage(qx::str::opendictsstagemorphy);
        table = MorphologyTable(request.language, analyses);
        // The list is no longer needed once the table exists, and it can be large. The table
        // itself is kept for checkStagedSet.
        analyses.clear();
        if (stopped())
            return result;
        progress.SetPercent(35);
        qx::MorphyFixtureOptions options;
        options.langId = langId;
        options.gramList = request.language != 1;
        options.gramListGroups = CarriedGrammemGroups(request.language);
        options.keepWhatFits = true;
        qx::MorphyFixtureStats stats;
        if (table.isEmpty()) {
            result.error = fill(qx::str::opendictsnoanalyses, request.sources.analyser);
            return result;
        }
        if (!qx::WriteMorphyFixture(morphyStage->path(), table, options, &result.error, &stats))
            return result;
        result.lemmas = stats.lemmas;
        result.words = stats.words;
        result.droppedRecords = stats.droppedRecords;
        if (stopped())
            return result;
        progress.SetPercent(55);
        progress.SetStage(qx::str::opendictsstagecheck);
        // Each staged file gets the same full format check as a downloaded one, before the set is
        // opened as a whole.
        for (const QString &name : QDir(morphyStage->path()).entryList(QDir::Files))
            if (!qx::dicts::CheckFileFormat(morphyStage->filePath(name), name, true)) {
                result.error = fill(qx::str::dictsfilenottrusted, name);
                return result;
            }
        result.error = checkStagedSet(request.language, morphyStage->path(), table);
        if (!result.error.isEmpty() || stopped())
            return result;
        progress.SetPercent(65);
    }

    // The path of the base inside its stage folder. Empty when no base is wanted, but also when
    // its name is not a plain file name or a folder cannot be made; the test below turns the
    // latter cases into an error.
    const QString stagedBase = [&] {
        if (!request.base)
            return QString();
        if (!qx::IsPlainFileName(request.baseFile) || !QDir().mkpath(request.baseFolder))
            return QString();
        qx::HeldWorkFolder::RemoveAbandoned(request.baseFolder, stagePrefix);
        baseStage = std::make_unique<qx::HeldWorkFolder>(request.baseFolder, stagePrefix);
        return baseStage->isValid() ? baseStage->filePath(request.baseFile) : QString();
    }();
    if (request.base) {
        if (stagedBase.isEmpty()) {
            result.error = fill(qx::str::opendictscannotwrite, request.baseFolder + request.baseFile);
            return result;
        }
        progress.SetStage(qx::str::opendictsstagebase);
        QVector<ThesaurusEntry> entries;
        if (!ReadThesaurus(request.sources.thesaurus, entries, stop, &result.error))
            return result;
        // The senses' weights where the sources have them (English: WordNet); without, the thesaurus alone.
        WordNetSenses wordnet;
        // A missing WordNet folder is accepted, and the base is then made without its weights. A
        // folder that is there but fails to load ends the build.
        if (!request.sources.wordnet.isEmpty() && QFileInfo(request.sources.wordnet).isDir() &&
            !wordnet.Load(request.sources.wordnet, stop, &result.error)) {
            // Asked first, so that a stop during loading is reported as a stop and not as an
            // unreadable folder.
            if (stopped())
                return result;
            result.error = fill(qx::str::opendictscannotread, request.sources.wordnet) + QStringLiteral(": ") +
                           result.error;
            return result;
        }
        KeepCommonSenses(entries, &wordnet);
        progress.SetPercent(75);
        // The synonyms the morphology knows: the set just made, else the one in place.
        try {
            auto *options = new TValList;
            options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
            // Predicted readings would make almost any word look known; the filter needs the words
            // that the dictionary really holds.
            options->AddVal(QStringLiteral("IGNORE_PREDICT"))->SetData(int32_t(1));
            TMorphy morphy(options, MorphyCode(request.language),
                           morphyStage ? morphyStage->path() : request.morphyFolder);
            KeepKnownSynonyms(
                entries,
                [&morphy](const QString &word, bool asNormalForm) {
                    // The readings of the word's own lemmas are those of its form 0, the normal form.
                    QVector<WordReading> out;
                    std::unique_ptr<TValList> records(morphy.GetGramInfo(word.toUpper()));
                    for (int r = 0; records && r < records->GetCount(); ++r) {
                        TValList *readings = records->GetVal(r)->AsList();
                        for (int i = 0; readings && i < readings->GetCount(); ++i) {
                            TValList *reading = readings->GetVal(i)->AsList();
                            // Names are skipped. When the word must be a normal form, a reading
                            // counts only with form number 0, so an inflected form that happens to
                            // be spelled like the synonym does not pass.
                            if (!reading || properName(reading) ||
                                (asNormalForm && reading->GetZVal(QStringLiteral("form_no"))->AsString() != u"0"))
                                continue;
                            WordReading read{reading->GetZVal(QStringLiteral("pos"))->AsString(), {}};
                            TValList *grammems = reading->GetZVal(QStringLiteral("grammems"))->AsList();
                            for (int g = 0; grammems && g < grammems->GetCount(); ++g)
                                read.grammems.append(grammems->GetVal(g)->AsString());
                            out.append(read);
                        }
                    }
                    return out;
                },
                &wordnet);
        } catch (const std::exception &) {
            // No morphology to ask: the thesaurus as it is.
        }
        if (stopped())
            return result;
        // The filter may leave nothing; an empty base is reported as an error and not written.
        if (entries.isEmpty()) {
            result.error = fill(qx::str::opendictsnoanalyses, request.sources.thesaurus);
            return result;
        }
        if (!WriteSynonymBase(stagedBase, entries, stop, &result.error))
            return result;
        result.baseWords = entries.size();
        if (!qx::dicts::CheckFileFormat(stagedBase, request.baseFile, true)) {
            result.error = fill(qx::str::dictsfilenottrusted, request.baseFile);
            return result;
        }
        // The last look at the stop request: from here on the build runs to its end or to an
        // error.
        if (stopped())
            return result;
        progress.SetPercent(92);
    }

    // Placing: past this point the build is no longer stopped half-way.
    progress.SetStage(qx::str::opendictsstageplace);
    if (request.morphology) {
        // The set goes in place as one (qx::FileSetPlacement): a reader finds the old set or the new one,
        // never half of each, also after a kill; the files the new set lacks go with it.
        const QStringList made = QDir(morphyStage->path()).entryList(QDir::Files);
        qx::FileSetPlacement set(request.morphyFolder, qx::MorphologySetName(langId));
        QStringList placed;
        qint64 bytes = 0;
        for (const QString &name : morphySetFiles(langId)) {
            const QString target = request.morphyFolder + name;
            // A file the new set does not have is removed within the same placement, so that no
            // leftover of the old set is read together with the new files.
            if (!made.contains(name)) {
                set.Remove(target);
                continue;
            }
            const QString staged = morphyStage->filePath(name);
            // The size is read before Place moves the staged files away.
            bytes += sizeOf(staged);
            set.Add(staged, target);
            placed.append(name);
        }
        QString why;
        if (!set.Place(&why)) {
            result.error = fill(qx::str::dictscopyerror, request.morphyFolder) + QStringLiteral(" ") + why;
            return result;
        }
        // Names and sizes enter the result after the set is in place, so a failed placement
        // reports none of them.
        result.placed += placed;
        result.morphyBytes += bytes;
    }
    if (request.base) {
        // PlaceFile leaves no staged file behind, whether it succeeds or not, so the size has to
        // be taken first.
        const qint64 size = sizeOf(stagedBase);
        const QString error = qx::dicts::PlaceFile(stagedBase, request.baseFolder + request.baseFile, request.baseFile,
                                                   qx::FileSha256Hex(stagedBase));
        if (!error.isEmpty()) {
            result.error = error;
            return result;
        }
        result.placed.append(request.baseFile);
        result.baseBytes = size;
    }
    progress.SetPercent(100);
    return result;
}

} // namespace qx::opendicts

namespace qx {

OpenDictsWorker::OpenDictsWorker(TFileToLoaderDictsDWChecker *checker, opendicts::Sources sources,
                                 std::function<void()> started, std::function<void(const QString &)> finished)
    : m_checker(checker), m_sources(std::move(sources)), m_started(std::move(started)), m_finished(std::move(finished))
{
}

OpenDictsWorker::~OpenDictsWorker() = default;

void OpenDictsWorker::Stop(bool normal)
{
    // The request comes before the base class's own stop, so that Build and the tools it waits for
    // see it.
    m_stop.request_stop();
    TThreadObject::Stop(normal);
}

// Turns the checker's file list into a request. One required dictionary asks for the whole
// morphology set, since its files belong together, and a required base gives its own name. Files
// that are not required do not count.
opendicts::BuildRequest OpenDictsWorker::RequestFor(TFileToLoaderDictsDWChecker &checker,
                                                    const opendicts::Sources &sources)
{
    opendicts::BuildRequest request;
    request.language = checker.Language();
    request.sources = sources;
    // The supplementary lexicon the program ships beside the curated bases.
    if (request.sources.lexicon.isEmpty())
        request.sources.lexicon = checker.SynFolder + opendicts::LexiconFileOf(request.language);
    request.morphyFolder = checker.MorphyFolder;
    request.baseFolder = checker.BaseFolder();
    request.morphology = false;
    request.base = false;
    for (const auto &f : checker.Files()) {
        if (!f->Required)
            continue;
        if (f->Base) {
            request.base = true;
            request.baseFile = f->FileName;
        } else {
            request.morphology = true;
        }
    }
    // The main base is there (the shipped curated one): the thesaurus's synonyms become the broad base,
    // made once beside the morphology.
    if (request.morphology && !request.base &&
        !QFileInfo::exists(request.baseFolder + opendicts::BroadBaseFileOf(request.language))) {
        request.base = true;
        request.baseFile = opendicts::BroadBaseFileOf(request.language);
    }
    return request;
}

void OpenDictsWorker::PrepereToAction()
{
    if (m_started)
        m_started();
}

void OpenDictsWorker::DoActionDataList()
{
    const opendicts::BuildRequest request = RequestFor(*m_checker, m_sources);
    std::vector<TFileToLoaderDicts *> built;
    // Clears what an earlier run left on the required files. A BuildPercent of 0 or more shows a
    // file as being built, -1 as not.
    for (auto &f : m_checker->Files())
        if (f->Required) {
            f->SetError(QString());
            f->Done = false;
            f->Received = 0;
            f->BuildPercent = 0;
            built.push_back(f.get());
        }
    // Runs on the worker thread, which is why BuildPercent is an atomic. The pointers belong to
    // the checker's list, so that list must not change during the run.
    m_progress.onPercent = [built](int percent) {
        for (TFileToLoaderDicts *f : built)
            f->BuildPercent = percent;
    };
    m_result = opendicts::Build(request, m_progress, m_stop.get_token());
    const opendicts::BuildResult &result = m_result;
    // A broad base built beside the morphology gets its base-list entry, a base the user may choose.
    if (request.base && request.baseFile == opendicts::BroadBaseFileOf(request.language) &&
        result.placed.contains(request.baseFile)) {
        // The list then holds the main base first, as a list the synonymizer starts itself does.
        TFileToLoaderDicts main;
        main.FileName = TSynonimizer::MainBaseFile();
        main.Title = QStringLiteral("General");
        m_checker->CollectSynonimizerBasesIndexList(main);
        TFileToLoaderDicts broad;
        broad.FileName = request.baseFile;
        broad.Title = qx::str::opendictsbroadbasetitle;
        m_checker->CollectSynonimizerBasesIndexList(broad);
    }
    // An error is shown on every file of the run, even on dictionaries already placed when the
    // base failed. AfterDownload is called without an error and for placed files. Done is set last
    // and also after a failure: it says that the run is over for the file, and the error text
    // tells how it ended.
    for (TFileToLoaderDicts *f : built) {
        f->BuildPercent = -1;
        if (!result.error.isEmpty())
            f->SetError(result.error);
        else if (f->AfterDownload && result.placed.contains(f->FileName))
            f->AfterDownload(*f);
        f->Done = true;
    }
    // A stop that came while the files were placed did not stop the build.
    if (result.error.isEmpty())
        SetResultText(QString());
    else if (result.error == qx::str::excecstopedbyuseract.Text())
        SetResultText(result.error);
    else
        SetResultText(fill(qx::str::opendictsfailed, result.error));
}

void OpenDictsWorker::FinishedAction()
{
    if (m_finished)
        m_finished(ResultText());
}

} // namespace qx
