#pragma once
// The stop-word editor: a modal window over projects/content_analiz/stopwords.txt. Typed characters are
// limited to what a stop word holds (blank, apostrophe, digits, Latin and Russian letters); pasting is
// free. "&Сохранить" writes the file after a question; the window stays open.
#include <QDialog>

class QPushButton;
class QsciScintilla;

namespace qx {
class EditorPopup;
// Whether the stop-word editor accepts `c` as a typed character.
bool StopWordCharAllowed(QChar c);
} // namespace qx

class TStopWordsForm : public QDialog {
    Q_OBJECT
public:
    explicit TStopWordsForm(QWidget *parent = nullptr);
    ~TStopWordsForm() override;

    QString FileName() const { return m_file; }
    // "&Сохранить": asks, then writes the editor's lines.
    void Button1Click();
    // Appends the lines of a text file to the editor (the popup's "&Добавить из файла").
    void AddFromFile();

    QsciScintilla *Editor = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    qx::EditorPopup *PopupMenu1 = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_file;
    bool m_placed = false;
};
