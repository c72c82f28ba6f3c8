#pragma once
// The stop-word list: projects/content_analiz/<file> in the data folder, any number of words a line,
// separated by anything that is not a letter, a digit or an apostrophe; held in lower case, each once.
// Used by the content analysis, the synonymizer and scripts; one thread at a time, except StopLoad.
#include "foundation/core/StringLists.h"
#include "foundation/core/TObject.h"
#include "foundation/text/HtmlText.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class TStopWordsClass : public TObject {
    QX_OBJECT(TStopWordsClass, TObject)
public:
    // `fileName` inside the content-analysis folder of the data root (every caller: "stopwords.txt").
    explicit TStopWordsClass(const QString &fileName);
    // The list is not emptied first; false when the file does not exist. A StopLoad from another
    // thread ends the load at the next line or word, keeping what was loaded (and gives true).
    bool LoadStopWords();
    bool CheckStopWord(const QString &word) const;
    void StopLoad() { m_loading.store(false); }
    // Called on the loading thread after each line of the file (its 0-based number) while loading.
    std::function<void(int32_t line)> OnLineLoaded;

    const QString &FilePath() const { return m_filePath; }
    const TObjStringList &Words() const { return m_words; }
    // The content-analysis folder of the data root, with a trailing '/'.
    static QString Folder();

private:
    QString m_filePath;
    TObjStringList m_words;
    std::atomic<bool> m_loading{false};
};

namespace qx {
// Every character that is not a Latin or Russian letter (ё and Ё included), a digit or an apostrophe
// becomes a blank; then runs of blanks collapse to one.
QString NormaliseWordText(const QString &text);
} // namespace qx
