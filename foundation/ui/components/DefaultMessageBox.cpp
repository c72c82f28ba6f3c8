#include "DefaultMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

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

QMessageBox::StandardButton ButtonOf(int code)
{
    for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::Retry,
                                          QMessageBox::Ignore, QMessageBox::Yes, QMessageBox::No})
        if (ResultCode(b) == code)
            return b;
    return QMessageBox::NoButton;
}

TDefaultMessageBox::Answerer &answerer()
{
    static TDefaultMessageBox::Answerer current;
    return current;
}

// Presses the button of `code` on the shown box, its escape button when it has none.
void Press(QMessageBox &box, int code)
{
    QAbstractButton *button = box.button(ButtonOf(code));
    if (!button)
        button = box.escapeButton();
    if (button)
        button->click();
    else
        box.reject();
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
        if (const Answerer answer = answerer())
            // Once the box's own loop runs: the box is up as a user would see it.
            QTimer::singleShot(0, &box, [this, &box, answer] { Press(box, answer(*this)); });
        box.exec();
        const auto pressed = box.standardButton(box.clickedButton());
        if (pressed == QMessageBox::Help) {
            emit HelpRequested();
            continue;
        }
        return ResultCode(pressed);
    }
}

int TDefaultMessageBox::AnswerCode(bool yes) const
{
    const QList<QMessageBox::StandardButton> &buttons = ButtonsOf(FButtons).buttons;
    return ResultCode(yes ? buttons.first() : buttons.last());
}

void TDefaultMessageBox::SetAnswerer(Answerer replacement)
{
    answerer() = std::move(replacement);
}

int qx::ShowMessageBox(QWidget *owner, const QString &text, TDefaultMessageBox::TSound sound,
                       TDefaultMessageBox::TButtonsM buttons, const QString &caption)
{
    TDefaultMessageBox box(owner);
    box.SetCaption(caption);
    box.SetText(text);
    box.setsound(sound);
    box.setbutton(buttons);
    return box.Execute();
}
