#pragma once
// The run-output window: the lines of the scripts' Writeln, one window for the whole program run.
// Created on the first line (its text cleared then), shown and raised on each; "&OK" hides it and
// keeps the lines for the next Writeln, "Очистить" clears them.
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TScriptRedactorResultForm : public QDialog {
    Q_OBJECT
public:
    explicit TScriptRedactorResultForm(QWidget *parent = nullptr);

    void AddLine(const QString &line);
    void Clear();
    QStringList Lines() const;

    QPlainTextEdit *Memo1 = nullptr;
    QLabel *ClearLink = nullptr;
    QPushButton *OkButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace qx {

// The one output window, nullptr before the first line.
TScriptRedactorResultForm *ScriptResultWindow();
// GUI thread: the window (made on first use) gets the line and comes to the front.
void ShowScriptResultLine(const QString &line);
// The Readln box: caption "Script", empty prompt and default; closes as Cancel once `stopped` holds.
// GUI thread. Answers false when cancelled.
bool AskScriptLine(QString &text, const std::function<bool()> &stopped);
// Start-up hook: the scripts' Writeln lines go to the output window and Readln asks with the input
// box, from any thread (a worker's call is run in the GUI thread while the worker waits).
void RegisterScriptResultWindow();
// The output window in the catalog of windows a test can open.
void RegisterScriptOutputInCatalog();

} // namespace qx
