#pragma once
// The HTML source window "Просмотр HTML кода": a page's source or another fetched text, coloured as HTML
// with its scripts, with line numbers, a caret status line, and loading and saving of the text. Blocks
// from "<script" to "</script>" and from "<style" to "</style>" (any case) get their own backgrounds.
// The caller sets the caption and the text (and may place the caret and a selection), shows it modally
// and frees it.
#include <QDialog>

class QLabel;
class QPushButton;
class QsciScintilla;
class TDefaultMessageBox;

namespace qx {
class EditorPopup;
}

class THtmlTextViewForm : public QDialog {
    Q_OBJECT
public:
    explicit THtmlTextViewForm(QWidget *parent = nullptr);
    ~THtmlTextViewForm() override;

    void SetText(const QString &text);
    QStringList Lines() const;
    // Writes the editor's lines (CR LF) to the file; an existing file only after OK to the question.
    // False when nothing was written (refused, or the save failed: then the user is told why).
    bool SaveToFile(const QString &path);
    bool LoadFromFile(const QString &path);
    void UpdateStatus();
    // The character ranges (UTF-8 byte offsets of the editor) of the script and style blocks.
    static QVector<QPair<int, int>> BlockRanges(const QByteArray &utf8, const char *open, const char *close);
    qx::EditorPopup *Popup() const { return m_popup; }

    QsciScintilla *uList;
    QLabel *Label1;       // status line
    QPushButton *Button1; // "&Закрыть"
    TDefaultMessageBox *mess1;

    static constexpr int kScriptIndicator = 8;
    static constexpr int kStyleIndicator = 9;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markBlocks();
    void chooseLoad();
    void chooseSave();

    qx::EditorPopup *m_popup;
};

namespace qx {
// The HTML text view in the catalog of windows a test can open.
void RegisterHtmlViewInCatalog();
} // namespace qx
