/*
 * Decides from plain values which controls of the column dialog are enabled, whether OK may be
 * pressed, and whether saving a changed column costs it its history; nothing is stored between
 * calls.
 */
#include "ColumnDialogRules.h"

namespace qx {

namespace {

bool isInteger(const QString &text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

ColumnDialogState ColumnDialogStates(const ColumnDialogInput &in)
{
    ColumnDialogState s;
    s.ok = !in.title.trimmed().isEmpty();
    switch (in.type) {
    case 0:
    case 1:
        s.operationList = true;
        s.onceADay = true;
        s.inGraph = in.type == 0;
        s.script = in.operation == kScriptOperation;
        s.deviation = in.type == 0 || in.operation == kDeviationTextOperation;
        s.valueCaption = true;
        s.headerFont = true;
        // Each later check can only take OK away. Operation 0 is refused, and the script operation
        // also needs its script to be set.
        s.ok = s.ok && in.operation != 0 && (!s.script || in.scriptSet);
        break;
    default:
        break;
    }
    if (s.ok && s.valueCaption && in.valueCaption.trimmed().isEmpty())
        s.ok = false;
    if (s.ok && s.deviation
        && (in.deviationCaption.trimmed().isEmpty() || !isInteger(in.margin) || in.separator.isEmpty()))
        s.ok = false;
    return s;
}

ColumnChange ColumnChangeOf(int storedType, int storedAction, int storedStringAction, int newType, int newOperation)
{
    ColumnChange c;
    if (storedType == newType) {
        if (storedType == 2)
            return c;
        const int stored = storedType == 0 ? storedAction : storedStringAction;
        if (stored == newOperation)
            return c;
        c.ask = true;
        // The stored type picks the history to drop, not the new one: a number column turned into
        // text gives 1.
        c.dropHistory = storedType == 0 ? 1 : 2;
        return c;
    }
    if (storedType == 2)
        return c;
    c.ask = true;
    c.dropHistory = storedType == 0 ? 1 : 2;
    return c;
}

} // namespace qx
