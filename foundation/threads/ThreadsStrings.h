#pragma once
// Program-wide strings of the workers and the thread runner (keys in [Const_List]). The forced-stop,
// idle, stopping and traffic texts are shared ones (CommonStrings.h).
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"

#include <vector>

namespace qx::str {

// A run where not even the first row got a worker.
extern TProgramString threadsnoworkerstarted;
// The end of a run with failed items: "%d" the count; then one line an item.
extern TProgramString threadsfaileditemscount;
// One failed item: "%s" what the worker was working on, "%s" the error text.
extern TProgramString threadsfaileditemline;

// The question of a quit while runs go, one per kind of run (the runs of several kinds: severalruns),
// and of closing the progress window of a run.
extern TProgramString threadsquitscan;
extern TProgramString threadsquitcrawl;
extern TProgramString threadsquitproxycheck;
extern TProgramString threadsquitpositioncheck;
extern TProgramString threadsquitmasscheck;
extern TProgramString threadsquitbacklinkcheck;
extern TProgramString threadsquitseveralruns;
extern TProgramString threadsstopscan;
extern TProgramString threadsstopcrawl;
extern TProgramString threadsstopproxycheck;
extern TProgramString threadsstoppositioncheck;
extern TProgramString threadsstopmasscheck;
extern TProgramString threadsstopbacklinkcheck;
extern TProgramString threadsstoprun; // a run of no named kind

} // namespace qx::str

namespace qx {
enum class RunKind;
}

namespace qx::threads {

// "A scan is running. Stop it and quit?" for the kinds of the runs going (empty when none goes).
QString QuitQuestion(const std::vector<RunKind> &kinds);
// "A scan is running. Stop it?": a run's progress window closed by the user.
QString StopRunQuestion(RunKind kind);

// Fills "%s" and "%d" in order with `args`; "%%" is a percent sign.
QString FillPlaceholders(const QString &text, const QStringList &args);

} // namespace qx::threads
