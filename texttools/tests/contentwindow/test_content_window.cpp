// The content analysis as its window shows it: verdicts, numbers and the history rule of the model;
// the window driven through its widgets against a loopback site (a page analysed end to end, a long
// page's text in lines of bounded length, the start's refusals, a failed download, a stop during the
// download, closing during a run, the shared history file); the qxcontent driver.
#include "ContentWindowFixture.h"
#include "foundation/helpers/UrlHistoryFile.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/ui/components/LongPlainText.h"
#include "texttools/content/ContentAnalizClass.h"
#include "texttools/content/ContentAnalizModel.h"
#include "texttools/content/ContentStrings.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTreeView>

using namespace qx;

namespace {

// The expected markup is compared character by character, so the case of the tag counts: red()
// writes FONT and blue() writes font. The "too little" verdict is red inside a lower-case tag,
// which is why the table below spells it out instead of calling red().
QString red(const TProgramString &word) { return "<FONT color=\"#FF0000\">" + word.Text() + "</FONT>"; }
QString blue(const TProgramString &word) { return "<font color=\"#244A84\">" + word.Text() + "</font>"; }

// Runs the analysis without window or network, on lower-cased HTML, and packs the result as the
// window would show it. A failed analysis is recorded with EXPECT because ASSERT cannot be used in
// a function that returns a value. Inside the fixture's tests the member analyse(url) hides this
// function, so it is called there as ::analyse.
ContentResults analyse(const QByteArray &html, int64_t bytes = 1000, long double load = 0.5)
{
    TContentAnalizClass analyser;
    analyser.SetData(QString::fromUtf8(html).toLower());
    EXPECT_TRUE(analyser.ProcessAnaliz());
    return CreateTreeStructure(analyser, "http://site.ru/", bytes, "10.0.0.1", load, 2);
}

} // namespace

// The percentages sit at the edges of the bands: 20 is still bad, 20.5 and 39.5 are too little, 40
// and 70.9 are good, and 71 and above is excellent. A change to a border or to the rounding before
// the comparison shows up in one of these pairs.
TEST(ContentWindowVerdicts, RelevanceAndCountVerdicts)
{
    const struct {
        long double percent;
        QString verdict;
    } cases[] = {
        {0, red(str::ca_bad)},
        {20, red(str::ca_bad)},
        {20.5, "<font color=\"#FF0000\">" + str::ca_toolittle.Text() + "</font>"},
        {39.5, "<font color=\"#FF0000\">" + str::ca_toolittle.Text() + "</font>"},
        {40, blue(str::ca_good)},
        {70.9, blue(str::ca_good)},
        {71, blue(str::ca_excellent)},
        {100, blue(str::ca_excellent)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetRelevantnostText(c.percent), c.verdict) << double(c.percent);
    // This verdict takes a count of something unwanted, so zero is the good case and one is
    // already bad.
    EXPECT_EQ(GoodOrBad(0), "<FONT color=\"#008000\">" + str::ca_good.Text() + "</FONT>");
    EXPECT_EQ(GoodOrBad(1), red(str::ca_bad));
}

TEST(ContentWindowVerdicts, LoadTimeSpeedAndNumberTexts)
{
    // Zero and negative times are both raised to one second, which also keeps the speed's division
    // away from zero.
    EXPECT_EQ(ShownLoadTime(0), 1.0L) << "a page loaded in no measurable time counts one second";
    EXPECT_EQ(ShownLoadTime(-0.1L), 1.0L);
    // The speed keeps two decimals (bytes so that 1 second gives the speed named).
    const struct {
        int64_t bytes;
        long double seconds;
        const char *label;
    } cases[] = {
        {19187, 1, "Время загрузки url : 1.00 сек, скорость : 149.90 КБ/с"}, // 19187/1024*8 = 149.898
        {19200, 0, "Время загрузки url : 1.00 сек, скорость : 150.00 КБ/с"},
        {32000, 1, "Время загрузки url : 1.00 сек, скорость : 250.00 КБ/с"},
        {2048, 0.5L, "Время загрузки url : 0.50 сек, скорость : 32.00 КБ/с"},
    };
    // The second row passes 0 seconds and is computed with one: 19200 / 1024 * 8 / 1 = 150.00. The
    // last row keeps its own half second: 2048 / 1024 * 8 / 0.5 = 32.00. Times above zero are
    // therefore not rounded up to a whole second.
    for (const auto &c : cases) {
        TContentAnalizClass analyser;
        analyser.SetData("<html><body>x</body></html>");
        ASSERT_TRUE(analyser.ProcessAnaliz());
        const ContentResults r = CreateTreeStructure(analyser, "u", c.bytes, "ip", c.seconds, 0);
        EXPECT_EQ(r.speedLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(r.timeLabel, "Время выполнения анализа <B>0.00</B> секунд");
    }
    // The two number formats differ: a percentage is shown without padding zeros, while a density
    // is rounded to three decimals, so 14.285714 becomes 14.286 and 0.0714 becomes 0.071.
    EXPECT_EQ(PercentText(12.5L), "12.5 %");
    EXPECT_EQ(DensityText(14.285714L), "14.286");
    EXPECT_EQ(DensityText(0.0714L), "0.071");
}

TEST(ContentWindowVerdicts, HistoryMovesKnownUrlsAndKeepsFourteen)
{
    QStringList history = {"http://a.ru", "http://b.ru", "http://c.ru"};
    // The known address moves to the front in the spelling already stored; the capitals just typed
    // are not taken over, and no second entry appears.
    RememberUrl(history, "HTTP://B.RU");
    EXPECT_EQ(history, (QStringList{"http://b.ru", "http://a.ru", "http://c.ru"})) << "compared without case";
    history.clear();
    // Each new address goes to the front, so after fifteen of them s15 leads, s1 has been pushed
    // out and s2 is the last one left.
    for (int i = 1; i <= 15; ++i)
        RememberUrl(history, QString("http://s%1.ru").arg(i));
    ASSERT_EQ(history.size(), 14);
    EXPECT_EQ(history.first(), "http://s15.ru");
    EXPECT_EQ(history.last(), "http://s2.ru") << "the fifteenth new address drops the oldest";
}

TEST(ContentWindowVerdicts, ResultsOfAPage)
{
    // The h1 gives one "слон" and the paragraph two, which makes the 3 inputs. The title holds
    // "слона", and words are compared as written, not by their stem, so inTitle stays false.
    const ContentResults r = analyse(kElephantPage);
    // One body row per word: "слон" three times is one row with inputs 3, in h1 and keywords.
    int elephants = 0;
    for (const ContentRow &row : r.body)
        if (row.word == "слон") {
            ++elephants;
            EXPECT_EQ(row.inputs, 3);
            EXPECT_TRUE(row.inH1);
            EXPECT_TRUE(row.inKeywords);
            EXPECT_FALSE(row.inTitle);
        }
    EXPECT_EQ(elephants, 1);
    // In this kind of list column 0 is the word, columns 1 and 2 hold the h1 and keyword answers,
    // column 3 the title answer, column 4 the count and column 5 the frequency.
    ContentListModel body(ContentListModel::Kind::Body);
    body.SetRows(r.body);
    EXPECT_EQ(body.CellText(0, 0), "слон");
    EXPECT_EQ(body.CellText(0, 1), str::ca_yes.Text());
    EXPECT_EQ(body.CellText(0, 3), str::ca_no.Text());
    // A yes cell carries its own colour. A no cell returns an invalid value for the role, which
    // leaves the view to use its default text colour.
    EXPECT_EQ(body.data(body.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(body.data(body.index(0, 3), Qt::ForegroundRole).isValid());
    EXPECT_EQ(body.headerData(5, Qt::Horizontal).toString(), "Частота (TF)");

    ContentListModel words(ContentListModel::Kind::Words);
    // The row is filled in field order: word, count, share. The null word must come out as the
    // placeholder text, and the share gets three decimals here, "12.500", unlike the "12.5 %" of
    // PercentText.
    words.SetRows({ContentRow{QString(), 2, 12.5L}});
    EXPECT_EQ(words.CellText(0, 0), str::ca_unknown.Text()) << "an empty cell";
    EXPECT_EQ(words.CellText(0, 1), "2");
    EXPECT_EQ(words.CellText(0, 2), "12.500");

    EXPECT_EQ(r.sizeLabel, "Размер страницы: " + QString("1000 байт"));
    EXPECT_EQ(r.ipLabel, "IP сайта: 10.0.0.1");
    EXPECT_TRUE(r.keywordsRelevance.startsWith("Всего ключевых слов : <B>2</B>")) << r.keywordsRelevance.toStdString();
    // Of the two phrases "слон" is found on the page and "игрушка" is not. One of two is 50
    // percent, which lies in the band from 40 to below 71 and so earns the good verdict.
    EXPECT_TRUE(r.keywordsRelevance.endsWith("(совпадений <B>1</B> из <B>2</B>) - " + blue(str::ca_good))) << r.keywordsRelevance.toStdString();
    EXPECT_EQ(r.titleSource, "купить слона");
}

// ------------------------------------------------------------------------------------------- window

using ContentWindow = ContentWindowFixture;

// Follows one successful run from the untouched window to the filled lists, then checks that the
// controls are back in their idle state: start and address enabled, stop disabled.
TEST_F(ContentWindow, AnalysesAPageAndShowsItsLists)
{
    open();
    EXPECT_EQ(m_window->windowTitle(), "Анализ контента сайта");
    // isVisibleTo asks whether the section would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(m_window->Sections[0]->isVisibleTo(m_window.get())) << "results hidden until an analysis";
    EXPECT_EQ(m_window->URLBox->currentText(), "http://");
    // An ASSERT that fails inside this helper leaves the helper only, and the test carries on with
    // the checks below.
    analyse(m_site.url("/"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    for (QGroupBox *section : m_window->Sections)
        EXPECT_TRUE(section->isVisibleTo(m_window.get()));
    EXPECT_FALSE(m_window->StatusPanel->isVisibleTo(m_window.get()));
    EXPECT_EQ(m_window->URLEdit->text(), m_site.url("/"));
    EXPECT_EQ(m_window->IPLabel->text(), "IP сайта: 127.0.0.1");
    // The size is in bytes of the downloaded page, not in characters; a Cyrillic letter takes two
    // bytes in UTF-8.
    EXPECT_EQ(m_window->SizeLabel->text(), "Размер страницы: " + QString::number(kElephantPage.size()) + " байт");
    EXPECT_EQ(m_window->TitleMemo->toPlainText(), "купить слона");
    QAbstractItemModel *body = m_window->Lists[3]->model();
    ASSERT_GT(body->rowCount(), 0);
    EXPECT_EQ(body->index(0, 0).data().toString(), "слон");
    EXPECT_EQ(body->index(0, 4).data().toString(), "3");
    EXPECT_EQ(m_window->Lists[1]->model()->rowCount(), 2) << "the two keyword phrases";
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
    EXPECT_FALSE(m_window->SpeedButton2->isEnabled());
    EXPECT_TRUE(m_window->URLBox->isEnabled());
    EXPECT_EQ(m_window->History(), QStringList{m_site.url("/")});
}

// A long page's text (a line of half a megabyte) is shown in lines the editor lays out one at a time:
// given whole, every paint and resize of the window laid the line out anew, for seconds.
TEST_F(ContentWindow, ALongPagesTextIsShownInLinesOfBoundedLength)
{
    // The loop counts bytes, while the check further down counts characters. "слово0 текста " is
    // 14 characters but 25 bytes, so 600 KB of page still leaves more than 300 K characters of
    // text. The number wraps at 500, which keeps the set of different words small however long the
    // page gets.
    QByteArray page = "<html><head><title>Длинная страница</title></head><body><p>";
    for (int i = 0; page.size() < 600 * 1024; ++i)
        page += "слово" + QByteArray::number(i % 500) + " текста ";
    page += "</p></body></html>";
    m_site.routeBody("/long", "text/html; charset=utf-8", page);
    open();
    analyse(m_site.url("/long"));
    // A second wait, because the end of the worker does not by itself mean that both memos already
    // hold their whole text.
    ASSERT_TRUE(qx::test::WaitFor([&] {
        return LongPlainTextComplete(m_window->BodyMemo) && LongPlainTextComplete(m_window->BodyCleanMemo);
    }));
    // The expected text comes from the same bytes through the window-free function above, and is
    // then broken by the same LongTextLines the memos are compared with.
    const ContentResults expected = ::analyse(page);
    ASSERT_GT(expected.bodyText.size(), 300 * 1024);
    EXPECT_EQ(m_window->BodyMemo->toPlainText(), LongTextLines(expected.bodyText));
    EXPECT_EQ(m_window->BodyCleanMemo->toPlainText(), LongTextLines(expected.cleanBody));
    for (const QPlainTextEdit *memo : {m_window->BodyMemo, m_window->BodyCleanMemo}) {
        EXPECT_GT(memo->blockCount(), 300);
        // A block's length includes its closing separator, so one is subtracted to get the
        // characters of the line. ASSERT stops at the first overlong line instead of reporting
        // hundreds.
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            ASSERT_LE(b.length() - 1, kLongTextLine);
    }
}

// The refused inputs are an empty text, a scheme alone, a host without a dot, with and without a
// path, and a path without a host. The refusal comes within the click itself, so the message and
// the absent worker are checked without waiting, and the site must not have seen a single request.
TEST_F(ContentWindow, StartRefusesWhatNamesNoSite)
{
    open();
    for (const char *text : {"", "http://", "localhost", "http://localhost/page", "http:///path"}) {
        m_messages.clear();
        start(text);
        EXPECT_EQ(m_messages, QStringList{str::ca_nourl.Text()}) << text;
        EXPECT_EQ(m_window->Worker(), nullptr) << text;
        // A widget cannot have the focus while its window is inactive, as on some test platforms,
        // so the focus is demanded only of an active window.
        EXPECT_TRUE(m_window->URLBox->hasFocus() || !m_window->isActiveWindow());
    }
    EXPECT_EQ(m_site.requestCount(), 0);
}

// A successful run comes first so that there are results on show; otherwise the check that a
// failure hides them would pass on a window that had never shown any.
TEST_F(ContentWindow, FailedDownloadsAreReported)
{
    m_site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
    // A port nobody listens on, held so that no other test's server is given it meanwhile.
    const qx::test::ClosedPort closed;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closed.Port());
    open();
    analyse(m_site.url("/"));
    const struct {
        QString url;
        const char *reason;
    } cases[] = {{m_site.url("/missing"), "404"}, {refused, "Ошибка HTTP-запроса: "}}; // libcurl's cause follows
    for (const auto &c : cases) {
        m_messages.clear();
        analyse(c.url);
        // Has to be an ASSERT, since the next line reads the first message and the list could be
        // empty.
        ASSERT_EQ(m_messages.size(), 1) << c.reason;
        EXPECT_TRUE(m_messages[0].startsWith("Ошибка обращения к сайту " + c.url + "\r\n" + c.reason))
            << m_messages[0].toStdString();
        EXPECT_FALSE(m_window->Sections[0]->isVisibleTo(m_window.get())) << "earlier results are hidden";
    }
}

// The stalled route holds its answer back, so the run stays in its download until the stop button
// is clicked.
TEST_F(ContentWindow, StopDuringTheDownload)
{
    TFakeHttpService::Route slow;
    slow.target = "/slow";
    slow.stall = true;
    m_site.addRoute(slow);
    open();
    start(m_site.url("/slow"));
    // Waiting for the request to reach the site makes sure the stop falls into the download and
    // not before it. The enabled stop button alone would not show that.
    ASSERT_TRUE(test::WaitFor([&] { return m_site.requestCount() == 1 && m_window->SpeedButton2->isEnabled(); }));
    EXPECT_FALSE(m_window->SpeedButton1->isEnabled());
    EXPECT_FALSE(m_window->URLBox->isEnabled());
    EXPECT_TRUE(m_window->StatusPanel->isVisibleTo(m_window.get()));
    m_window->SpeedButton2->click();
    ASSERT_TRUE(test::WaitFor([&] { return !m_window->Worker() && qx::LiveWorkers() == 0; }));
    EXPECT_EQ(m_messages, QStringList{str::ca_stopped.Text()});
    EXPECT_FALSE(m_window->Sections[3]->isVisibleTo(m_window.get()));
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
}

// The program's own message boxes, answered as a user answers them: a failed download and a stop each end
// the run with a box, the worker gone before it opens, and the window goes on working. (The box used to
// open inside the worker's finishing step, whose event loop then ran the queued release of the worker,
// which waited for the worker, which waited for the step: the program froze.)
TEST_F(ContentWindow, ErrorAndStopEndWithTheRealMessageBox)
{
    test::RecordOrderFaults order;
    // Without hooks the window opens its own message boxes, and the boxes object answers them. The
    // recorder of order faults is created before, so it sees the whole test.
    TextWindowHooks() = {};
    test::AnswerMessageBoxes boxes;
    m_site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
    TFakeHttpService::Route slow;
    slow.target = "/slow";
    slow.stall = true;
    m_site.addRoute(slow);
    open();
    // The number is a running total, as the box texts are not cleared between runs: 1 after the
    // failed download, 2 after the stop. Asking also for no worker makes sure the run has ended
    // completely before the next one starts.
    const auto ended = [&](qsizetype shown) {
        return test::WaitFor([&] { return boxes.Texts().size() == shown && !m_window->Worker() && LiveWorkers() == 0; });
    };

    start(m_site.url("/missing"));
    ASSERT_TRUE(ended(1));
    EXPECT_TRUE(boxes.Texts()[0].startsWith("Ошибка обращения к сайту " + m_site.url("/missing") + "\r\n404"))
        << boxes.Texts()[0].toStdString();

    start(m_site.url("/slow"));
    ASSERT_TRUE(test::WaitFor([&] { return m_window->SpeedButton2->isEnabled(); }));
    m_window->SpeedButton2->click();
    ASSERT_TRUE(ended(2));
    EXPECT_EQ(boxes.Texts()[1], str::ca_stopped.Text());
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());

    // A run that succeeds opens no box, so the total stays at 2.
    analyse(m_site.url("/"));
    EXPECT_TRUE(m_window->Sections[3]->isVisibleTo(m_window.get()));
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(order.faults, QStringList());
}

// Destroying the window has to end the run by itself. The worker count is checked right after
// reset() without a wait, so the destructor may return only when the worker is gone. The address
// is in the history although its download never finished.
TEST_F(ContentWindow, ClosingDuringARunStopsAndWaits)
{
    TFakeHttpService::Route slow;
    slow.target = "/slow";
    slow.stall = true;
    m_site.addRoute(slow);
    open();
    start(m_site.url("/slow"));
    ASSERT_TRUE(test::WaitFor([&] { return m_site.requestCount() == 1; }));
    m_window.reset();
    EXPECT_EQ(qx::LiveWorkers(), 0);
    EXPECT_TRUE(m_messages.isEmpty()) << "a closed window shows nothing";
    EXPECT_EQ(LoadUrlHistory(path("projects/list/full_sites_complex_check.inc")), QStringList{m_site.url("/slow")});
}

// Closing merges the window's list with the file as it is at that moment. The window holds the new
// address, old and other; the file by then holds complex and old. The window's entries come first
// in their order, then complex is added as the one it lacks, and old is not doubled.
TEST_F(ContentWindow, HistoryFileKeepsWhatAnotherWindowAdded)
{
    write("projects/list/full_sites_complex_check.inc", "http://old.ru\nhttp://other.ru\n");
    open();
    EXPECT_EQ(m_window->URLBox->count(), 2);
    analyse(m_site.url("/"));
    // Meanwhile the complex analysis wrote an entry of its own.
    ASSERT_TRUE(SaveUrlHistory(path("projects/list/full_sites_complex_check.inc"), {"http://complex.ru", "http://old.ru"}));
    m_window.reset();
    EXPECT_EQ(LoadUrlHistory(path("projects/list/full_sites_complex_check.inc")),
              (QStringList{m_site.url("/"), "http://old.ru", "http://other.ru", "http://complex.ru"}));
}

// Runs the command line tool as a separate process, with its two output channels apart so that
// error text cannot shift the line numbers checked here.
TEST_F(ContentWindow, DriverPrintsTheAnalysis)
{
    m_site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
    QProcess tool;
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(QXCONTENT, {m_site.url("/")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n');
    // value() gives an empty string for a position past the end, so short output fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(lines.value(1), "IP сайта: 127.0.0.1");
    const qsizetype body = lines.indexOf("# body");
    ASSERT_GE(body, 0);
    // Three of the nine words in the body are "слон": 3 / 9 = 0.333 as a frequency here, and
    // 33.333 as a percentage in the keywords list.
    EXPECT_EQ(lines.value(body + 1), "слон\tДа\tДа\tНет\t3\t0.333");
    EXPECT_EQ(lines.value(lines.indexOf("# keywords") + 1), "слон\t3\t33.333");

    // A failed download and an address that names no site end alike: exit code 1 and a reason on
    // the error channel.
    for (const QString &url : {m_site.url("/missing"), QString("http://localhost/")}) {
        tool.start(QXCONTENT, {url});
        ASSERT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitCode(), 1) << url.toStdString();
        EXPECT_FALSE(tool.readAllStandardError().isEmpty());
    }
}
