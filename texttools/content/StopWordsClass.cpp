/*
 * Loads a stop-word file into a lower-case list and answers whether a word is on it. LoadStopWords
 * decodes the file, splits it into lines, passes each line with text through NormaliseWordText and
 * adds the words not yet held. CheckStopWord lower-cases its argument to match that form. The
 * atomic m_loading flag is the link to StopLoad: the load raises it, and clearing it ends the
 * loops early.
 */
#include "StopWordsClass.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/TextCodec.h"

#include <QFile>
#include <QRegularExpression>

namespace qx {

QString NormaliseWordText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool lastBlank = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The range 0x0410 to 0x044F runs from А to я; Ё (0x0401) and ё (0x0451) lie outside it
        // and need their own tests.
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'\'' || (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
        if (keep) {
            out.append(c);
            lastBlank = false;
        } else if (!lastBlank) {
            // A run gives one blank, at the ends too: "--a, b" becomes " a b".
            out.append(u' ');
            lastBlank = true;
        }
    }
    return out;
}

} // namespace qx

TStopWordsClass::TStopWordsClass(const QString &fileName) : m_filePath(Folder() + fileName) {}

QString TStopWordsClass::Folder()
{
    return qx::DataPath(QStringLiteral("projects/content_analiz/"));
}

bool TStopWordsClass::LoadStopWords()
{
    QFile file(m_filePath);
    if (!file.exists())
        return false;
    m_loading.store(true);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loading.store(false);
        return false;
    }
    const QString text = qx::DecodeText(file.readAll());
    // "\r\n" stands first so that a Windows line end counts as one break and the reported line
    // numbers stay right.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int32_t number = 0; number < int32_t(lines.size()); ++number) {
        if (!m_loading.load())
            return true;
        const QString line = qx::TrimControls(lines[number]);
        if (line.isEmpty()) {
            if (OnLineLoaded)
                OnLineLoaded(number);
            continue;
        }
        const QStringList pieces = qx::NormaliseWordText(line).toLower().split(u' ');
        for (const QString &p : pieces) {
            if (!m_loading.load())
                return true;
            const QString word = p.trimmed();
            if (!word.isEmpty() && !m_words.FindString(word))
                m_words.Add(word);
        }
        if (OnLineLoaded)
            OnLineLoaded(number);
    }
    m_loading.store(false);
    return true;
}

bool TStopWordsClass::CheckStopWord(const QString &word) const
{
    return m_words.FindString(word.toLower());
}
