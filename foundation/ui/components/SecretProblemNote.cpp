/*
 * Shows, in red beside a field, why a stored secret could not be read, and resizes a fixed-size
 * dialog around that note. The note starts hidden; after ShowSecretProblem changes it,
 * FitFixedDialogToNote must run for the dialog to take its new size.
 */
#include "SecretProblemNote.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <algorithm>

namespace qx {

QLabel *MakeSecretProblemNote(const QString &objectName, QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(objectName);
    note->setWordWrap(true);
    // Plain text keeps markup characters in the reason literal.
    note->setTextFormat(Qt::PlainText);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    note->hide();
    return note;
}

void ShowSecretProblem(QLabel *note, QLineEdit *field, const QString &why)
{
    const bool shown = !why.isEmpty();
    if (note) {
        note->setText(shown ? Format(str::stored_secret_unreadable, {FormatArg::fromStr(why)}) : QString());
        note->setVisible(shown);
    }
    if (field)
        field->setPlaceholderText(shown ? str::stored_secret_placeholder.Text() : QString());
}

void FitFixedDialogToNote(QWidget *dialog, QLabel *note)
{
    QLayout *root = dialog ? dialog->layout() : nullptr;
    if (!root || !note)
        return;
    // A note shown before the dialog ever was leaves its layouts' cached sizes behind.
    for (QWidget *w = note->parentWidget(); w; w = w == dialog ? nullptr : w->parentWidget())
        if (QLayout *l = w->layout())
            l->invalidate();
    root->activate();
    // The earlier fixed size is lifted before the dialog is measured and fixed anew.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    int width = root->totalSizeHint().width();
    // isHidden is used because isVisible stays false until the dialog itself is shown. With
    // 7-pixel average characters the width becomes at least 448, giving the wrapped note room.
    if (!note->isHidden())
        width = std::max(width, note->fontMetrics().averageCharWidth() * 64);
    const int height = root->hasHeightForWidth() ? root->totalHeightForWidth(width) : root->totalSizeHint().height();
    dialog->setFixedSize(width, height);
}

} // namespace qx
