// The complex-analysis window driven through its widgets: loading, ticks and moves written at once,
// the start's refusals, a scan of a loopback site with its values, colours and log, deleting sites
// with their icon, the layout and the shared URL history across a reopening, and closing while the
// loader or a scan runs.
#include "ComplexWindowFixture.h"
#include "foundation/testsupport/OrderFaults.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "audits/complex/ComplexCheckScaner.h"
#include "audits/complex/ComplexStrings.h"
#include "audits/complex/ComplexTreeModels.h"
#include "audits/ui/complex/AddNewParamInComplexAnalizForm.h"
#include "foundation/helpers/UrlHistoryFile.h"
#include "web/proxy/ProxyRunCheck.h"
#include "shell/tests/ui/LanguageFixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

namespace {

// Looks the action up by its object name, such as N1. A name that is not found gives null, and the
// callers here use the result at once, so renaming an action in the form crashes these tests
// instead of failing an expectation.
QAction *act(QWidget *w, const char *name)
{
    return w->findChild<QAction *>(QLatin1String(name));
}

// A site that takes every request and never answers it.
struct SilentSite : qx::TFakeHttpService {
    SilentSite()
    {
        Route stall;
        stall.target = "/";
        stall.stall = true;
        addRoute(stall);
    }
};

} // namespace

using ComplexWindow = ComplexWindowFixture;

TEST_F(ComplexWindow, LoadsTheTreeAndWritesTicksAtOnce)
{
    // The fifth value is the tick, and it is on when left out. Индекс is written after the Info
    // item but belongs to Figures, so the expected list below shows grouping by section. Яндекс
    // ТиЦ stays ahead of Индекс, so inside a section the written order counts, not the alphabet.
    writeItems({{"Яндекс ТиЦ", "Figures", true, 2}, {"IP сайта", "Info", false, 2, false}, {"Индекс", "Figures", true, 9}});
    open();
    EXPECT_EQ(paramTexts(), (QStringList{"[Figures]", "Яндекс ТиЦ", "Индекс", "[Info]", "IP сайта"}));
    const QModelIndex section = m_window->uList->model()->index(0, 0);
    EXPECT_TRUE(section.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(m_window->uList->isExpanded(section));
    const QModelIndex ip = paramIndex("IP сайта");
    EXPECT_EQ(ip.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray)) << "unticked items are grey";
    EXPECT_EQ(ip.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Goes through the model as a click on the check box would. The stored value is read on the
    // next line with no save or closing between, so a tick that was only kept in memory would fail
    // here.
    ASSERT_TRUE(m_window->uList->model()->setData(ip, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(itemsValue("IP сайта", "Checked"), "1");
    EXPECT_NE(ip.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

    act(m_window.get(), "N5")->trigger(); // untick all
    EXPECT_EQ(itemsValue("Яндекс ТиЦ", "Checked"), "0");
    EXPECT_EQ(itemsValue("IP сайта", "Checked"), "0");
    // Everything was unticked just above, so inverting has to turn the stored 0 into 1.
    act(m_window.get(), "N6")->trigger(); // invert
    EXPECT_EQ(itemsValue("Индекс", "Checked"), "1");
}

TEST_F(ComplexWindow, MovingAnItemRenumbersItsSection)
{
    writeItems({{"A", "S", true, 2}, {"B", "S", true, 3}, {"C", "S", true, 8}, {"D", "T", true, 9}});
    open();
    QTreeView *tree = m_window->uList;
    tree->setCurrentIndex(paramIndex("C"));
    // Called by hand after each change of the current item or of a setting, because the enabled
    // states checked next are the ones it works out.
    m_window->UpdateMenus();
    EXPECT_TRUE(act(m_window.get(), "N1")->isEnabled());
    EXPECT_FALSE(act(m_window.get(), "N2")->isEnabled()) << "the node below is another section";
    act(m_window.get(), "N1")->trigger();
    EXPECT_EQ(paramTexts(), (QStringList{"[S]", "A", "C", "B", "[T]", "D"}));
    // The current row follows the item and not the row number, so a second move would act on C
    // again.
    EXPECT_EQ(tree->currentIndex().data().toString(), "C");
    // The move numbers the whole section from 0 in its new order, not just the two rows that
    // changed places: A did not move and still gets 0. D was not renumbered and keeps -1.
    EXPECT_EQ(itemsValue("A", "Position"), "0");
    EXPECT_EQ(itemsValue("C", "Position"), "1");
    EXPECT_EQ(itemsValue("B", "Position"), "2");
    EXPECT_EQ(itemsValue("D", "Position"), "-1") << "other sections keep their positions";

    // The order comes back after reopening.
    close();
    open();
    EXPECT_EQ(paramTexts(), (QStringList{"[S]", "A", "C", "B", "[T]", "D"}));

    // Without remembered positions the tree changes and the file does not.
    m_store->SetBool("FullSeoAnalizSiteComplex", "SaveParamItemPosition", false);
    // The order is A, C, B at this point, so moving A down by one gives C, A, B.
    m_window->uList->setCurrentIndex(paramIndex("A"));
    m_window->UpdateMenus();
    act(m_window.get(), "N2")->trigger();
    EXPECT_EQ(paramTexts(), (QStringList{"[S]", "C", "A", "B", "[T]", "D"}));
    // This is the 0 left by the first move. Had the second move been written too, A would read 1
    // here.
    EXPECT_EQ(itemsValue("A", "Position"), "0");
    // No reordering when the setting forbids it.
    m_store->SetBool("FullSeoAnalizSiteComplex", "CanDragNextU", false);
    m_window->UpdateMenus();
    // A now stands between C and B in its section, so there is room to move down and only the
    // setting can have disabled the action.
    EXPECT_FALSE(act(m_window.get(), "N2")->isEnabled());
}

TEST_F(ComplexWindow, SessionRemovalAndDeletingParameters)
{
    writeItems({{"A", "S", true, 2}, {"B", "S", true, 3}, {"C", "T", true, 8}});
    open();
    m_window->uList->setCurrentIndex(paramIndex("C"));
    m_window->UpdateMenus();
    act(m_window.get(), "N14")->trigger(); // for this session only
    // C was the only item of T, so the section row goes together with it.
    EXPECT_EQ(paramTexts(), (QStringList{"[S]", "A", "B"}));
    // The stored entry is untouched by the removal for the session, which is what lets the rebuild
    // below bring back both C and its section.
    EXPECT_EQ(itemsValue("C", "Name"), "C");
    act(m_window.get(), "N12")->trigger(); // rebuild
    EXPECT_EQ(paramTexts(), (QStringList{"[S]", "A", "B", "[T]", "C"}));

    m_window->uList->setCurrentIndex(paramIndex("A"));
    m_window->UpdateMenus();
    // The recorded question is answered with no first, and the entry must survive that. The same
    // action with yes then deletes it for good.
    m_answer = false;
    act(m_window.get(), "N13")->trigger();
    // The %d in the text is the number of items to delete, here 1. Using value(0) gives an empty
    // string when no message came, so the test fails on the comparison and does not index an empty
    // list.
    EXPECT_EQ(m_messages.value(0), qx::str::fc_win_delete_params.Text().replace("%d", "1"));
    EXPECT_EQ(itemsValue("A", "Name"), "A");
    m_answer = true;
    act(m_window.get(), "N13")->trigger();
    // S keeps its row because B is still in it.
    EXPECT_EQ(paramTexts(), (QStringList{"[S]", "B", "[T]", "C"}));
    EXPECT_EQ(itemsValue("A", "Name"), "<none>");
    EXPECT_EQ(m_window->Items().GetCount(), 2);
}

TEST_F(ComplexWindow, StartRefusesWhatNamesNoSite)
{
    // There is a ticked item to analyse, so the refusals below are down to the address alone.
    writeItems({{"IP сайта", "Info", false, 2}});
    open();
    EXPECT_EQ(m_window->URLBox->currentText(), "http://");
    // The cases are localhost bare and with a scheme and port, a scheme with nothing behind it,
    // blanks, and a path without a host.
    for (const char *text : {"localhost", "http://localhost:8080/", "http://", "  ", "http:///path"}) {
        // Cleared on each turn, so that the comparison below demands exactly one message from this
        // click and not one left over from the previous text.
        m_messages.clear();
        m_window->URLBox->setEditText(QString::fromUtf8(text));
        m_window->SpeedButton1->click();
        EXPECT_EQ(m_messages, QStringList{qx::str::fc_win_no_url.Text()}) << text;
        EXPECT_FALSE(m_window->ScanRunning());
        EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
    }
}

TEST_F(ComplexWindow, LeavingTheBoxKeepsSchemeHostAndPort)
{
    open();
    QLineEdit *edit = m_window->URLBox->lineEdit();
    // The first case lower-cases scheme and host and drops path and query. Port 8080 is kept,
    // while 443 goes because it is the default port of https. A text that names no site is not
    // rewritten.
    struct {
        QString typed, shown;
    } cases[] = {
        {"HTTP://Www.Example.COM/Path/?q=A", "http://www.example.com"},
        {"http://site.test:8080/a", "http://site.test:8080"},
        {"https://site.test:443/", "https://site.test"},
        {"localhost", "localhost"}, // left as typed
    };
    for (const auto &c : cases) {
        edit->setText(c.typed);
        // QLineEdit::setText does not emit editingFinished, which normally comes from Return or
        // from losing the focus, so the signal is sent by hand.
        emit edit->editingFinished();
        EXPECT_EQ(m_window->URLBox->currentText(), c.shown) << c.typed.toStdString();
    }
}

TEST_F(ComplexWindow, AnalysesASiteOnItsOwnPort)
{
    // Off is unticked and must give no row: the section is expected to hold two values further
    // down, not three.
    writeItems({{"IP сайта", "Info", false, 2}, {"Сервер сайта", "Info", false, 5}, {"Off", "Info", true, 8, false}});
    open();
    const QString site = m_site.url(); // http://127.0.0.1:PORT
    // The path and query are there to be cut off. The result, the address box and the history must
    // all show the bare site with its port.
    analyse(site + "/some/page?x=1");
    EXPECT_EQ(m_messages, QStringList{qx::str::fc_scan_finished.Text()});
    // An ASSERT and not an EXPECT, because the next line indexes the first site.
    ASSERT_EQ(m_window->Scan().results.sites.size(), 1u);
    EXPECT_EQ(m_window->Scan().results.sites[0]->name, site) << "the port was kept";
    EXPECT_EQ(m_window->URLBox->currentText(), site);
    EXPECT_EQ(m_window->URLBox->itemText(0), site);

    QAbstractItemModel *m = m_window->VT->model();
    const QModelIndex siteRow = m->index(0, 0);
    EXPECT_EQ(siteRow.data().toString(), site);
    EXPECT_TRUE(siteRow.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(siteRow.data(Qt::BackgroundRole).value<QColor>(), QColor(0xE9, 0xE9, 0xE9));
    EXPECT_EQ(siteRow.data(qx::ComplexResultsModel::StatusColorRole).value<QColor>(), QColor(0, 0x80, 0));
    EXPECT_FALSE(siteRow.data(Qt::DecorationRole).value<QImage>().isNull()) << "the favicon";
    ASSERT_EQ(m->rowCount(siteRow), 1);
    const QModelIndex section = m->index(0, 0, siteRow);
    EXPECT_EQ(section.data().toString(), "Info");
    EXPECT_EQ(section.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0x80, 0x80));
    ASSERT_EQ(m->rowCount(section), 2);
    // Column 2 holds the value, and row 0 is the IP item. The fake site listens on the loopback
    // address, so the answer is known beforehand.
    EXPECT_EQ(m->index(0, 2, section).data().toString(), "127.0.0.1");
    EXPECT_EQ(m->index(0, 2, section).data(Qt::ForegroundRole).value<QColor>(), QColor(0x18, 0x1B, 0x5F));
    EXPECT_TRUE(m_window->VT->isExpanded(siteRow));

    // The log: the site and its two entries.
    QAbstractItemModel *log = m_window->LogTree->model();
    ASSERT_EQ(log->rowCount(), 1);
    EXPECT_EQ(log->rowCount(log->index(0, 0)), 2);
    EXPECT_TRUE(log->index(0, 0).data(Qt::FontRole).value<QFont>().bold());

    // Details of the focused value, then of the site.
    m_window->VT->setCurrentIndex(m->index(1, 0, section));
    EXPECT_EQ(m_window->MoreInfo->toPlainText(),
              QString::fromUtf8("Название: \"Сервер сайта\"\n[Значение]\nlocalhost"));
    m_window->VT->setCurrentIndex(siteRow);
    // Only the start is compared: the address line and the opening bracket of the first block.
    EXPECT_TRUE(m_window->MoreInfo->toPlainText().startsWith("URL: \"" + site + "\"\n["));
    EXPECT_EQ(m_window->LogTree->currentIndex(), log->index(0, 0)) << "the site's log node is focused too";

    // Done before any scan: the history file holds the site at closing.
    close();
    // The address was typed with a page and a query, yet the file holds the reduced site, and
    // holds it once.
    EXPECT_EQ(qx::LoadUrlHistory(m_tmp.path() + "/projects/list/full_sites_complex_check.inc"), QStringList{site});
}

// Told to use the proxy list while the window's list has no ticked proxy server: the analysis asks
// first; no starts nothing, yes analyses without a proxy.
TEST_F(ComplexWindow, AnAnalysisToldToUseAnEmptyProxyListAsksFirst)
{
    m_store->SetValue("FullSeoAnalizSiteComplex", "useproxy", "1");
    writeItems({{"IP сайта", "Info", false, 2}});
    open();
    m_answer = false;
    m_window->URLBox->setEditText(m_site.url());
    m_window->SpeedButton1->click();
    EXPECT_FALSE(m_window->ScanRunning());
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
    EXPECT_EQ(m_messages, QStringList{qx::NoProxiesQuestion()});
    m_answer = true;
    analyse(m_site.url());
    // The messages are not cleared between the two starts. The first question belongs to the
    // refused start, the second to the accepted one, and the scan's end comes last.
    EXPECT_EQ(m_messages, QStringList({qx::NoProxiesQuestion(), qx::NoProxiesQuestion(), qx::str::fc_scan_finished.Text()}));
    ASSERT_EQ(m_window->Scan().results.sites.size(), 1u);
}

TEST_F(ComplexWindow, APictureIsDrawnThreeRightAndTwoBelowAndWidensItsColumn)
{
    writeItems({{"IP сайта", "Info", false, 2}});
    open();
    // A site, a section and a value with a 60 x 30 picture, appended as a scan appends them.
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // Adding goes through the scan's view interface, the same calls that tell the window about
    // rows while a scan runs.
    qx::ComplexScanView &view = *m_window;
    qx::ComplexResults &results = m_window->Scan().results;
    auto add = [&](qx::ComplexResultNode *parent, uint8_t level, const QString &name, const QByteArray &picture) {
        auto node = std::make_unique<qx::ComplexResultNode>();
        node->level = level;
        node->name = name;
        node->picture = picture;
        // The row is announced before the node goes in, and ResultAdded follows once it is there.
        // The number passed is the count before the insertion, which is the place of the new last
        // child: 0 for the first one.
        view.ResultAdding(parent, parent ? qsizetype(parent->children.size()) : qsizetype(results.sites.size()));
        // The node is moved into its parent or into the results, which own it from then on. The
        // raw pointer returned stays usable only while they keep the node.
        qx::ComplexResultNode *added = parent ? parent->Add(std::move(node)) : results.AddSite(std::move(node));
        if (parent)
            parent->expanded = true;
        view.ResultAdded();
        return added;
    };
    EXPECT_EQ(m_window->VT->header()->sectionSize(1), 46);
    qx::ComplexResultNode *site = add(nullptr, 0, "http://pic.test", {});
    qx::ComplexResultNode *section = add(site, 1, "Pictures", {});
    qx::ComplexResultNode *value = add(section, 3, "Chart", png);
    // The column grows from 46 to 62, the picture's width of 60 plus 2. The site and the section
    // added before it have no picture.
    EXPECT_EQ(m_window->VT->header()->sectionSize(1), 62);

    const QModelIndex cell = m_window->ResultsModel->IndexOf(value, 1);
    // The row may be laid out only after events have run, hence the wait. The height of 34 is the
    // picture's 30 with two pixels above and two below.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_window->VT->visualRect(cell).height() == 34; }))
        << m_window->VT->visualRect(cell).height();
    const QRect r = m_window->VT->visualRect(cell);
    // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole tree,
    // whose header would shift every point.
    const QImage shot = m_window->VT->viewport()->grab().toImage();
    const QRgb green = QColor(10, 200, 30).rgb();
    // The picture starts at 3, 2 and is 30 high, so it covers rows 2 to 31 of the cell. The first
    // two points lie on its first pixel and in its last row. The other three lie just left of it,
    // just above it and just below it.
    EXPECT_EQ(shot.pixel(r.topLeft() + QPoint(3, 2)), green);
    EXPECT_EQ(shot.pixel(r.topLeft() + QPoint(50, 31)), green);
    EXPECT_NE(shot.pixel(r.topLeft() + QPoint(2, 2)), green);
    EXPECT_NE(shot.pixel(r.topLeft() + QPoint(3, 1)), green);
    EXPECT_NE(shot.pixel(r.topLeft() + QPoint(3, 32)), green);
}

TEST_F(ComplexWindow, DeletingSitesTakesTheirLogAndIcon)
{
    writeItems({{"IP сайта", "Info", false, 2}});
    // With this setting on, deleting a site must remove its icon file as well, which is checked at
    // the end.
    m_store->SetBool("FullSeoAnalizSiteComplex", "DeleteIconURL", true);
    open();
    const QString site = m_site.url();
    analyse(site);
    const QString icon = qx::ComplexFaviconFile(site);
    ASSERT_TRUE(QFile::exists(icon)) << "the scan keeps the icon under the site's name";

    QAbstractItemModel *m = m_window->VT->model();
    // A value among the selection: refused.
    const QModelIndex value = m->index(0, 0, m->index(0, 0, m->index(0, 0)));
    m_window->VT->setCurrentIndex(value);
    EXPECT_FALSE(m_window->GetDeleteMenuEnabled());
    m_messages.clear();
    // Called directly, past the disabled menu, so the method itself has to refuse a selection that
    // holds anything but sites.
    m_window->DeleteSelectedSites();
    EXPECT_EQ(m_messages, QStringList{qx::str::fc_win_only_sites.Text()});

    m_window->VT->setCurrentIndex(m->index(0, 0));
    EXPECT_TRUE(m_window->GetDeleteMenuEnabled());
    m_messages.clear();
    m_answer = false;
    m_window->DeleteSelectedSites();
    EXPECT_EQ(m->rowCount(), 1);
    m_answer = true;
    m_window->DeleteSelectedSites();
    // Index 0 is the question answered with no, index 1 the one answered with yes. The count put
    // into the text is the single selected site.
    EXPECT_EQ(m_messages.value(1), qx::str::fc_win_delete_sites.Text().replace("%d", "1"));
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m_window->LogTree->model()->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(icon));
    EXPECT_FALSE(m_window->GetDeleteMenuEnabled());
}

TEST_F(ComplexWindow, LayoutAndHistoryComeBackAndTheOtherWindowsEntriesStay)
{
    const QString history = m_tmp.path() + "/projects/list/full_sites_complex_check.inc";
    ASSERT_TRUE(qx::SaveUrlHistory(history, {"http://old.test"}));
    open();
    EXPECT_EQ(m_window->URLBox->itemText(0), "http://old.test");
    // Changes the window's history in memory. The file is rewritten by someone else on the next
    // step, so the closing has to merge the two.
    m_window->Scan().history.Remember("http://mine.test");
    // The content analysis adds its own entry meanwhile.
    ASSERT_TRUE(qx::SaveUrlHistory(history, {"http://content.test", "http://old.test"}));
    m_window->SetParamsVisible(false);
    // QSplitter fits the given sizes to the room it has, so the saved width is checked below
    // against a lower bound and not against an exact number.
    m_window->Splitter1->setSizes({120, 500, 180});
    close();
    // The window's own entries come first, mine.test and then old.test. What only the file holds
    // follows, here content.test, and old.test, known to both, appears once.
    EXPECT_EQ(qx::LoadUrlHistory(history), (QStringList{"http://mine.test", "http://old.test", "http://content.test"}));
    const TMemIniFile ini(m_tmp.path() + "/dataparam.ini");
    EXPECT_EQ(ini.ReadString("FullComplexAnalizParamsSite", "visible", ""), "0");
    EXPECT_EQ(ini.ReadString("FullComplexAnalizParamsSite", "LogVisible", ""), "1");
    const int logWidth = ini.ReadInteger("FullComplexAnalizParamsSite", "LogWidth", 0);
    EXPECT_GT(logWidth, 10);
    EXPECT_GT(ini.ReadInteger("FullComplexAnalizParamsSite", "MoreHeight", 0), 10);

    open();
    // isVisibleTo asks whether the widget would show if the window did, so a hidden pane is told
    // apart from a window that is not on screen.
    EXPECT_FALSE(m_window->uList->isVisibleTo(m_window.get()));
    EXPECT_TRUE(m_window->LogTree->isVisibleTo(m_window.get()));
    EXPECT_EQ(m_window->URLBox->count(), 3);
}

TEST_F(ComplexWindow, ClosingDuringAScanStopsItWithoutAMessage)
{
    writeItems({{"IP сайта", "Info", false, 2}});
    SilentSite silent;
    open();
    m_window->URLBox->setEditText(silent.url());
    m_window->SpeedButton1->click();
    ASSERT_TRUE(m_window->ScanRunning()) << m_messages.join("|").toStdString();
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_window->SpeedButton2->isEnabled(); }));
    EXPECT_FALSE(m_window->URLBox->isEnabled());
    // Waits until the site has received a request, so that the closing meets a scan held up in the
    // middle of a download. No answer will come to end it, so it has to be stopped.
    ASSERT_TRUE(qx::test::WaitFor([&] { return silent.requestCount() > 0; }));
    close();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("|").toStdString();
}

// The program's own message boxes, answered as a user answers them: a scan's end and a scan stopped with
// the stop button each end with their box, shown once the scan's end step has returned.
TEST_F(ComplexWindow, AScanAndAStopEndWithTheRealMessageBox)
{
    // Takes away the recording hook, so the window shows its real boxes. AnswerMessageBoxes then
    // presses their buttons and keeps their texts.
    TFullSeoAnalizForm::SetMessageHook({});
    qx::test::RecordOrderFaults order;
    qx::test::AnswerMessageBoxes boxes;
    writeItems({{"IP сайта", "Info", false, 2}});
    SilentSite silent;
    open();
    analyse(m_site.url());
    // The box comes after the scan's end step, so it may not have been answered yet when analyse
    // returns.
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 1; }));
    EXPECT_EQ(boxes.Texts()[0], qx::str::fc_scan_finished.Text());

    m_window->URLBox->setEditText(silent.url());
    m_window->SpeedButton1->click();
    // Both conditions are needed: the stop button must accept a click, and the site must already
    // be holding a request.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_window->SpeedButton2->isEnabled() && silent.requestCount() > 0; }));
    m_window->SpeedButton2->click();
    // Texts keeps the earlier box too, so the stop's box is the second.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !m_window->ScanRunning() && boxes.Texts().size() == 2; }));
    EXPECT_EQ(boxes.Texts()[1], "Выполнение прервано по принуждению..");
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
    close();
    // Read after the window is closed, so that faults during the closing count as well.
    EXPECT_EQ(order.faults, QStringList());
}

TEST_F(ComplexWindow, ClosingWhileTheLoaderRunsWaitsForIt)
{
    // A set large enough to be read while the window goes.
    {
        // The inner block ends the life of this set before a window starts to load the same
        // folder.
        TComplexCheckItems set(m_folder, "");
        set.ItemsFile().WriteString("HSq", "h", "1");
        for (int i = 0; i < 400; ++i) {
            TComplexCheckItem *item = set.AddComplexItem(QString("Item %1").arg(i), false);
            // Spreads the items over seven sections, S0 to S6. S0 gets 58 of the 400 and each of
            // the others 57.
            item->FSection = QString("S%1").arg(i % 7);
            item->FAction = 2;
            item->FModified = true;
            ASSERT_TRUE(item->SaveData());
        }
    }
    for (int round = 0; round < 3; ++round) {
        // Built and closed with nothing between, which leaves the loader little chance to finish.
        // Three rounds give the closing several chances to fall at different points of the load.
        m_window = std::make_unique<TFullSeoAnalizForm>();
        close();
    }
    EXPECT_TRUE(m_messages.isEmpty());
    open();
    EXPECT_EQ(m_window->Items().GetCount(), 400) << "the set survived the interrupted loads";
}

TEST_F(ComplexWindow, EnglishTexts)
{
    // Must be set before the window is built and must outlive the dialog below, since their
    // captions are made while it is in force.
    qx::test::Language english(TLacaleAppObject::English);
    // The item's name is Russian data and stays so. Only captions, actions and column headers are
    // gathered below, never the rows.
    writeItems({{"IP сайта", "Info", false, 2}});
    open();
    EXPECT_EQ(qx::test::RussianOf(qx::test::WidgetCaptions(m_window.get())), QStringList());
    QStringList menus;
    for (QAction *a : m_window->findChildren<QAction *>())
        menus << a->text();
    for (const char *header : {"uList", "VT", "LogTree"}) {
        auto *tree = m_window->findChild<QTreeView *>(header);
        for (int c = 0; c < tree->model()->columnCount(); ++c)
            menus << tree->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(qx::test::RussianOf(menus), QStringList());
    TAddNewParamInComplexAnalizForm dialog(m_window.get(), nullptr);
    EXPECT_EQ(qx::test::RussianOf(qx::test::WidgetCaptions(&dialog)), QStringList());
}
