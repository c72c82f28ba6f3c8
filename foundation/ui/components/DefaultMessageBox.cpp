#include "DefaultMessageBox.h"

#include "foundation/locale/ProgramString.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace qx::str {
QX_PROGRAM_STRING_TABLE(box_captions, u"Информация", u"Внимание", u"Ошибка", u"Сообщение", u"Вопрос");
} // namespace qx::str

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

// The box as shown: never larger than its screen. Qt sizes a box to its whole text, so a text of
// thousands of lines made a box taller than any screen, its buttons out of reach. A text too long for
// the screen is cut where the room ends, and the whole of it is under the details button.
class ScreenBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void SetWholeText(const QString &text)
    {
        m_whole = text;
        // Laying out a text of megabytes takes seconds: what can never show is not laid out.
        setText(text.size() > mostShown() ? cut(mostShown()) : text);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Qt sizes the box to its text here (the box counts as visible already, so a new text resizes it).
        QMessageBox::showEvent(event);
        if (m_fitted || fits())
            return;
        m_fitted = true;
        qsizetype low = 0;
        qsizetype high = std::min(m_whole.size(), mostShown());
        // The longest start of the text that fits.
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            setText(cut(mid));
            if (fits())
                low = mid;
            else
                high = mid - 1;
        }
        setText(cut(low));
        setDetailedText(m_whole);
        // Again, for the details button and the box's place over its owner at its new size.
        QMessageBox::showEvent(event);
    }

private:
    QRect room() const
    {
        const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
        return where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
    }

    // No screen shows more characters than lines of its height times the narrowest characters of its
    // width.
    qsizetype mostShown() const
    {
        const QRect r = room();
        const QFontMetrics metrics(font());
        const qsizetype lines = std::max(1, r.height() / std::max(1, metrics.lineSpacing()));
        return lines * std::max(1, r.width() / std::max(1, metrics.horizontalAdvance(QLatin1Char('.'))));
    }

    bool fits() const
    {
        // Room is left for the frame the window manager adds.
        constexpr int kFrame = 40;
        const QRect r = room();
        return height() + kFrame <= r.height() && width() <= r.width();
    }

    QString cut(qsizetype size) const
    {
        return m_whole.left(size).trimmed() + QStringLiteral("\n...");
    }

    QString m_whole;
    bool m_fitted = false;
};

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

QString TDefaultMessageBox::CaptionOf(TSound sound)
{
    return qx::str::box_captions[int(sound)];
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
    ScreenBox box(FOwner ? FOwner : QApplication::activeWindow());
    Fill(box);
    box.SetWholeText(FText);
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
