#include "DefaultMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonSet {
    int flag;
    QList<QMessageBox::StandardButton> buttons; // in the order Windows places them
};

const ButtonSet &ButtonsOf(TDefaultMessageBox::TButtonsM b)
{
    static const ButtonSet sets[] = {
        {0, {QMessageBox::Ok}},
        {1, {QMessageBox::Ok, QMessageBox::Cancel}},
        {4, {QMessageBox::Yes, QMessageBox::No}},
        {2, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}},
        {3, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}},
        {5, {QMessageBox::Retry, QMessageBox::Cancel}},
    };
    return sets[int(b)];
}

int ResultCode(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok:
        return TDefaultMessageBox::mrOk;
    case QMessageBox::Cancel:
        return TDefaultMessageBox::mrCancel;
    case QMessageBox::Abort:
        return TDefaultMessageBox::mrAbort;
    case QMessageBox::Retry:
        return TDefaultMessageBox::mrRetry;
    case QMessageBox::Ignore:
        return TDefaultMessageBox::mrIgnore;
    case QMessageBox::Yes:
        return TDefaultMessageBox::mrYes;
    case QMessageBox::No:
        return TDefaultMessageBox::mrNo;
    default:
        return TDefaultMessageBox::mrCancel; // closed without a button: as Cancel
    }
}

} // namespace

TDefaultMessageBox::TDefaultMessageBox(QWidget *owner)
    : TCustomEComponent(owner)
    , FOwner(owner)
{
}

int TDefaultMessageBox::Flags() const
{
    static const int icons[] = {64, 48, 16, 0, 32};
    static const int modal[] = {0, 4096, 8192};
    static const int defaults[] = {0, 256, 512, 768};
    return (icons[FSound] + modal[FModality] + ButtonsOf(FButtons).flag + (FHelp ? 16384 : 0)) |
           defaults[FDefButton];
}

QString TDefaultMessageBox::ShownCaption() const
{
    const QString caption = FCaption.trimmed();
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

void TDefaultMessageBox::Fill(QMessageBox &box) const
{
    box.setObjectName(QStringLiteral("TDefaultMessageBox"));
    box.setWindowTitle(ShownCaption());
    box.setText(FText);
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::NoIcon, QMessageBox::Question};
    box.setIcon(icons[FSound]);
    // There is no system-wide modality here: every box is modal to the application.
    box.setWindowModality(Qt::ApplicationModal);
    const QList<QMessageBox::StandardButton> buttons = ButtonsOf(FButtons).buttons;
    for (QMessageBox::StandardButton b : buttons)
        box.addButton(b);
    if (FHelp)
        box.addButton(QMessageBox::Help);
    // The default is counted over the buttons as shown, help included; past the last: the first.
    QList<QMessageBox::StandardButton> all = buttons;
    if (FHelp)
        all << QMessageBox::Help;
    const int index = int(FDefButton) < all.size() ? int(FDefButton) : 0;
    box.setDefaultButton(all[index]);
}

int TDefaultMessageBox::Execute()
{
    QMessageBox box(FOwner ? FOwner : QApplication::activeWindow());
    Fill(box);
    for (;;) {
        box.exec();
        const auto pressed = box.standardButton(box.clickedButton());
        if (pressed == QMessageBox::Help) {
            emit HelpRequested();
            continue;
        }
        return ResultCode(pressed);
    }
}
