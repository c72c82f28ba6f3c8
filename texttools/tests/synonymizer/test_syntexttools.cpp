// The synonymizer's text tools over small texts.
#include "texttools/synonymizer/SynTextTools.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <algorithm>

using qx::synonymizer::ApplySynTextTool;

TEST(SynTextToolsApply, EachToolRewritesTheText)
{
    // The sort rows show that case does not count and that lines equal but for case keep their
    // input order: "A" stays before "a", "b" before "B". In descending order "Ёж" precedes "я", as
    // ё (U+0451) lies above я (U+044F). A tool name that is not known gives the text back
    // unchanged.
    const struct {
        const char *tool;
        QString in, out;
    } cases[] = {
        {"DeleteMoMatchSpaces", "a     b  c d", "a b c d"},
        {"CompinateNewPredlogenieOnNewLine", "Раз. Два!  Три?! четыре", "Раз.\nДва!\nТри?!\nчетыре"},
        {"CompinateNewPredlogenieOnNewLine", "без точки\nвторая строка", "без точки\nвторая строка"},
        {"CombinateProdlogenieFreeBreakSp", "без  точки\nвторая строка", "без точкивторая строка"},
        {"CombinateProdlogenieFreeBreakSp", "Раз\nдва.  Три  четыре.", "Раздва.\nТри четыре."},
        {"DeleteAllLineBreaks", "конец\r\nначало\nещё", "конецначалоещё"},
        {"SortLinesByEsc", "b\nA\na\nB\nc", "A\na\nb\nB\nc"},
        {"SortLinesByDEsc", "b\nA\nc\nя\nЁж", "Ёж\nя\nc\nb\nA"},
        {"Unknown", "x  y", "x  y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplySynTextTool(c.tool, c.in), c.out) << c.tool << " " << c.in.toStdString();
}

TEST(SynTextToolsApply, NumbersInWordsAndShuffleKeepsEveryWordAndSign)
{
    // The checks cover the missing digit and the untouched start, so the exact wording of the
    // number stays free.
    const QString numbers = ApplySynTextTool("ReplaceNumbersToTextNumbers", "было 5 яблок");
    EXPECT_FALSE(numbers.contains(u'5'));
    EXPECT_TRUE(numbers.startsWith("было ")) << numbers.toStdString();

    const QString text = "Кот, пёс и мышь! Дом стоит.";
    const QString mixed = ApplySynTextTool("MixerStringAction", text);
    auto tokens = [](const QString &t) {
        QStringList out;
        for (const QRegularExpressionMatch &m : QRegularExpression("\\w+|[^\\w\\s]").globalMatch(t))
            out << m.captured();
        // Sorting takes the order out of the comparison, so a shuffle passes while a lost, added
        // or doubled token fails; whitespace is not compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(tokens(mixed), tokens(text)) << mixed.toStdString();
}
