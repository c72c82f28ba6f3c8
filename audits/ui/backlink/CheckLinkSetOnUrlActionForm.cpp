/*
 * Runs a modal window over a back-link check by giving the shared threads window the run's own
 * Runner, which both the window and its row model read.
 */
#include "CheckLinkSetOnUrlActionForm.h"

#include "audits/backlink/BackLinkRun.h"
#include "audits/backlink/BackLinkStrings.h"
#include "audits/backlink/BackLinkThreadsModel.h"
#include "foundation/ui/locale/FormLanguage.h"

#include <QAbstractItemModel>
#include <QTreeView>

TCheckLinkSetOnUrlActionForm::TCheckLinkSetOnUrlActionForm(TCheckLinkSetOnUrlAction &run, QWidget *parent)
    : TThreadsListActionForm(&run.Runner(), new TBackLinkThreadsModel(&run.Runner()), qx::str::blRunCaption,
                             QStringLiteral("CheckBackLinkOnUrlActionWin"), parent)
{
    setObjectName(QStringLiteral("TCheckLinkSetOnUrlActionForm"));
    // The model is created without a parent, so the window adopts it here and deletes it with
    // itself.
    uList->model()->setParent(this);
    LoadFormLanguage(this);
}
