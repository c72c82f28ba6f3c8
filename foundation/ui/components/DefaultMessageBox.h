#pragma once
// The program's one message box: every question and notice of every window comes through here, set up
// with its text, caption, buttons, icon and default button, then Execute (or qx::ShowMessageBox in one
// call). Execute answers with the Windows message-box result codes the callers compare with (1 OK,
// 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No). A console driver answers the boxes in a user's
// place through SetAnswerer; tests answer the real box as a user does (web/tests/AnswerMessageBoxes.h).
// scripts/messageboxes.py refuses a message box made anywhere else.
#include "CustomEComponent.h"

#include <functional>

class QMessageBox;
class QWidget;

class TDefaultMessageBox : public TCustomEComponent {
    Q_OBJECT
public:
    enum TSound { mInformation, mWarning, mError, mNone, mQuestion };
    enum TButtonsM { mOK, mOKCancel, mYesNo, mAbortRetryIgnore, mYesNoCancel, mRetryCancel };
    enum TModality { mApplication, mSystemModal, mTaskModal };
    enum TDefButton { mFirst, mSecond, mThird, mFourth };
    // What Execute answers: the Windows result code of the button pressed. Compare with these, never
    // with a number: Yes is 6, not 1.
    enum TResult { mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
    Q_ENUM(TSound)
    Q_ENUM(TButtonsM)
    Q_ENUM(TModality)
    Q_ENUM(TDefButton)

    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TSound Soung READ Soung WRITE setsound)
    Q_PROPERTY(TButtonsM Buttons READ Buttons WRITE setbutton)
    Q_PROPERTY(TModality Modality READ Modality WRITE setmodal)
    Q_PROPERTY(TDefButton DefaultButton READ DefaultButton WRITE setdefbut)
    Q_PROPERTY(bool ShowHelpButton READ ShowHelpButton WRITE sethelp)

    // The box opens over `owner`'s window (the active window when null).
    explicit TDefaultMessageBox(QWidget *owner = nullptr);

    QString Caption() const { return FCaption; }
    QString Text() const { return FText; }
    TSound Soung() const { return FSound; }
    TButtonsM Buttons() const { return FButtons; }
    TModality Modality() const { return FModality; }
    TDefButton DefaultButton() const { return FDefButton; }
    bool ShowHelpButton() const { return FHelp; }

    void SetText(const QString &text) { FText = text; }
    void SetCaption(const QString &caption) { FCaption = caption; }
    void setbutton(TButtonsM buttons) { FButtons = buttons; }
    void setsound(TSound sound) { FSound = sound; }
    void setmodal(TModality modality) { FModality = modality; }
    void setdefbut(TDefButton button) { FDefButton = button; }
    void sethelp(bool help) { FHelp = help; }

    // The Windows message-box flags the properties stand for (icon + modality + buttons + help, with
    // the default-button flag): mYesNo, mSecond, mQuestion give 292.
    int Flags() const;
    // The title shown: the trimmed caption, or the application's title when that is empty.
    QString ShownCaption() const;
    // The title of a box of `sound` in the program's language ("Вопрос", "Ошибка"...): for a box whose
    // kind is all its title says.
    static QString CaptionOf(TSound sound);
    // Shows the box modally and returns the code of the button pressed. Help does not close the box.
    int Execute();

    // Who answers in a user's place (a console driver's --answer): called with each box once it shows,
    // it returns the code of the button to press (one the box lacks: its escape button). The box is
    // shown all the same and closed from its own event loop, as a user closes it. Empty: the user.
    using Answerer = std::function<int(const TDefaultMessageBox &box)>;
    static void SetAnswerer(Answerer answerer);
    // For an answerer: the code of the box's first button (OK, Yes, Abort, Retry) when `yes`, else of
    // its last (Cancel, No, Ignore; OK alone is both).
    int AnswerCode(bool yes) const;

signals:
    void HelpRequested();

private:
    void Fill(QMessageBox &box) const;

    QWidget *FOwner;
    QString FCaption;
    QString FText;
    TSound FSound = mInformation;
    TButtonsM FButtons = mOK;
    TModality FModality = mApplication;
    TDefButton FDefButton = mFirst;
    bool FHelp = false;
};

namespace qx {

// One box in one call, over `owner`'s window: the code of the button pressed (TDefaultMessageBox::mrOk...).
// An empty caption shows the application's title.
int ShowMessageBox(QWidget *owner, const QString &text,
                   TDefaultMessageBox::TSound sound = TDefaultMessageBox::mInformation,
                   TDefaultMessageBox::TButtonsM buttons = TDefaultMessageBox::mOK, const QString &caption = QString());

} // namespace qx
