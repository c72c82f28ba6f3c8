// The command states of the sitemap window from its state record.
#include "sitemap/lib/SiteMapWindowModel.h"

#include <gtest/gtest.h>

namespace {

using qx::TSiteMapCommandStates;
using qx::TSiteMapStateInput;

// One row of the table: the record handed to qx::SiteMapCommandStates and the ten command states
// wanted for it. The name also becomes the suffix of the test's name.
struct Case {
    const char *name;
    TSiteMapStateInput in;
    TSiteMapCommandStates want;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing row instead
// of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

TSiteMapStateInput loaded(int selected, int rows = 20)
{
    TSiteMapStateInput in;
    in.loadState = 2;
    in.selectedRows = selected;
    in.rowCount = rows;
    return in;
}

// The focused site is the one selected row of 20, so focusedRuns and anySelectedRuns must agree
// and both come from runs.
TSiteMapStateInput focused(bool runs, bool ftp = false, bool errors = false)
{
    TSiteMapStateInput in = loaded(1);
    in.focusedSite = true;
    in.focusedRuns = runs;
    in.focusedFtp = ftp;
    in.focusedErrors = errors;
    in.anySelectedRuns = runs;
    return in;
}

// Takes the record by value, so the caller's stays as it was. It serves the mixed case: several
// selected, one of them running.
TSiteMapStateInput with(TSiteMapStateInput in, bool anyRuns)
{
    in.anySelectedRuns = anyRuns;
    return in;
}

//                                  add    change proxy  remove copy   all    scan   stop   upload errors
TSiteMapCommandStates S(bool a, bool c, bool p, bool r, bool cp, bool al, bool sc, bool st, bool up, bool e)
{
    // The arguments are positional and all bool, so two swapped ones still compile: keep the order
    // of the heading above and of the struct's members.
    return {a, c, p, r, cp, al, sc, st, up, e};
}

// The first row has a focused site with FTP and errors but load state 1, and still expects
// everything off. The rows with 15 and 16 selected pin the limit at which stop is enabled although
// nothing runs.
const Case kCases[] = {
    {"not loaded", TSiteMapStateInput{1, 1, 5, true, false, true, true, true}, S(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
    {"loaded, nothing", loaded(0, 0), S(1, 0, 1, 0, 0, 0, 0, 0, 0, 0)},
    {"loaded, rows, none selected", loaded(0), S(1, 0, 1, 0, 0, 1, 0, 0, 0, 0)},
    {"one idle site", focused(false), S(1, 1, 1, 1, 1, 1, 1, 0, 0, 0)},
    {"one idle site with FTP and errors", focused(false, true, true), S(1, 1, 1, 1, 1, 1, 1, 0, 1, 1)},
    {"one running site", focused(true, true, true), S(1, 0, 1, 1, 1, 1, 0, 1, 0, 0)},
    {"several idle", loaded(3), S(1, 0, 1, 1, 0, 1, 1, 0, 1, 0)},
    {"several, one running", with(loaded(3), true), S(1, 0, 1, 1, 0, 1, 1, 1, 1, 0)},
    {"sixteen idle: stop all the same", loaded(16), S(1, 0, 1, 1, 0, 1, 1, 1, 1, 0)},
    {"fifteen idle: no stop", loaded(15), S(1, 0, 1, 1, 0, 1, 1, 0, 1, 0)},
};

class SitemapStates : public ::testing::TestWithParam<Case> {};

TEST_P(SitemapStates, FollowTheRecord)
{
    const Case &c = GetParam();
    const TSiteMapCommandStates got = qx::SiteMapCommandStates(c.in);
    // EXPECT rather than ASSERT lets one run name all the commands that differ.
    EXPECT_EQ(got.add, c.want.add);
    EXPECT_EQ(got.change, c.want.change);
    EXPECT_EQ(got.proxy, c.want.proxy);
    EXPECT_EQ(got.remove, c.want.remove);
    EXPECT_EQ(got.copyUrl, c.want.copyUrl);
    EXPECT_EQ(got.selectAll, c.want.selectAll);
    EXPECT_EQ(got.scan, c.want.scan);
    EXPECT_EQ(got.stop, c.want.stop);
    EXPECT_EQ(got.upload, c.want.upload);
    EXPECT_EQ(got.criticalErrors, c.want.criticalErrors);
}

INSTANTIATE_TEST_SUITE_P(Table, SitemapStates, ::testing::ValuesIn(kCases),
                         [](const auto &info) {
                             // A test name may hold just letters, digits and underscores: "loaded,
                             // nothing" becomes "loaded__nothing". Row names must stay distinct
                             // after this replacement.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace
