#pragma once
// The content analyser: from a page's HTML, the text of its title, meta keywords, h1 to h3 and body,
// their words without stop words, and how often the title, h1 and keyword words occur in the body
// (densities and relevances). One analyser serves one thread at a time; Stop may come from another.
#include "StopWordsClass.h"
#include "WordListPack.h"
#include "foundation/regex/RegExtClass.h"
#include "foundation/text/HtmlText.h"

#include <QString>
#include <atomic>
#include <memory>

class TContentAnalizClass : public TObject {
    QX_OBJECT(TContentAnalizClass, TObject)
public:
    explicit TContentAnalizClass(const QString &source = QString());
    ~TContentAnalizClass() override;

    // Stores the source and clears every derived text and number.
    void SetData(const QString &source);
    // False when an error occurred inside; the elapsed time is stored all the same.
    bool ProcessAnaliz();
    void Stop() { m_stopped.store(true); }

    // Plain text of HTML: from the body only (empty without one) or the whole source; optionally
    // normalised to words and single blanks.
    QString GetOnlyTextData(const QString &source, bool fromBody, bool normalise);
    QString GetTagSource(const QString &name);
    QString GetMetaTagSource(const QString &name);
    static QString GetNormaledString(const QString &text) { return qx::NormaliseWordText(text); }
    // The body element of the page, tags included and trimmed, as "<\s*body(.*)>(.*)<\s*/\s*body\s*>"
    // matches it (leftmost, greedy), found in one linear pass; empty without one.
    static QString BodyMatch(const QString &source);

    QString Folder;
    QString Source;
    QString TitleText, CleanTitle;
    QString KeywordsText, CleanKeywords;
    QString H1Source, H1Text, CleanH1;
    QString H2Source, H3Source;
    QString BodyText, CleanBody;
    TWordListPack TitleList, KeywordsList, H1List, BodyList;
    long double AnalizTime = 0;
    long double TitleDensity = 0, H1Density = 0, KeywordsDensity = 0;
    long double TitleRelevance = 0, H1Relevance = 0, KeywordsRelevance = 0;

    TStopWordsClass &StopWords() { return *m_stopWords; }

private:
    bool stopped() const { return m_stopped.load(); }
    void buildBodyList();
    void buildUpList(const QString &text, TWordListPack &list, QString &clean, long double &density,
                     long double &relevance);
    void buildKeywordList();
    void updateBodyList();

    TRegExtClass m_regex;
    std::unique_ptr<TStopWordsClass> m_stopWords;
    std::atomic<bool> m_stopped{true};
};
