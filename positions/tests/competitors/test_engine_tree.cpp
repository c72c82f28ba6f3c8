// The engine tree: stored order, result and message rows, combo histories, the run's encodings.
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EnginePosterClass.h"
#include "positions/competitors/EngineTreeModel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <gtest/gtest.h>
#include <random>

using namespace qx;

namespace {

// Makes an engine whose only set field is its name, which is enough for the tests of order. The
// unique_ptr hands it over to AddEngine.
std::unique_ptr<TEngineElementItem> named(const QString &name)
{
    auto e = std::make_unique<TEngineElementItem>();
    e->fName = name;
    return e;
}

// Reads the names by row, top to bottom, into one string, so a wrong order shows whole in the
// failure text. Names must hold no spaces, or two different orders could read alike.
QString order(const EngineTreeModel &m)
{
    QStringList names;
    for (int i = 0; i < m.EngineCount(); ++i)
        names << m.Engine(i)->fName;
    return names.join(' ');
}

// Each case adds rows one at a time with their stored places and compares the final order. In "b1
// c2 a1", a passes over b as equal, meets c with 1 < 2 and goes in before it, giving "b a c".
TEST(EngineTree, StoredOrderIsRestored)
{
    struct Case {
        std::vector<std::pair<const char *, int>> added; // name, stored place, in file order
        const char *shown;
    } cases[] = {
        {{{"c", 2}, {"a", 0}, {"b", 1}}, "a b c"},
        {{{"b", 1}, {"c", 2}, {"a", 0}}, "a b c"},
        {{{"c", 2}, {"b", 1}, {"a", 0}}, "a b c"},
        // a row without a place never moves; later rows compare with it as with -1
        {{{"x", -1}, {"b", 1}, {"a", 0}}, "x a b"},
        {{{"b", 1}, {"x", -1}, {"a", 0}}, "a b x"},
        {{{"a", 0}, {"x", -1}}, "a x"},
        {{{"a", 0}, {"b", 0}}, "a b"},
        // an equal place is passed over: the row stays where the walk left it, behind the last smaller one
        {{{"a", 0}, {"b", 1}, {"c", 1}, {"d", 2}, {"e", 1}}, "a c b e d"},
        {{{"b", 1}, {"c", 1}, {"a", 1}}, "b c a"},
        {{{"b", 1}, {"c", 1}, {"a", 0}}, "a b c"},
        {{{"b", 1}, {"c", 2}, {"a", 1}}, "b a c"},
    };
    for (const Case &c : cases) {
        EngineTreeModel m;
        // The tester checks the model's signals and indexes at each change, so it has to be
        // attached before the first row is added. Fatal mode aborts on the first breach.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (const auto &[name, place] : c.added)
            m.AddEngine(named(name), place, true);
        EXPECT_EQ(order(m), c.shown);
    }
}

// Long lists in every kind of stored order, with rows moved and removed between the additions, end as
// the plain walk from the first row puts them.
TEST(EngineTree, StoredOrderOfLongListsMatchesTheWalk)
{
    // The fixed seed gives the same places, moves and deletes on each run, so a failing round can
    // be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int count = 200;
        EngineTreeModel m;
        std::vector<std::pair<QString, int>> expected; // name, place
        for (int i = 0; i < count; ++i) {
            int place;
            switch (round % 4) {
            case 0: place = i; break;                                         // file order
            case 1: place = count - i; break;                                 // reversed
            case 2: place = int(random() % 50); break;                        // repeated places
            default: place = random() % 10 == 0 ? -1 : int(random() % count); // some without a place
            }
            const QString name = QString::number(i);
            const int at = m.AddEngine(named(name), place, true);
            expected.push_back({name, place});
            // The new row starts as its own target at the end of the list. It stays there when it
            // has no place or when the walk finds only equal ones.
            int target = int(expected.size()) - 1;
            if (place != -1)
                for (int k = 0; k + 1 < int(expected.size()); ++k) {
                    if (expected[size_t(k)].second == place)
                        continue;
                    // The first row with a larger place ends the walk, even if smaller ones follow
                    // further down.
                    if (place < expected[size_t(k)].second) {
                        target = k;
                        break;
                    }
                    // Go behind this smaller row for now; a later row may still move the target. A
                    // row without a place counts as smaller here, as its -1 is below the places
                    // used.
                    target = k + 1;
                }
            // The new entry is taken off the end before it goes in at the target, so the target,
            // at most the old last index, still fits.
            const auto added = expected.back();
            expected.pop_back();
            expected.insert(expected.begin() + target, added);
            // AddEngine returns the row where the engine ended up, so a wrong step is caught at
            // once and not only in the final order.
            ASSERT_EQ(at, target) << round << " " << i;
            // The first 20 rounds test additions alone. The last 20 mix in moves, which leave the
            // stored places unsorted, so a search that relies on sorted places would disagree with
            // the walk.
            if (round >= 20 && random() % 25 == 0 && m.EngineCount() > 2) { // the user's moves and deletes
                const int from = int(random() % m.EngineCount()), to = int(random() % m.EngineCount());
                // The expected list follows only a move that the model reports as done. The second
                // index is the row's final one: moving 1 to 3 in "a b c d" gives "a c d b".
                if (m.MoveEngine(from, to)) {
                    const auto moved = expected[size_t(from)];
                    expected.erase(expected.begin() + from);
                    expected.insert(expected.begin() + to, moved);
                }
                const int gone = int(random() % m.EngineCount());
                m.RemoveEngine(gone);
                expected.erase(expected.begin() + gone);
            }
        }
        QStringList names;
        for (const auto &e : expected)
            names << e.first;
        ASSERT_EQ(order(m), names.join(' ')) << round;
    }
}

TEST(EngineTree, ResultRowsMessagesAndChecks)
{
    EngineTreeModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.AddEngine(named("a"), -1, true);
    m.AddEngine(named("b"), -1, false);
    m.AddEngine(named("c"), -1, true);
    // The search starts behind the given row: -1 begins at the top, and a result of -1 means no
    // checked engine is left. With b unchecked the walk gives 0, 2, -1.
    EXPECT_EQ(m.NextCheckedEngine(-1), 0);
    EXPECT_EQ(m.NextCheckedEngine(0), 2);
    EXPECT_EQ(m.NextCheckedEngine(2), -1);
    m.setData(m.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(m.IsChecked(1));

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    m.AddResult(0, {1, "http://x.ru/", "X", 10, 3, true, icon});
    // With an empty address the row comes back as a message: the text moves from Title to Message,
    // and OrderIndex is -1, outside the numbering of results.
    m.AddResult(0, {3, "", "ничего", 0, 0, false, {}});
    ASSERT_EQ(m.ResultCount(0), 2);
    EXPECT_EQ(m.Result(0, 0)->ImageIndex, 1);
    EXPECT_EQ(m.data(m.index(0, EngineTreeModel::CyColumn, m.index(0, 0))).toInt(), 10);
    const TEngineListItem *message = m.Result(0, 1);
    EXPECT_EQ(message->Message, "ничего");
    EXPECT_EQ(message->Title, "");
    EXPECT_EQ(message->ImageIndex, 3);
    EXPECT_EQ(message->OrderIndex, -1);
    EXPECT_EQ(m.data(m.index(1, 0, m.index(0, 0))).toString(), "ничего");
    m.ClearResults();
    EXPECT_EQ(m.ResultCount(0), 0);
    EXPECT_EQ(m.EngineCount(), 3);
}

// Twenty pushes of 0 to 19 leave 19 down to 6, which is 14 entries; the oldest fall off the end.
TEST(EngineTree, ComboHistoryKeepsFourteenMostRecentFirst)
{
    QStringList h;
    for (int i = 0; i < 20; ++i)
        PushComboHistory(h, QString::number(i));
    ASSERT_EQ(h.size(), 14);
    EXPECT_EQ(h.first(), "19");
    EXPECT_EQ(h.last(), "6");
    // A text already in the list moves to the front instead of being added twice, so nothing drops
    // out. The search from index 1 shows that the old entry is gone.
    PushComboHistory(h, "10");
    EXPECT_EQ(h.size(), 14);
    EXPECT_EQ(h.first(), "10");
    EXPECT_EQ(h.indexOf("10", 1), -1);
}

TEST(EngineTree, RunEncodingsAndQueryLink)
{
    // The address is lower-cased and escaped, but / ? = and & stay as they are, so a typed path
    // and its parameters keep their structure.
    EXPECT_EQ(EncodeSiteAddress("My Site.RU/a_b~c?x=1&y=\"2\""), "my%20site.ru/a%5Fb%7Ec?x=1&y=%222%22");
    EXPECT_EQ(EncodeSiteAddress("сайт.рф"), "%D1%81%D0%B0%D0%B9%D1%82.%D1%80%D1%84");
    // the query cannot break out of its parameter
    EXPECT_EQ(EncodeQueryText("a&b=c#d+e?f g"), "a%26b%3Dc%23d%2Be%3Ff%20g");
    EXPECT_EQ(EncodeQueryText("окна"), "%D0%BE%D0%BA%D0%BD%D0%B0");

    TEngineElementItem e;
    // The query text goes in exactly as passed, so the caller must have encoded it. Without a
    // selected region [region] becomes empty and does not stay in the link.
    e.fSourceData.fQueryLink = "http://s/?q=[query_text]&lr=[region]&n=[max_results_get]";
    e.fLimitLookSites = 30;
    EXPECT_EQ(BuildQueryLink(e, "a%20b"), "http://s/?q=a%20b&lr=&n=30");
    auto *r = new TRegionEngineItem;
    r->FText = "Москва";
    r->fValue = "213";
    e.fRegions.Add(r);
    // The link takes the region's fValue, 213, and not its shown text.
    e.fSelectedRegion = r;
    EXPECT_EQ(BuildQueryLink(e, "x"), "http://s/?q=x&lr=213&n=30");
}

TEST(EngineTree, IconsAreDecodedWithinLimits)
{
    auto encoded = [](int side, const char *format) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return buffer.data();
    };
    EXPECT_FALSE(DecodeIcon(encoded(16, "ICO")).isNull());
    EXPECT_FALSE(DecodeIcon(encoded(32, "PNG")).isNull());
    EXPECT_TRUE(DecodeIcon(encoded(4000, "PNG")).isNull()); // too large a picture
    EXPECT_TRUE(DecodeIcon(QByteArray(300, 'x')).isNull());
    EXPECT_TRUE(DecodeIcon(QByteArray()).isNull());
    // The data still begins with the small icon accepted above, so it is the byte count that gets
    // it refused.
    QByteArray big = encoded(16, "ICO");
    big.append(QByteArray(kMaxIconBytes, '\0'));
    EXPECT_TRUE(DecodeIcon(big).isNull()); // too many bytes
}

} // namespace
