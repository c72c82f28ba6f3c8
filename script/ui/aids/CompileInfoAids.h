#pragma once
// The window side of the compile information: the hover hint (800 ms after the mouse rests), the member
// list after ".", the list of every name, filtering while typing, keys while the list is open, and
// inserting the chosen entry. One object per editor window; it works on the editor `Editor()` gives.
#include "script/codeinfo/CompileInfo.h"

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class QsciScintilla;

namespace qx {

class TScriptCompliterDialogForm;

class CompileInfoAids : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QsciScintilla *()> editor;       // the active editor, or null
        std::function<void()> compileForHints;         // a hint compile that refreshes the information
        std::function<QString()> unitName;              // upper-case unit of the active tab, "" for the main script
        std::function<QString()> mainCaption;           // the first tab's caption
        std::function<QString(const QString &unit, uint32_t position)> place;   // where a declaration stands ("" unit: the main script)
    };

    // `iniFile`: the list's comp_l.ini.
    CompileInfoAids(TCompileInfoClass &info, Hooks hooks, const QString &iniFile, QObject *parent = nullptr);
    ~CompileInfoAids() override;

    TCompileInfoClass &Info() { return m_info; }
    TScriptCompliterDialogForm *List() const { return m_list; }
    QTimer &HintTimer() { return m_hintTimer; }

    // Mouse move over the editor (viewport coordinates): remember the point, restart the hint timer.
    void ShowRedactorHint(QPoint viewportPoint);
    void DisabledTimerHint();
    void OnTimeData();
    // The hint text shown last (empty when none or cancelled).
    const QString &ShownHint() const { return m_shownHint; }

    // A character about to be typed: "." opens the member list, an identifier character filters an open
    // list, anything else closes it.
    void ActionShComplited(QsciScintilla *editor, QChar typed);
    // A key pressed while the list is open; true when the key is consumed.
    bool ActionGetComplited(QsciScintilla *editor, int key);
    void ProcessFindLinkedParams(QsciScintilla *editor, const QString &unitName);
    void ShowAllParametersList(QsciScintilla *editor, const QString *unitName);
    void ShortedComplitedList(QsciScintilla *editor, const QString &textUpToCaret);
    void StronglyCloseComplitedWindow();
    // Replaces the identifier at the caret with the entry's name (one undo step), with "(  )" or "[  ]"
    // after it when the entry takes parameters and none follow.
    static void ProcessReplacedInRedactorByList(QsciScintilla *editor, const TComplListItem &item);

private:
    void ensureValid();
    void cancelHint();

    TCompileInfoClass &m_info;
    Hooks m_hooks;
    TScriptCompliterDialogForm *m_list;
    QTimer m_hintTimer;
    QPoint m_mouse;
    QString m_shownHint;
};

} // namespace qx
