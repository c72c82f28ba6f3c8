/*
 * Lets the user pick a folder in Qt's own dialog and keeps the choice, so that the next call opens
 * there.
 */
#include "EBrouserFolderDlg.h"

#include <QDir>
#include <QFileDialog>

TEBrouserFolderDlg::TEBrouserFolderDlg(QWidget *owner)
    : QObject(owner)
    , FOwner(owner)
{
}

// Each style set adds its number: eRETURNONLYFSDIRS with eEDITBOX gives 1 + 16 = 17. Execute does
// not read the result.
int TEBrouserFolderDlg::StyleFlags() const
{
    int flags = 0;
    if (FStyle & eRETURNONLYFSDIRS)
        flags += 1;
    if (FStyle & eMENUEDIT)
        flags += 32832;
    if (FStyle & eEDITBOX)
        flags += 16;
    if (FStyle & eSTATUSTEXT)
        flags += 4;
    if (FStyle & eFCIDM_TOOLBAR)
        flags += 40960;
    return flags;
}

bool TEBrouserFolderDlg::Execute()
{
    QFileDialog dialog(FOwner, FCaption);
    dialog.setObjectName(QStringLiteral("TEBrouserFolderDlg"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::LookIn, FCaption);
    // A remembered folder that no longer exists gives way to the root; with no root either, Qt
    // picks the start.
    const QString start = !FDirectory.isEmpty() && QDir(FDirectory).exists() ? FDirectory : FRoot;
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    // Reached only on an accepted choice: a cancel keeps the former folder.
    FDirectory = QDir::toNativeSeparators(chosen.first());
    return true;
}
