/*
 * Cuts the title, meta keywords, h1 to h3 and body text out of a page's HTML and measures how the
 * title, h1 and keyword entries recur in the body. SetData stores the page and zeroes the numbers,
 * then ProcessAnaliz runs the steps in a fixed order on the calling thread. The texts come first,
 * then the body list, then the three lists measured against it; last, the body items get their
 * flags and frequencies from those lists. The atomic m_stopped is tested between steps and in the
 * word loops, so a Stop from another thread ends a run early.
 */
#include "ContentAnalizClass.h"

#include "foundation/core/TimeGetClass.h"
#include "web/cache/VariableListClass.h"

#include <QHash>
#include <QRegularExpression>
#include <mutex>
#include <stdexcept>

namespace {

// A text split at each blank, each piece trimmed; the split ends at the first empty piece.
QStringList splitUntilEmpty(const QString &text, const QString &delimiter)
{
    // With "," as delimiter, "a, b,,c" gives "a" and "b": the empty third piece ends the split and
    // "c" is not reached. An empty text gives an empty list.
    QStringList out;
    for (const QString &piece : text.split(delimiter)) {
        const QString p = piece.trimmed();
        if (p.isEmpty())
            break;
        out.append(p);
    }
    return out;
}

// A word (or phrase) starts with a Latin letter, "_" or a Russian letter А..я (not ё).
bool isWordStart(const QString &word)
{
    if (word.isEmpty())
        return false;
    // A word such as "2024" fails this test, so the list builders drop it without counting it as a
    // stop word.
    const char16_t u = word[0].unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || (u >= 0x0410 && u <= 0x044F);
}

// The characters PCRE's \\s takes.
QString firstBefore(const QString &text, const QString &marker)
{
    // Without the marker the whole text is kept, so callers need not test for it first.
    const qsizetype at = text.indexOf(marker);
    return (at >= 0 ? text.left(at) : text).trimmed();
}

} // namespace

// The stop words are loaded once here and kept across SetData calls, so one analyser can take
// several pages without loading them again.
TContentAnalizClass::TContentAnalizClass(const QString &source)
    : Folder(TStopWordsClass::Folder()), Source(source),
      m_stopWords(std::make_unique<TStopWordsClass>(QStringLiteral("stopwords.txt")))
{
    m_stopWords->LoadStopWords();
}

TContentAnalizClass::~TContentAnalizClass() = default;

// Call this before each further run: the density sums are added to during a run and rely on
// starting from 0.
void TContentAnalizClass::SetData(const QString &source)
{
    Source = source;
    TitleText.clear(), CleanTitle.clear(), KeywordsText.clear(), CleanKeywords.clear();
    H1Source.clear(), H1Text.clear(), CleanH1.clear(), H2Source.clear(), H3Source.clear();
    BodyText.clear(), CleanBody.clear();
    for (TWordListPack *l : {&TitleList, &KeywordsList, &H1List, &BodyList})
        l->Clear();
    AnalizTime = TitleDensity = H1Density = KeywordsDensity = 0;
    TitleRelevance = H1Relevance = KeywordsRelevance = 0;
}

// The opening pattern allows blanks but no attributes, so a tag written with a class or id is not
// matched. The name is escaped before it goes into the pattern. A blank name or no match gives an
// empty string.
QString TContentAnalizClass::GetTagSource(const QString &tagName)
{
    const QString name = QRegularExpression::escape(tagName.toLower().trimmed());
    if (name.isEmpty())
        return {};
    TMatchList m;
    const QString pattern = QStringLiteral("<[\\s]*%1[\\s]*>(.*)<[\\s]*/[\\s]*%1[\\s]*>").arg(name);
    if (!m_regex.preg_match_all(pattern, Source, m, 0) || m.size() < 2)
        return {};
    // The capture can run past the first closing tag. Each closing tag is therefore rewritten to
    // one spelling and the text cut at the first: "A</h1><h1>B" becomes "A".
    QString text = m[1].trimmed();
    const QString close = QStringLiteral("</") + tagName.toLower().trimmed() + u'>';
    text = m_regex.Replace(text, close, QStringLiteral("<[\\s]*/[\\s]*%1[\\s]*>").arg(name));
    return firstBefore(text, close);
}

// Tries name before content, then content before name, because a pattern fixes the order of the
// attributes. Both values must be quoted, and the name must match in full.
QString TContentAnalizClass::GetMetaTagSource(const QString &metaName)
{
    const QString name = QRegularExpression::escape(metaName.toLower().trimmed());
    static const QString q = QStringLiteral("[\"|']");
    static const QString end = QStringLiteral("(?:/\\s*>|\\s*>)");
    const QString first = QStringLiteral("<[\\s]*meta[\\s]+name[\\s]*=[\\s]*") + q + name + q +
                          QStringLiteral("[\\s]+content[\\s]*=[\\s]*") + q + QStringLiteral("(.*)") + q +
                          QStringLiteral("[\\s]*") + end;
    const QString second = QStringLiteral("<[\\s]*meta[\\s]+content[\\s]*=[\\s]*") + q + QStringLiteral("(.*)") + q +
                           QStringLiteral("[\\s]+name[\\s]*=[\\s]*") + q + name + q + QStringLiteral("[\\s]*") + end;
    TMatchList m;
    if (!(m_regex.preg_match_all(first, Source, m, 0) && m.size() >= 2) &&
        !(m_regex.preg_match_all(second, Source, m, 0) && m.size() >= 2))
        return {};
    // The capture may reach into a later tag, so a quote followed by a tag end is turned into "/>"
    // and the text is cut at the first one. For example, a, b"><meta name="x" content="c gives "a,
    // b".
    QString text = m[1].trimmed();
    text = m_regex.Replace(text, QStringLiteral("/>"), q + QStringLiteral("[\\s]*") + end);
    return firstBefore(text, QStringLiteral("/>"));
}

QString TContentAnalizClass::BodyMatch(const QString &source)
{
    return qx::HtmlBodyMatch(source);
}

QString TContentAnalizClass::GetOnlyTextData(const QString &source, bool fromBody, bool normalise)
{
    const QString text = qx::HtmlOnlyText(m_regex, source, fromBody);
    return normalise ? qx::TrimControls(GetNormaledString(text)) : text;
}

// A stopped run also returns true, since only an exception makes the result false. A caller that
// can stop the run must check its own stop state before it uses the lists.
bool TContentAnalizClass::ProcessAnaliz()
{
    m_stopped.store(false);
    TTimeGetClass watch;
    bool ok = true;
    try {
        if (!stopped())
            TitleText = GetNormaledString(GetTagSource(QStringLiteral("title"))).trimmed();
        // The keywords are left unnormalised because buildKeywordList still needs their delimiters
        // to split them into phrases.
        if (!stopped())
            KeywordsText = GetMetaTagSource(QStringLiteral("keywords"));
        if (!stopped()) {
            H1Source = GetTagSource(QStringLiteral("h1"));
            H1Text = GetOnlyTextData(H1Source, false, true);
        }
        if (!stopped()) {
            H2Source = GetTagSource(QStringLiteral("h2"));
            H3Source = GetTagSource(QStringLiteral("h3"));
        }
        if (!stopped())
            BodyText = GetOnlyTextData(Source, true, true);
        // The body list must exist before the next three steps, which take their counts from
        // BodyList and CleanBody.
        if (!stopped())
            buildBodyList();
        if (!stopped())
            buildUpList(TitleText, TitleList, CleanTitle, TitleDensity, TitleRelevance);
        if (!stopped())
            buildUpList(H1Text, H1List, CleanH1, H1Density, H1Relevance);
        if (!stopped())
            buildKeywordList();
        // This goes last because the flags it sets are looked up in the finished title, h1 and
        // keyword lists.
        if (!stopped())
            updateBodyList();
    } catch (const std::exception &) {
        ok = false;
    }
    m_stopped.store(true);
    AnalizTime = watch.GetTime();
    return ok;
}

// Repeated words stay as items of their own, so the item count is the number of kept words. "cat
// dog cat" gives three items with Index 1, 2 and 3, the third marked IsRediclire.
void TContentAnalizClass::buildBodyList()
{
    BodyList.Clear();
    CleanBody.clear();
    QHash<QString, int> seen;
    int32_t index = 0;
    for (const QString &word : splitUntilEmpty(BodyText, QStringLiteral(" "))) {
        if (stopped())
            return;
        if (!isWordStart(word))
            continue;
        if (m_stopWords->CheckStopWord(word)) {
            ++BodyList.StopWordsCount;
            continue;
        }
        auto *item = new TContentWordItem;
        item->Word = word;
        item->Index = ++index;
        // This must be read before the count below is raised, or the first occurrence would be
        // marked as a repeat too.
        item->IsRediclire = seen.contains(word);
        seen[word] += 1;
        ++BodyList.FoundCount;
        BodyList.Add(item);
        CleanBody += u' ' + word;
    }
    CleanBody = CleanBody.trimmed();
}

// Lists the distinct words of a title or h1 and counts each in the body. With 50 body words, "red"
// twice and "car" absent, the title "red car" gets densities 4 and 0, a density sum of 4 and a
// relevance of 50.
void TContentAnalizClass::buildUpList(const QString &text, TWordListPack &list, QString &clean,
                                      long double &density, long double &relevance)
{
    list.Clear();
    clean.clear();
    QHash<QString, int> bodyCounts;
    for (int32_t i = 0; i < BodyList.GetCount(); ++i)
        bodyCounts[BodyList.GetItem(i)->Word.trimmed()] += 1;
    const int32_t bodyCount = BodyList.GetCount();
    int32_t counter = 1;
    for (const QString &word : splitUntilEmpty(text, QStringLiteral(" "))) {
        if (stopped())
            return;
        if (!isWordStart(word))
            continue;
        if (m_stopWords->CheckStopWord(word)) {
            ++list.StopWordsCount;
            continue;
        }
        if (list.WordExists(word)) {
            ++list.RepeatCount;
        } else {
            auto *item = new TUpWordItem;
            item->Word = word;
            // The position counts repeats but not stop words: in "buy cat buy dog", "dog" gets 4.
            item->Index = counter;
            item->Inputs = bodyCounts.value(word, 0);
            item->Density = bodyCount > 0 ? (long double)item->Inputs * 100 / bodyCount : 0;
            if (item->Inputs > 0)
                ++list.FoundCount;
            density += item->Density;
            list.Add(item);
            clean += u' ' + word;
        }
        ++counter;
    }
    // An empty list leaves the relevance as it was, which also avoids a division by zero.
    clean = clean.trimmed();
    if (list.GetCount() > 0)
        relevance = (long double)list.FoundCount * 100 / list.GetCount();
}

// Works like buildUpList, but on whole phrases, which it searches for in CleanBody. As that text
// has no stop words, a phrase with a stop word inside it finds no match there.
void TContentAnalizClass::buildKeywordList()
{
    KeywordsList.Clear();
    CleanKeywords.clear();
    QString delim = TVariableListClass::Global().GetVarValue(QStringLiteral("keywordsdelim"));
    if (delim.isEmpty())
        delim = QStringLiteral(",");
    const QString separator = delim == QStringLiteral(",") ? QStringLiteral(", ") : delim;
    // The outer blanks let a phrase match at either end of the body, and the blanks around the
    // needle keep "car" from matching inside "cars".
    const QString body = u' ' + CleanBody + u' ';
    const int32_t bodyCount = BodyList.GetCount();
    int32_t counter = 1;
    for (const QString &phrase : splitUntilEmpty(KeywordsText, delim)) {
        if (stopped())
            return;
        if (!isWordStart(phrase))
            continue;
        if (m_stopWords->CheckStopWord(phrase)) {
            ++KeywordsList.StopWordsCount;
            continue;
        }
        if (KeywordsList.WordExists(phrase)) {
            ++KeywordsList.RepeatCount;
        } else {
            auto *item = new TUpWordItem;
            item->Word = phrase;
            item->Index = counter;
            const QString needle = u' ' + phrase + u' ';
            // The search moves on by one character, as neighbouring matches share a blank. In "
            // cat cat " the needle " cat " is found at 0 and 4; a jump by its full length would
            // miss the second.
            for (qsizetype at = body.indexOf(needle); at >= 0; at = body.indexOf(needle, at + 1))
                ++item->Inputs;
            // The divisor counts words, not phrases: "red car" found once in a two-word body gives
            // 50.
            item->Density = bodyCount > 0 ? (long double)item->Inputs * 100 / bodyCount : 0;
            if (item->Inputs > 0)
                ++KeywordsList.FoundCount;
            KeywordsDensity += item->Density;
            KeywordsList.Add(item);
            CleanKeywords += separator + phrase;
        }
        ++counter;
    }
    if (CleanKeywords.startsWith(separator))
        CleanKeywords.remove(0, separator.size());
    if (KeywordsList.GetCount() > 0)
        KeywordsRelevance = (long double)KeywordsList.FoundCount * 100 / KeywordsList.GetCount();
}

// Each occurrence of a word gets the same totals, so the first one can stand for all of them when
// repeats are left out of the display.
void TContentAnalizClass::updateBodyList()
{
    QHash<QString, int> counts;
    const int32_t n = BodyList.GetCount();
    for (int32_t i = 0; i < n; ++i)
        counts[BodyList.GetItem(i)->Word.trimmed()] += 1;
    for (int32_t i = 0; i < n; ++i) {
        if (stopped())
            return;
        auto *item = static_cast<TContentWordItem *>(BodyList.GetItem(i));
        item->InH1 = H1List.WordExists(item->Word);
        item->InKeywords = KeywordsList.WordExists(item->Word);
        item->InTitle = TitleList.WordExists(item->Word);
        item->Inputs = counts.value(item->Word.trimmed(), 0);
        // This is a fraction, not a percentage: 3 occurrences among 60 kept words give 0.05.
        item->FReg = (long double)item->Inputs / n;
    }
}
