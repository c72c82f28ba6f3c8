/*
 * Forwards the row's start and stop to its worker, doing nothing while the row has none, and
 * formats the worker's progress for display.
 */
#include "MultiThreadItem.h"

#include "foundation/core/DelphiNumbers.h"

#include <cmath>
#include <cstdio>

TMultiThreadItem::TMultiThreadItem(TThreadsListAction *form)
    : Form(form)
{
}

void TMultiThreadItem::Start()
{
    if (Thread)
        Thread->ProcessAction();
}

void TMultiThreadItem::Stop()
{
    if (Thread)
        Thread->Stop(true);
}

QString TMultiThreadItem::GetStringPersent() const
{
    return qx::PercentText(Percent.load()) + QStringLiteral(" %");
}
