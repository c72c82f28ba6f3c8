// The list dialogs' text box: a long paste ends as the plain-text editor's own paste would (text,
// cursor, one step to undo) while the event loop turns between its groups of lines.
#include "foundation/ui/components/ListTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Compares a paste into the list box with the same paste into a stock QPlainTextEdit, which serves
// as the reference for text, cursor and block count. Both editors are first put into the same
// state with the same selection, then read the same clipboard. A second test calls the grouped
// insertion directly and uses a zero timer to watch the document grow, and a third checks that a
// read-only box stays unchanged. The generated lines are numbered, so a lost, doubled or reordered
// group shows up in the comparison.
QString listLines(int n, const QString &end)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("http://сайт.example/page%1.html").arg(i) + end;
    return text;
}

// Text before the paste, with "c\nd" selected, so that the paste replaces a selection across a line.
void prepare(QPlainTextEdit &edit)
{
    edit.setPlainText(QStringLiteral("ab\ncd\nef"));
    QTextCursor c = edit.textCursor();
    // Positions count line breaks too: 3 is before "c" and 6 is before "e", so "cd" and the break
    // after it are replaced and the paste ends right against "ef".
    c.setPosition(3);
    c.setPosition(6, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

} // namespace

TEST(ListTextEdit, ALongPasteEndsAsThePlainEditorsPaste)
{
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"LF lines", listLines(6000, QStringLiteral("\n"))},
        {"CRLF lines", listLines(6000, QStringLiteral("\r\n"))},
        {"no line break at the end", listLines(6000, QStringLiteral("\n")) + QStringLiteral("last")},
        {"CR lines", listLines(3000, QStringLiteral("\r"))},
        {"one long line", QString(100000, QLatin1Char('x'))},
        {"blank lines and tabs", listLines(3000, QStringLiteral("\t\n\n  \n"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The shortest text here is the single line of 100000 characters, so a paste step raised
        // above that stops the test.
        ASSERT_GE(c.text.size(), qx::kListPasteStep) << "long enough to go in groups";
        QApplication::clipboard()->setText(c.text);
        QPlainTextEdit plain;
        qx::ListTextEdit list;
        prepare(plain);
        prepare(list);
        plain.paste();
        list.paste();
        EXPECT_EQ(list.toPlainText(), plain.toPlainText());
        EXPECT_EQ(list.textCursor().position(), plain.textCursor().position());
        EXPECT_FALSE(list.textCursor().hasSelection());
        EXPECT_EQ(list.document()->blockCount(), plain.document()->blockCount());
        // One undo has to take back every group and also restore the selected text that the paste
        // removed.
        list.undo();
        EXPECT_EQ(list.toPlainText(), QStringLiteral("ab\ncd\nef")) << "the paste is one step to undo";
        list.redo();
        EXPECT_EQ(list.toPlainText(), plain.toPlainText());
    }
}

TEST(ListTextEdit, TheLoopTurnsBetweenGroupsAndTheBoxShowsWhatCameInSoFar)
{
    QPlainTextEdit edit;
    edit.setPlainText(QStringLiteral("kept"));
    // textCursor() returns a copy, so moving it to the end sets where the text goes in without
    // moving the editor's own cursor.
    QTextCursor cursor = edit.textCursor();
    cursor.movePosition(QTextCursor::End);
    const QString text = listLines(2000, QStringLiteral("\n"));
    int turns = 0;
    qsizetype seenGrowing = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++turns;
        const qsizetype now = edit.document()->characterCount();
        // "kept" and the closing paragraph mark count as 5 characters, and the finished document
        // as text.size() + 5, so only a partly filled document passes both bounds.
        if (now > 5 && now < text.size())
            ++seenGrowing;
    });
    timer.start();
    // A slice of no time: the loop turns after every group of lines.
    ASSERT_TRUE(qx::InsertTextAnswering(cursor, text, std::chrono::milliseconds(0)));
    timer.stop();
    EXPECT_GE(turns, 2);
    EXPECT_GE(seenGrowing, 2) << "the document is whole and shown between the groups";
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("kept") + text);
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("kept"));
}

TEST(ListTextEdit, AReadOnlyBoxTakesNoPaste)
{
    QApplication::clipboard()->setText(listLines(6000, QStringLiteral("\n")));
    qx::ListTextEdit list;
    list.setPlainText(QStringLiteral("as it was"));
    list.setReadOnly(true);
    list.paste();
    EXPECT_EQ(list.toPlainText(), QStringLiteral("as it was"));
}
