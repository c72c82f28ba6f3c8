// The HTML source window: positions and the status line, the script and style backgrounds, the save
// question.
#include "web/ui/htmlview/CharIndexToRowCol.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"

#include "web/tests/WhenModalShows.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using qx::test::WhenModalShows;

// Checks how a character index turns into a QPoint holding a column in x and a row in y, both
// counted from one. Each line takes its own length plus two for its break, so the indexes of "abc"
// run from 0 to 4.
TEST(HtmlViewTest, CharIndexToRowColTable)
{
    const QStringList lines{"abc", "", "hello"}; // totals 5, 7, 14
    struct Case {
        qint64 index;
        int col, row;
    };
    // Index 4 is the second character of the first break and still gives column 5 of row 1; 5
    // starts the empty row 2. Index 13 is 6 past row 3's start at 7, hence column 7. From the
    // total of 14 on, the answer stays at column 1 of the row after the last.
    const Case cases[] = {{0, 1, 1}, {2, 3, 1}, {4, 5, 1}, {5, 1, 2}, {6, 2, 2}, {7, 1, 3}, {9, 3, 3}, {13, 7, 3},
                          {14, 1, 4}, {100, 1, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(CharIndexToRowCol(lines, c.index), QPoint(c.col, c.row)) << c.index;
    // With no lines the row after the last is row 1, so an empty text needs no special answer.
    EXPECT_EQ(CharIndexToRowCol({}, 0), QPoint(1, 1));
}

TEST(HtmlViewTest, PercentageTable)
{
    struct Case {
        qint64 index, length;
        const char *text;
    };
    // A length of zero must give 0.00 % instead of a division by zero. The other rows fix the
    // rounding to two decimals: 2/3 becomes 66.67 and 1/7 becomes 14.29.
    const Case cases[] = {{0, 0, "0.00 %"}, {0, 10, "0.00 %"}, {5, 10, "50.00 %"}, {1, 3, "33.33 %"},
                          {2, 3, "66.67 %"}, {10, 10, "100.00 %"}, {1, 7, "14.29 %"}};
    for (const Case &c : cases)
        EXPECT_EQ(qx::CaretPercentText(c.index, c.length), QString::fromLatin1(c.text)) << c.index << "/" << c.length;
    // Line breaks count two in the index and in the length.
    const QStringList lines{"ab", "cd"};
    // The last line adds no break here: 2 + 2 + 2 = 6. The row and column table above does count
    // two for the last line too.
    EXPECT_EQ(qx::TextLengthCrLf(lines), 6);
    EXPECT_EQ(qx::CaretCharIndex(lines, 1, 0), 4);
}

TEST(HtmlViewTest, StatusLineFollowsTheCaret)
{
    THtmlTextViewForm form;
    form.SetText("ab\r\ncd");
    form.show();
    // The editor counts line and column from zero, while the status line shows both from one. The
    // caret index is 2 + 2 + 1 = 5 out of a length of 6, hence 83.33 %.
    form.uList->setCursorPosition(1, 1);
    form.UpdateStatus(); // as after the key or mouse release that moved the caret
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Строка: 2, Позиция: 2, Отдаление от верха: 83.33 %"));
    form.SetText("");
    form.UpdateStatus();
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Строка: 1, Позиция: 1, Отдаление от верха: 0.00 %"));
}

TEST(HtmlViewTest, EscapeInTheTextClosesTheViewer)
{
    THtmlTextViewForm form;
    form.SetText(QStringLiteral("User-agent: *\nDisallow: /private\n"));
    bool focused = false;
    // The handler has to be set before exec(), which blocks until the viewer closes. Its result
    // goes into a local, because the focus can't be checked once the dialog is gone.
    qx::test::WhenModalShows([&](QWidget *shown) {
        // The window's own focus child: the application's focus follows only once the window manager
        // has activated the window, which may come after the window is up.
        focused = shown == &form && form.focusWidget() == form.uList;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.uList, &escape);
        if (form.isVisible())
            form.accept(); // still open: the test fails below instead of hanging
    });
    EXPECT_EQ(form.exec(), int(QDialog::Rejected)) << "Escape is a Cancel";
    EXPECT_TRUE(focused) << "the text has the focus as the viewer opens";
}

TEST(HtmlViewTest, ScriptAndStyleBlocksInAnyCaseGetTheirBackground)
{
    const QByteArray html = "<p>x</p><SCRIPT>var a;</Script><style>p{}</STYLE><script>open";
    const auto scripts = THtmlTextViewForm::BlockRanges(html, "<script", "</script>");
    // A range is a start and a length. The search ignores case, yet the bytes cut out keep the
    // case of the source.
    ASSERT_EQ(scripts.size(), 2);
    EXPECT_EQ(html.mid(scripts[0].first, scripts[0].second), QByteArray("<SCRIPT>var a;</Script>"));
    EXPECT_EQ(scripts[1].first + scripts[1].second, html.size()); // an open block runs to the end
    const auto styles = THtmlTextViewForm::BlockRanges(html, "<style", "</style>");
    ASSERT_EQ(styles.size(), 1);

    THtmlTextViewForm form;
    form.SetText(QString::fromUtf8("<b>ё</b><Script>x</script>"));
    // The editor's positions are UTF-8 bytes, not characters. The Cyrillic letter takes two, so
    // this offset is 12, where counting characters would give 11; it falls inside the script tag.
    // Position 1 lies in the leading bold tag and must stay unmarked.
    const long inside = long(QByteArray("<b>ё</b><Sc").size());
    EXPECT_NE(form.uList->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, THtmlTextViewForm::kScriptIndicator,
                                        inside),
              0);
    EXPECT_EQ(form.uList->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, THtmlTextViewForm::kScriptIndicator, 1L),
              0);
}

TEST(HtmlViewTest, SaveOverAnExistingFileAsksAndCancelKeepsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    THtmlTextViewForm form;
    form.SetText("<html>\nnew\n</html>");
    form.show();
    QString asked;
    WhenModalShows([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    // Cancel makes the save report false and leave the old bytes alone. The file is closed again
    // after the check, because a QFile that is still open can't be opened a second time below.
    EXPECT_FALSE(form.SaveToFile(path));
    EXPECT_TRUE(asked.contains(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    WhenModalShows([](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click(); });
    EXPECT_TRUE(form.SaveToFile(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The editor's text has bare line feeds and no final break; the saved file has CRLF throughout
    // and one more CRLF at the end.
    EXPECT_EQ(f.readAll(), QByteArray("<html>\r\nnew\r\n</html>\r\n"));
}
