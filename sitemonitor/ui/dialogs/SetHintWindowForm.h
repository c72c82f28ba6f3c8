#pragma once
// The note editor of the monitor: a short HTML note for one or more sites, with buttons that wrap the
// selection in tags, a preview balloon and a file to load the text from. The caller reads Text() after
// OK and applies it.
#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QsciScintilla;

namespace qx {
class BalloonHint;
struct NoteText;
} // namespace qx

class TSetHintWindowForm : public QDialog {
    Q_OBJECT
public:
    TSetHintWindowForm(QWidget *parent, const QString &note, int sitesCount);
    ~TSetHintWindowForm() override;

    // Questions the editor asks (tests replace them): a link's address, a colour, a file to open.
    using AddressAsker = std::function<bool(QWidget *owner, QString &address)>;
    using ColorAsker = std::function<bool(QWidget *owner, QColor &color)>;
    using FileAsker = std::function<QString(QWidget *owner)>;
    static void SetAskers(AddressAsker address, ColorAsker color, FileAsker file);

    QString Text() const;
    void SetText(const QString &text);
    // The selection as offsets into Text(), and back.
    void GetSelection(int &start, int &length) const;
    void SetSelection(int start, int length);

    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void URLButtonClick();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void FontSizeChange();
    void FontCombChange();
    void test1Click();
    void PopupMenu1Popup();
    // The shared handler of the menu's numbered items (undo ... load from a file).
    void N1Click(int tag);
    // Replaces the text by the file's (UTF-8, or Windows-1251 where not valid UTF-8); a file that cannot
    // be read leaves the text and says so.
    void LoadFromFile(const QString &fileName);

    QsciScintilla *uList = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QComboBox *FontSize = nullptr;
    QFontComboBox *FontComb = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *HTMLabel1 = nullptr;
    qx::BalloonHint *AHint = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const qx::NoteText &note);
    void toggle(const QString &open, const QString &close);
    void insertPair(const QString &open, const QString &close);
    QAction *menuItem(const char *name, const QString &caption, int tag, const char *shortcut);
};
