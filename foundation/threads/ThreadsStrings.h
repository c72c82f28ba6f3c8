#pragma once
// Program-wide strings of the workers and the thread runner (keys in [Const_List]). The forced-stop,
// idle, stopping and traffic texts are shared ones (CommonStrings.h).
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"

namespace qx::str {

// A run where not even the first row got a worker.
extern TProgramString threadsnoworkerstarted;
// The end of a run with failed items: "%d" the count; then one line an item.
extern TProgramString threadsfaileditemscount;
// One failed item: "%s" what the worker was working on, "%s" the error text.
extern TProgramString threadsfaileditemline;

} // namespace qx::str

namespace qx::threads {

// Fills "%s" and "%d" in order with `args`; "%%" is a percent sign.
QString FillPlaceholders(const QString &text, const QStringList &args);

} // namespace qx::threads
