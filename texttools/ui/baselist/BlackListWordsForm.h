#pragma once
// The lines editor "Черный список слов": a plain editor with line numbers, the caret position and the
// modified mark in a status label, "&Сохранить" through the caller's callback and "&Сохранить в файл"
// in the popup. Without a callback it is a viewer (no "&Сохранить"): the list of processed words.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QsciScintilla;

namespace qx {
class EditorPopup;
}

class TBlackListWordsForm : public QDialog {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const QStringList &lines)>;
    // `hasList`: a list was given (its save, when `save` is set too, shows "&Сохранить").
    TBlackListWordsForm(bool hasList, SaveCallback save, QWidget *parent = nullptr);

    // Fills the editor and marks it unmodified.
    void SetLines(const QStringList &lines);
    QStringList Lines() const;
    void UpdateActWin();
    void Button2Click();   // "&Сохранить"
    void SaveToFile();     // "&Сохранить в файл"

    QsciScintilla *Editor = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Закрыть"
    QPushButton *Button2 = nullptr; // "&Сохранить"
    qx::EditorPopup *PopupMenu1 = nullptr;

    void done(int result) override;

private:
    bool m_hasList;
    SaveCallback m_save;
    bool m_placed = false;
};

namespace qx {
// Puts the base list window and the lines editor into the synonymizer window's plug-ins, registers the
// dictionary gate and the windows for the walk over every window.
void RegisterSynBaseListWindows();
} // namespace qx
