#pragma once
// The link-database editor window of the benchmarks: its wait window starts its worker at once (the
// designed 700 ms pause is a constant of every wait window, not of the editor).
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "sitemap/ui/SiteMapNewEditDBForm.h"

namespace {

TSiteMapNewEditDBForm::THooks EditBenchHooks()
{
    TSiteMapNewEditDBForm::THooks hooks;
    hooks.execDialog = [](QDialog *d) {
        if (auto *wait = qobject_cast<TGraphWaitWindowCreateForm *>(d))
            wait->Timer1.setInterval(0);
        return d->exec();
    };
    return hooks;
}

} // namespace
