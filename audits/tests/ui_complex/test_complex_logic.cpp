/*
 * Checks the rules behind the window by calling them directly, with no window open. Most tests
 * pass a table or a small struct to a function and compare the plain result, while the reordering
 * test also looks at the items the function changed. The last test goes one layer further: it
 * fills a result tree by hand and asks the item model for texts, colours and sizes through its
 * roles. Each test builds its own data, so a row can be added without disturbing the other tests.
 */
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexScanModels.h"
#include "audits/complex/ComplexWindowLogic.h"

#include "foundation/idn/DomainConverter.h"

#include "audits/complex/ComplexTreeModels.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ComplexWindowLogic, BoxUrl)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"HTTP://Example.COM/Path?q=1", "http://example.com"},
        {"example.com", "http://example.com"},
        {"https://example.com:443/x", "https://example.com"},
        {"http://example.com:8080/page", "http://example.com:8080"}, // a port of its own stays
        {"https://example.com:8443", "https://example.com:8443"},
        {"http://xn--d1acufc.xn--p1ai/", "http://домен.рф"},
        {"localhost", ""},
        {"http://localhost:8080/", ""},
        {"http://", ""},
        {"", ""},
        {"   ", ""},
    };
    // Done before the loop because the xn-- row expects its host back in Cyrillic letters.
    DomainConverter().InitializeTableEncoding();
    for (const auto &c : cases)
        EXPECT_EQ(qx::ComplexBoxUrl(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The node's level chooses the wording: 0 is a site, 1 a section, 3 a value. A running scan wins
// over the node, so the second row gets the undefined text although it passes a complete value.
TEST(ComplexWindowLogic, DetailsText)
{
    qx::ComplexResultNode site, section, value;
    site.name = "http://a.test";
    site.level = 0;
    section.name = "Info";
    section.level = 1;
    value.name = "Title";
    value.value = "line 1\nline 2";
    value.level = 3;
    struct {
        const qx::ComplexResultNode *node;
        bool running;
        const char *text;
    } cases[] = {
        {nullptr, false, "(Не определено)"},
        {&value, true, "(Не определено)"},
        {&site, false, "URL: \"http://a.test\"\n[Выделите параметр для просмотра подробной информации]"},
        {&section, false, "Раздел: \"Info\"\n[Выделите параметр для просмотра подробной информации]"},
        {&value, false, "Название: \"Title\"\n[Значение]\nline 1\nline 2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::ComplexDetailsText(c.node, c.running), QString::fromUtf8(c.text)) << c.text;
}

TEST(ComplexWindowLogic, MovingRenumbersOnlyItsSection)
{
    QTemporaryDir dir;
    TComplexCheckItems set(dir.path() + "/", "");
    auto item = [&](const char *name, int position) {
        TComplexCheckItem *i = set.AddComplexItem(name, true);
        i->FPosition = position;
        return i;
    };
    // The starting positions have gaps and a -1, so renumbering to 0, 1, 2 cannot be mistaken for
    // values that were there already.
    TComplexCheckItem *a = item("a", 5), *b = item("b", 7), *c = item("c", -1), *d = item("d", 3);
    // A flat list in display order: a null item marks a section heading and the entries after it
    // belong to it. The indexes are 0 S, 1 a, 2 b, 3 c, 4 T, 5 d.
    QList<qx::ComplexTreeNode> tree{{"S", nullptr}, {"S", a}, {"S", b}, {"S", c}, {"T", nullptr}, {"T", d}};
    EXPECT_FALSE(qx::CanMoveParamNode(tree, 1, true)) << "above is the section";
    EXPECT_FALSE(qx::CanMoveParamNode(tree, 3, false)) << "below is another section";
    EXPECT_FALSE(qx::CanMoveParamNode(tree, 0, false)) << "a section does not move";
    // Index 9 lies past the six entries; it must be refused, not read.
    EXPECT_FALSE(qx::CanMoveParamNode(tree, 9, true));
    QList<TComplexCheckItem *> renumbered;
    // c moves up from index 3 and changes places with b, so the result is its new index 2. The
    // section now reads a, c, b and gets 0, 1, 2; all three are reported, even a, which kept its
    // place. d in section T stays at 3.
    EXPECT_EQ(qx::MoveParamNode(tree, 3, true, true, &renumbered), 2);
    EXPECT_EQ(tree[2].item, c);
    EXPECT_EQ(renumbered, (QList<TComplexCheckItem *>{a, c, b}));
    EXPECT_EQ(a->FPosition, 0);
    EXPECT_EQ(c->FPosition, 1);
    EXPECT_EQ(b->FPosition, 2);
    EXPECT_EQ(d->FPosition, 3);
    // Not remembered: only the order changes.
    EXPECT_EQ(qx::MoveParamNode(tree, 1, false, false, &renumbered), 2);
    // c has moved above a in the tree, yet a still holds position 0 from the remembered move, so
    // tree order and stored positions now differ.
    EXPECT_EQ(tree[1].item, c);
    EXPECT_EQ(a->FPosition, 0);

    // Two of the six entries go: d and the heading T, which has nothing left below it.
    qx::RemoveParamNodes(tree, {d});
    EXPECT_EQ(tree.size(), 4) << "the emptied section goes";
    qx::RemoveParamNodes(tree, {a, b, c});
    EXPECT_TRUE(tree.isEmpty());
}

// One fully enabled input is the baseline and each copy changes a single field, so a failing check
// points at the field that caused it.
TEST(ComplexWindowLogic, MenuEnabling)
{
    using In = qx::ComplexParamMenuInput;
    // The focused item has a neighbour item above but none below, hence up is allowed and down is
    // not.
    In ready{.loadState = 2, .hasNodes = true, .selected = 1, .focusedIsItem = true, .canDrag = true,
             .aboveIsItem = true, .belowIsItem = false};
    qx::ComplexParamMenuState s = qx::ParamMenuState(ready);
    EXPECT_TRUE(s.up);
    EXPECT_FALSE(s.down);
    EXPECT_TRUE(s.selectAll && s.ticks && s.rebuild && s.font && s.newParam && s.edit && s.remove);
    // Moving and editing need exactly one selected item, while font and remove also work on
    // several.
    In two = ready;
    two.selected = 2;
    s = qx::ParamMenuState(two);
    EXPECT_FALSE(s.up || s.edit);
    EXPECT_TRUE(s.font && s.remove);
    // There is still an item above, so the refusal comes from canDrag alone.
    In noDrag = ready;
    noDrag.canDrag = false;
    EXPECT_FALSE(qx::ParamMenuState(noDrag).up);
    In loading = ready;
    loading.loadState = 1;
    s = qx::ParamMenuState(loading);
    EXPECT_FALSE(s.selectAll || s.newParam || s.edit || s.rebuild);
    // With a section focused, the commands that act on an item go off; adding a parameter stays
    // possible because it needs no item.
    In section = ready;
    section.focusedIsItem = false;
    s = qx::ParamMenuState(section);
    EXPECT_FALSE(s.up || s.font || s.remove || s.edit);
    EXPECT_TRUE(s.newParam);

    // Deleting needs a focused row, no running scan and no selected row that is not a site. Each
    // later row of the table breaks one of these conditions.
    struct {
        bool focused, running, nonSite, enabled;
    } deletes[] = {
        {true, false, false, true}, {false, false, false, false}, {true, true, false, false}, {true, false, true, false}};
    for (const auto &c : deletes)
        EXPECT_EQ(qx::GetDeleteMenuEnabled(c.focused, c.running, c.nonSite), c.enabled);

    qx::ComplexResultsMenuInput r{.focused = true, .running = false, .selected = 1, .hasValue = true, .hasLink = true};
    qx::ComplexResultsMenuState rs = qx::ResultsMenuState(r);
    EXPECT_TRUE(rs.copy && rs.copyLink && rs.open && rs.remove && rs.proxies && rs.options);
    r.running = true;
    rs = qx::ResultsMenuState(r);
    EXPECT_FALSE(rs.copy || rs.copyLink || rs.open || rs.remove);
    EXPECT_TRUE(rs.proxies && rs.options) << "the last two are always enabled";
    // The whole struct is assigned, so running returns to its default and does not keep the true
    // set above. What differs from the first case is the selection: two rows, one of them not a
    // site.
    r = {.focused = true, .selected = 2, .hasValue = true, .hasLink = true, .nonSiteSelected = true};
    rs = qx::ResultsMenuState(r);
    EXPECT_FALSE(rs.copy || rs.open || rs.remove);
}

// Operation 1 is the script operation: only there does a missing script block OK, and only there
// do the cache fields count. That is why the row with operation 4 passes with a ticked cache, no
// cache text and "x" as days. Names and sections made of spaces count as empty.
TEST(ComplexWindowLogic, ParamDialogRules)
{
    struct {
        const char *name, *section;
        int operation;
        bool cache;
        const char *cacheText, *days;
        bool script;
        bool ok, scriptEnabled, cacheFields;
    } cases[] = {
        {"n", "s", 1, false, "", "2", true, true, true, false},
        {" ", "s", 1, false, "", "2", true, false, true, false},   // rule 1: name
        {"n", "  ", 1, false, "", "2", true, false, true, false},  // rule 1: section
        {"n", "s", 0, false, "", "2", false, false, false, false}, // rule 3: no operation
        {"n", "s", 4, true, "", "x", false, true, false, false},   // rule 2: a catalogue operation
        {"n", "s", 1, false, "", "2", false, false, true, false},  // rule 5: no script
        {"n", "s", 1, true, "id", "2", true, true, true, true},
        {"n", "s", 1, true, "id", "0", true, false, true, true},   // rule 4: days
        {"n", "s", 1, true, "id", "-1", true, false, true, true},
        {"n", "s", 1, true, "id", "ab", true, false, true, true},
        {"n", "s", 1, true, "id", "", true, false, true, true},
        {"n", "s", 1, true, "", "2", true, false, true, true},     // an empty cache text names no option
    };
    for (const auto &c : cases) {
        const qx::ComplexParamDialogState s = qx::ParamDialogState(
            {c.name, c.section, c.operation, c.cache, c.cacheText, c.days, c.script});
        EXPECT_EQ(s.ok, c.ok) << c.name << "|" << c.section << "|" << c.operation << "|" << c.days << "|" << c.cacheText;
        EXPECT_EQ(s.scriptEnabled, c.scriptEnabled) << c.operation;
        EXPECT_EQ(s.cacheFieldsEnabled, c.cacheFields) << c.operation;
        EXPECT_EQ(s.scriptSet, c.script);
    }
    // The identifier is upper-case MD5 in hex. An empty text gets one too, so the identifier
    // cannot reveal a missing text; the dialog has to refuse it beforehand.
    EXPECT_EQ(qx::ComplexCacheIdentifier(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(ComplexWindowLogic, ResultColoursAndPictureSizes)
{
    QImage gif(40, 25, QImage::Format_RGB32);
    gif.fill(Qt::blue);
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(gif.save(&buffer, "PNG"));

    qx::ComplexResults results;
    auto site = std::make_unique<qx::ComplexResultNode>();
    site->name = "http://a.test";
    site->status = "running";
    // The state and the status text disagree on purpose: the colour must follow the state, so the
    // row shows "running" in red.
    site->state = qx::ComplexResultNode::Stopped;
    qx::ComplexResultNode *s = results.AddSite(std::move(site));
    auto section = std::make_unique<qx::ComplexResultNode>();
    section->level = 1;
    qx::ComplexResultNode *sec = s->Add(std::move(section));
    // Red marks a numeric "0" and the text n\a (the doubled backslash is C++ escaping). The same
    // "0" flagged as text keeps the normal colour, and a multi-line value is replaced by a hint in
    // its own colour.
    struct {
        const char *value;
        bool text, multiLine;
        QColor colour;
        const char *shown;
    } cases[] = {
        {"0", false, false, QColor(0xFF, 0x3C, 0x3C), "0"},
        {"n\\a", true, false, QColor(0xFF, 0x3C, 0x3C), "n\\a"},
        {"0", true, false, QColor(0x18, 0x1B, 0x5F), "0"},
        {"1,234", false, false, QColor(0x18, 0x1B, 0x5F), "1,234"},
        {"a\nb", true, true, QColor(0x80, 0x80, 0x40), "(Выделите для просмотра)"},
    };
    for (const auto &c : cases) {
        auto v = std::make_unique<qx::ComplexResultNode>();
        v->level = 3;
        v->value = c.value;
        v->text = c.text;
        v->multiLine = c.multiLine;
        sec->Add(std::move(v));
    }
    auto withPicture = std::make_unique<qx::ComplexResultNode>();
    withPicture->level = 3;
    withPicture->picture = picture;
    sec->Add(std::move(withPicture));

    // Declared after the results it points to, so it is destroyed before them.
    qx::ComplexResultsModel model(&results);
    const QModelIndex siteRow = model.index(0, 0);
    EXPECT_EQ(siteRow.data(qx::ComplexResultsModel::StatusRole).toString(), "running");
    EXPECT_EQ(siteRow.data(qx::ComplexResultsModel::StatusColorRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE9, 0xE9, 0xE9));
    const QModelIndex secRow = model.index(0, 0, siteRow);
    EXPECT_FALSE(model.index(0, 2, secRow).data(Qt::BackgroundRole).isValid());
    // Values were added in table order, so row i of the section matches cases[i]; column 2 holds
    // the value.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QModelIndex v = model.index(i, 2, secRow);
        EXPECT_EQ(v.data(Qt::ForegroundRole).value<QColor>(), cases[i].colour) << i;
        EXPECT_EQ(v.data().toString(), QString::fromUtf8(cases[i].shown)) << i;
    }
    // The picture was added after the table's values, so its row number equals the table size, and
    // it sits in column 1.
    const QModelIndex pic = model.index(int(std::size(cases)), 1, secRow);
    // The cell is a little larger than the 40 by 25 picture: 40 + 2 by 25 + 4. The picture itself
    // is handed out unscaled.
    EXPECT_EQ(pic.data(Qt::SizeHintRole).toSize(), QSize(42, 29));
    EXPECT_EQ(pic.data(Qt::DecorationRole).value<QImage>().size(), QSize(40, 25));
    EXPECT_FALSE(model.index(0, 1, secRow).data(Qt::SizeHintRole).isValid());
}
