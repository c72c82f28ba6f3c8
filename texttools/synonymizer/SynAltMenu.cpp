/*
 * Builds the menu offered on a replaced word as plain data and carries out parts of what is chosen
 * from it. BuildAltMenu finds the word in the list of replacements and puts an index into that
 * list, the tag, into its commands. The commands travel through a QVariant and back, and the tag
 * then leads ApplyNewWord, EntrySynonyms and EntrySynonymList to the entry, each checking it
 * against the list's size. The remaining functions fit a new word to the old one: AgreeWord its
 * grammatical form, KeepCapital its first letter.
 */
#include "SynAltMenu.h"
#include "SynBase.h"
#include "SynGrammarContext.h"
#include "SynMorphology.h"
#include "SynWordChars.h"
#include "SynonimizerStrings.h"
#include "foundation/core/ValList.h"
#include "foundation/text/PhpStrings.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace qx::synonymizer {

namespace {

// Puts the argument in for the first %s only and as plain text, so a percent sign inside a word is
// not read as a pattern.
QString formatS(QString text, const QString &arg)
{
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    return text;
}

QString formatD(QString text, int64_t n)
{
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(n));
    return text;
}

AltMenuItem separator()
{
    AltMenuItem s;
    s.separator = true;
    return s;
}

AltMenuItem item(const QString &name, const QString &caption, int32_t picture, AltCommand command)
{
    AltMenuItem i;
    i.name = name;
    i.caption = caption;
    i.picture = picture;
    i.command = std::move(command);
    return i;
}

// Limits on the different originals offered for restoring, on the synonyms in the submenu, and on
// the word forms shown directly before the rest go into a submenu.
constexpr int kMaxRestore = 15;
constexpr int kMaxSynonyms = 30;
constexpr int kDirectForms = 20;

} // namespace

// FromVariant reads these four strings by position, so a change of order or number must be made in
// both.
QVariant AltCommand::ToVariant() const
{
    return QVariant(QStringList{kind, sub, value, QString::number(tag)});
}

AltCommand AltCommand::FromVariant(const QVariant &data)
{
    const QStringList l = data.toStringList();
    AltCommand c;
    // Data that is not a list of exactly four strings gives a default command instead of a partly
    // filled one.
    if (l.size() != 4)
        return c;
    c.kind = l[0];
    c.sub = l[1];
    c.value = l[2];
    c.tag = l[3].toInt();
    return c;
}

// Appends to `items` the forms of `word` as replacements, then the command for replacing it with
// any word. Without morphology nothing is added, not even that command.
void AddAllFormsOfWord(std::vector<AltMenuItem> &items, const QString &word, int32_t tag, const QString &prefix,
                       SynMorphology *morphology)
{
    if (!morphology)
        return;
    std::unique_ptr<TValList> forms;
    // An exception from the morphology counts as "no forms": the menu still opens, with the
    // closing command alone.
    try {
        forms.reset(morphology->GetAllForms(word));
    } catch (...) {
        forms.reset();
    }
    if (!items.empty())
        items.push_back(separator());
    if (forms) {
        const int32_t total = forms->GetCount();
        int32_t number = 0;
        AltMenuItem more;
        for (int32_t i = 0; i < total; ++i) {
            const QString form = forms->GetVal(i)->AsString();
            const QString trimmed = form.trimmed();
            if (trimmed.isEmpty() || form == word)
                continue;
            ++number;
            // The caption is in lower case, while the command carries the form as the morphology
            // gave it, only trimmed.
            AltMenuItem it = item(prefix + QStringLiteral("replacewordto_w_") + QString::number(number), form.toLower(), -1,
                                  AltCommand{QStringLiteral("REPLACE"), trimmed, word, tag});
            if (number <= kDirectForms) {
                items.push_back(std::move(it));
                continue;
            }
            if (number == kDirectForms + 1) {
                more.submenu = true;
                more.name = prefix + QStringLiteral("allformsrepl_w_") + QString::number(kDirectForms + 1);
                // The figure takes one of the listed forms to be the word itself. Of 30 forms 29
                // are then offered, 20 directly and 9 in the submenu, and 30 - 21 gives 9.
                more.caption = formatD(qx::str::allwordsformgetlist.Text(), total - (kDirectForms + 1));
            }
            more.children.push_back(std::move(it));
        }
        if (more.submenu)
            items.push_back(std::move(more));
    }
    items.push_back(item(prefix + QStringLiteral("replacewordtoeny_w_s"), qx::str::replaceonenywordtoword.Text(), 8,
                         AltCommand{QStringLiteral("REPLACEANY"), QStringLiteral("ANY"), word, tag}));
}

AltMenu BuildAltMenu(const AltMenuInput &in)
{
    AltMenu menu;
    if (in.word.isEmpty())
        return menu;
    const QString upper = in.word.toUpper();
    std::optional<synbase::SynonymChoices> synList;
    if (in.replaced) {
        const int32_t count = int32_t(in.replaced->size());
        const bool backwards = in.caretLine >= in.lineCount / 2;
        QStringList candidates;
        std::vector<int32_t> positions;
        for (int32_t k = 0; k < count && candidates.size() < kMaxRestore; ++k) {
            const int32_t i = backwards ? count - 1 - k : k;
            const ReplacedWord &entry = (*in.replaced)[size_t(i)];
            if (entry.key != upper)
                continue;
            // The first match alone sets the tag and the synonyms on offer; later matches can only
            // add other originals to restore.
            if (menu.tag < 0) {
                menu.tag = i;
                synList.emplace(entry.data);
            }
            const QString &candidate = entry.upper;
            // `positions` runs parallel to `candidates`, so each restore command points at the
            // entry its original was found in, which need not be the menu's tag.
            if (!candidates.contains(candidate)) {
                candidates << candidate;
                positions.push_back(i);
            }
        }
        for (qsizetype n = 0; n < candidates.size(); ++n)
            menu.items.push_back(item(QStringLiteral("restoreoriginal_w_") + QString::number(n),
                                      formatS(qx::str::restoreoriginalword.Text(), candidates[n].toLower()), 2,
                                      AltCommand{QStringLiteral("RESTORE"), candidates[n], upper, positions[size_t(n)]}));
    }
    // A single synonym leaves nothing else to choose, so the submenu needs at least two.
    if (synList && synList->Count() > 1 && !menu.items.empty()) {
        menu.items.push_back(separator());
        AltMenuItem head;
        head.submenu = true;
        head.name = QStringLiteral("domenuselectqthsyn");
        head.caption = qx::str::selectathersynfromlist.Text();
        const QString lower = in.word.toLower();
        int n = 0;
        bool more = false;
        for (int32_t i = 0; i < synList->Count(); ++i) {
            const QString syn = synList->At(i);
            if (syn == lower)
                continue;
            // Tested after the current word is skipped and before a synonym is added, so the extra
            // item appears only if something is really left out: 31 synonyms including the current
            // word give 30 items and no extra one.
            if (n == kMaxSynonyms) {
                more = true;
                break;
            }
            ++n;
            head.children.push_back(item(QStringLiteral("replaseonnewsyn_w_") + QString::number(n), syn, -1,
                                         AltCommand{QStringLiteral("SETNEWSYN"), syn.toUpper(), upper, menu.tag}));
        }
        if (more) {
            head.children.push_back(separator());
            head.children.push_back(item(QStringLiteral("replaseonnewsyn_w_n_") + QString::number(kMaxSynonyms + 1),
                                         formatD(qx::str::lookallsynonimofword.Text(), synList->Count()), 5,
                                         AltCommand{QStringLiteral("ACTION"), QStringLiteral("VIEWFORMNEWSYN"), upper,
                                                    menu.tag}));
        }
        menu.items.push_back(std::move(head));
    }
    if (in.formsGroup)
        AddAllFormsOfWord(menu.items, upper, menu.tag, QStringLiteral("r_"), in.morphology);
    // Only a replaced word opens the menu.
    if (menu.tag < 0) {
        // The forms group may have added items by now although no entry matched; they would carry
        // a negative tag, so they are dropped.
        menu.items.clear();
        return menu;
    }
    if (!menu.items.empty())
        menu.items.push_back(separator());
    menu.items.push_back(item(QStringLiteral("deleteselectedword_w"), qx::str::menudeleteworditem.Text(), 3,
                              AltCommand{QStringLiteral("ACTION"), QStringLiteral("DELETEWORD"), upper, menu.tag}));
    AltMenuItem black = item(QStringLiteral("addtoblackselectedword_w"), qx::str::addwordtoblacklistwords.Text(), 4,
                             AltCommand{QStringLiteral("ACTION"), QStringLiteral("TOBLACKLIST"), upper, menu.tag});
    // The item stays visible but disabled when there is no black list or the word is already on
    // it.
    black.enabled = in.blackList && !in.blackList->ValExists(upper);
    menu.items.push_back(std::move(black));
    return menu;
}

namespace {

// A noun of another gender than a plural pattern's, where the transform finds no form: gender does not
// show in the plural, so the word takes the pattern's plural readings without it (стран: государств).
// None when some reading of the pattern may be singular.
QStringList PluralFormsLike(const QString &word, const QString &pattern, SynMorphology *morphology)
{
    const std::optional<QVector<SynLexeme>> lexemes = morphology->Lexemes(pattern);
    if (!lexemes || lexemes->isEmpty())
        return {};
    QVector<SynReading> readings;
    for (const SynLexeme &lexeme : *lexemes)
        readings += lexeme.readings;
    // The empty check is needed because all_of is true for an empty range. The readings of all
    // lexemes are pooled, so one possible singular is enough to refuse.
    if (readings.isEmpty() || !std::all_of(readings.begin(), readings.end(), IsPlural))
        return {};
    QStringList forms;
    for (const SynReading &r : readings)
        for (const QString &form : morphology->FormsFor(word, WithoutGender(r)))
            if (!forms.contains(form))
                forms << form;
    return forms;
}

} // namespace

// Returns `newWord` unchanged whenever no form can be had: no morphology, no forms, a refused
// choice, a blank form or an exception. Callers therefore need no error handling.
QString AgreeWord(const QString &newWord, const QString &pattern, SynMorphology *morphology,
                  const std::function<int32_t(int32_t)> &pick)
{
    if (!morphology)
        return newWord;
    try {
        QStringList forms;
        if (std::unique_ptr<TValList> agreed(morphology->TransformWordByPatternWord(newWord, pattern, true)); agreed)
            for (int32_t i = 0; i < agreed->GetCount(); ++i)
                forms << agreed->GetVal(i)->AsString();
        // The plural fallback is tried only when the regular transform found nothing, so it never
        // competes with a form that agrees in gender.
        if (forms.isEmpty())
            forms = PluralFormsLike(newWord, pattern, morphology);
        if (forms.isEmpty())
            return newWord;
        // `pick` gets the number of forms and answers with an index; an answer outside the range,
        // such as -1, means none is wanted. Without `pick` the first form is taken.
        const int32_t at = pick ? pick(int32_t(forms.size())) : 0;
        if (at < 0 || at >= forms.size())
            return newWord;
        const QString form = forms[at].trimmed();
        return form.isEmpty() ? newWord : form;
    } catch (...) {
        return newWord;
    }
}

AltApply ApplyNewWord(ReplacedWordList *replaced, int32_t tag, const QString &newWord)
{
    AltApply r;
    if (!replaced || tag < 0 || size_t(tag) >= replaced->size())
        return r;
    // The key is replaced before the search, or the entry would find itself under the old key.
    // With two entries under one key, changing the first leaves the other and asks for no
    // unhighlighting; changing the second does.
    const QString oldKey = std::exchange((*replaced)[size_t(tag)].key, newWord);
    r.entryChanged = true;
    for (const ReplacedWord &entry : *replaced)
        if (entry.key == oldKey)
            return r;
    r.unhighlight = true;
    return r;
}

namespace {

// Turns a tag into its entry, or null for a missing list or a tag out of range. The sign is tested
// before the cast, which would make a negative tag a huge number.
const ReplacedWord *entryAt(const ReplacedWordList *replaced, int32_t tag)
{
    return replaced && tag >= 0 && size_t(tag) < replaced->size() ? &(*replaced)[size_t(tag)] : nullptr;
}

} // namespace

// The caller owns the list; null says there is no such entry, whereas EntrySynonyms answers that
// case with an empty list.
std::unique_ptr<TValList> EntrySynonymList(const ReplacedWordList *replaced, int32_t tag)
{
    const ReplacedWord *entry = entryAt(replaced, tag);
    return entry ? std::unique_ptr<TValList>(synbase::SynonymsFromData(entry->data)) : nullptr;
}

QStringList EntrySynonyms(const ReplacedWordList *replaced, int32_t tag)
{
    const ReplacedWord *entry = entryAt(replaced, tag);
    return entry ? synbase::SynonymChoices(entry->data).All() : QStringList();
}

bool IsRefusedReplacementChar(QChar c)
{
    return c == u'(' || c == u')' || c == u'[' || c == u']';
}

bool IsAcceptableReplacementWord(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!IsWordChar(c))
            return false;
    return true;
}

QString KeepCapital(const QString &oldWord, const QString &newWord)
{
    if (oldWord.isEmpty())
        return newWord;
    const char16_t u = oldWord[0].unicode();
    // Latin A to Z, Cyrillic А to Я, and Ё, whose code lies outside the Cyrillic range. A small
    // first letter in the old word leaves the new one as it is, without lowering it.
    const bool capital = (u >= u'A' && u <= u'Z') || (u >= 0x0410 && u <= 0x042F) || u == 0x0401;
    return capital ? ucfirst(newWord) : newWord;
}

} // namespace qx::synonymizer
