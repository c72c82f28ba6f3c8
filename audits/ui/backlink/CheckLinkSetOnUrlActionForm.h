#pragma once
// The modal run window of a back-link check: one row a worker ("Поток", "Страница", "Действие"), the
// traffic line and "&Прервать". It refuses to close or minimise until the run is over, then closes
// itself.
#include "foundation/ui/runner/ThreadsListActionForm.h"

class TCheckLinkSetOnUrlAction;

class TCheckLinkSetOnUrlActionForm : public TThreadsListActionForm {
    Q_OBJECT
public:
    // The run stays the caller's and must outlive the window.
    explicit TCheckLinkSetOnUrlActionForm(TCheckLinkSetOnUrlAction &run, QWidget *parent = nullptr);
};
