#include "MultiThreadItem.h"

#include "MultiThreadObject.h"
#include "foundation/core/DelphiNumbers.h"

#include <cmath>
#include <cstdio>

TMultiThreadItem::TMultiThreadItem(TThreadsListAction *form)
    : Form(form)
{
}

TMultiThreadItem::~TMultiThreadItem()
{
    if (Thread) {
        Thread->Stop(true);
        Thread->WaitFor();
        delete Thread;
        Thread = nullptr;
    }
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
