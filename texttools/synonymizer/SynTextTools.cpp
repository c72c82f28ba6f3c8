/*
 * Rewrites a whole text by one of eight named tools: space collapsing, line break removal,
 * sentence splitting, line sorting, numbers to words or mixing. ApplySynTextTool compares the name
 * with the same literals that SynTextToolNames lists, so a renamed tool has to change in both. The
 * tools keep no state between calls.
 */
#include "SynTextTools.h"
#include "foundation/core/ValList.h"
#include "foundation/text/SynonymText.h"

namespace qx::synonymizer {

namespace {

QString collapseSpaces(QString text)
{
    // One pass merges pairs only, so longer runs need several: five spaces become three, then two,
    // then one.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text;
}

QString dropLineBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// One sentence a line; `tidy` also drops each sentence's line breaks and double spaces.
QString sentencesOnLines(const QString &text, bool tidy)
{
    QStringList lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        QString sentence;
        int32_t length = 0, consumed = 0;
        const QString rest = text.mid(pos);
        // A step that consumes nothing also ends the loop, since pos would otherwise never
        // advance.
        if (!GetPredlogenieFromText(rest, int32_t(rest.size()), sentence, length, consumed) || consumed <= 0)
            break;
        // Breaks go first, so the spaces on both sides of a removed break meet and are collapsed
        // too: "a \n b" gives "a b".
        lines << (tidy ? collapseSpaces(dropLineBreaks(sentence)) : sentence);
        pos += consumed;
    }
    return lines.join(u'\n');
}

QString sortLines(const QString &text, bool descending)
{
    TValList list;
    QString normal = text;
    // Without this each line of a CRLF text would carry its "\r" into the sort. The result is
    // joined with "\n" alone.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : normal.split(u'\n'))
        list.AddVal(QString())->SetData(line);
    list.Sort(false, descending);
    QStringList out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        out << list.GetVal(i)->AsString();
    return out.join(u'\n');
}

} // namespace

const QStringList &SynTextToolNames()
{
    static const QStringList names{QStringLiteral("DeleteMoMatchSpaces"),
                                   QStringLiteral("CompinateNewPredlogenieOnNewLine"),
                                   QStringLiteral("SortLinesByEsc"),
                                   QStringLiteral("SortLinesByDEsc"),
                                   QStringLiteral("DeleteAllLineBreaks"),
                                   QStringLiteral("CombinateProdlogenieFreeBreakSp"),
                                   QStringLiteral("ReplaceNumbersToTextNumbers"),
                                   QStringLiteral("MixerStringAction")};
    return names;
}

QString ApplySynTextTool(const QString &name, const QString &text)
{
    if (name == u"DeleteMoMatchSpaces")
        return collapseSpaces(text);
    if (name == u"CompinateNewPredlogenieOnNewLine")
        return sentencesOnLines(text, false);
    if (name == u"SortLinesByEsc")
        return sortLines(text, false);
    if (name == u"SortLinesByDEsc")
        return sortLines(text, true);
    if (name == u"DeleteAllLineBreaks")
        return dropLineBreaks(text);
    if (name == u"CombinateProdlogenieFreeBreakSp")
        return sentencesOnLines(text, true);
    if (name == u"ReplaceNumbersToTextNumbers")
        return ReplaceNumberToTextNumbers(text);
    if (name == u"MixerStringAction")
        return MixerText(text);
    return text;
}

} // namespace qx::synonymizer
