/*
 * Shows a text in a Scintilla editor with HTML colouring and keeps a status line about the caret.
 * Each text change marks the script and style blocks anew and refreshes the status, while caret
 * moves refresh only the status. The popup's load and save requests go through a file dialog to
 * LoadFromFile and SaveToFile. Status and saving both read the text through Lines, so mixed line
 * ends are counted and written alike. The window's placement is restored at the end of the
 * constructor and stored in done.
 */
#include "HtmlTextViewForm.h"
#include "foundation/ui/locale/WindowCatalog.h"

#include "CharIndexToRowCol.h"
#include "HtmlViewStrings.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "web/ui/editor/EditorPopup.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPlacement = QStringLiteral("HtmlViewWinPosition");

// Each pass replaces the first "%d" still left, so the line number goes into the first and the
// column into the second. A placeholder absent from the text simply drops its value.
QString formatStatus(int line, int column, const QString &percent)
{
    QString text = qx::str::editorpostextstatus;
    for (const QString &v : {QString::number(line), QString::number(column)}) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at >= 0)
            text.replace(at, 2, v);
    }
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, percent);
    return text;
}
} // namespace

THtmlTextViewForm::THtmlTextViewForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("THtmlTextViewForm"));
    setWindowTitle(QStringLiteral("Просмотр HTML кода"));
    uList = new QsciScintilla;
    uList->setObjectName(QStringLiteral("uList"));
    qx::SetupTextEditor(uList);
    auto *lexer = new QsciLexerHTML(uList);
    // Once a lexer is set, its styles decide font and paper, so both are given to the lexer too.
    // The font comes from SetupTextEditor, which must have run before.
    lexer->setDefaultPaper(Qt::white);
    lexer->setPaper(Qt::white);
    lexer->setFont(uList->font());
    uList->setLexer(lexer);
    uList->setPaper(Qt::white);
    uList->setCaretLineVisible(true);
    uList->setCaretLineBackgroundColor(QColor(255, 255, 215));
    uList->setMarginsBackgroundColor(QColor(239, 239, 239));
    uList->setMarginsForegroundColor(QColor(80, 80, 80));
    // Replaces the six-digit width that SetupTextEditor gave the same margin.
    uList->setMarginWidth(0, QStringLiteral("0000000")); // the numbers and a small right offset
    uList->setFoldMarginColors(QColor(223, 223, 223), QColor(223, 223, 223));
    // Script and style blocks use separate indicators, so markBlocks can clear and fill one kind
    // without touching the other.
    uList->indicatorDefine(QsciScintilla::FullBoxIndicator, kScriptIndicator);
    uList->setIndicatorForegroundColor(QColor(216, 216, 175, 255), kScriptIndicator);
    uList->indicatorDefine(QsciScintilla::FullBoxIndicator, kStyleIndicator);
    uList->setIndicatorForegroundColor(QColor(185, 202, 215, 255), kStyleIndicator);
    // Drawn under the text, opaque, as a background.
    for (int ind : {kScriptIndicator, kStyleIndicator}) {
        uList->SendScintilla(QsciScintilla::SCI_INDICSETUNDER, ind, 1L);
        uList->SendScintilla(QsciScintilla::SCI_INDICSETALPHA, ind, 255L);
    }
    m_popup = new qx::EditorPopup(uList, true, this);
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("&Закрыть"));
    Button1->setObjectName(QStringLiteral("Button1"));
    mess1 = new TDefaultMessageBox(this);
    mess1->setObjectName(QStringLiteral("mess1"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(Button1);
    auto *root = new QVBoxLayout(this);
    root->addWidget(uList, 1);
    root->addLayout(bottom);
    resize(800, 560);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(uList, &QsciScintilla::textChanged, this, [this] {
        markBlocks();
        UpdateStatus();
    });
    connect(uList, &QsciScintilla::cursorPositionChanged, this, &THtmlTextViewForm::UpdateStatus);
    connect(m_popup, &QMenu::aboutToShow, this, &THtmlTextViewForm::UpdateStatus);
    connect(m_popup, &qx::EditorPopup::CommandDone, this, &THtmlTextViewForm::UpdateStatus);
    connect(m_popup, &qx::EditorPopup::LoadRequested, this, &THtmlTextViewForm::chooseLoad);
    connect(m_popup, &qx::EditorPopup::SaveRequested, this, &THtmlTextViewForm::chooseSave);
    // Lets eventFilter see the editor's keys and mouse releases before the editor does.
    uList->installEventFilter(this);

    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, kPlacement, 0);
    UpdateStatus();
}

THtmlTextViewForm::~THtmlTextViewForm() = default;

void THtmlTextViewForm::SetText(const QString &text)
{
    uList->setText(text);
}

// Never returns an empty list: an empty text gives one empty line, and a text that ends in a break
// gives an empty last line.
QStringList THtmlTextViewForm::Lines() const
{
    QString text = uList->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// Returns pairs of start and length, not start and end. In "a<script>x</script>b" the block starts
// at 1 and its closing tag ends at 19, which gives (1, 18). Both tags must be passed in lower
// case, because they are looked for in a lower-case copy.
QVector<QPair<int, int>> THtmlTextViewForm::BlockRanges(const QByteArray &utf8, const char *open, const char *close)
{
    QVector<QPair<int, int>> out;
    const QByteArray lower = utf8.toLower(); // ASCII only: byte offsets stay those of the text
    const QByteArray closeTag(close);
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = lower.indexOf(open, from);
        if (start < 0)
            break;
        qsizetype end = lower.indexOf(closeTag, start + 1);
        // A block without a closing tag runs to the end of the text; the next search then starts
        // there, finds nothing and ends the loop.
        end = end < 0 ? lower.size() : end + closeTag.size();
        out.append({int(start), int(end - start)});
        // Going on behind the closing tag keeps ranges of one kind from overlapping; an opening
        // tag inside a block starts no new one.
        from = end;
    }
    return out;
}

void THtmlTextViewForm::markBlocks()
{
    // The editor holds UTF-8 and its indicator calls take byte positions, so the search runs over
    // bytes; offsets in the QString would drift after the first non-ASCII character.
    const QByteArray utf8 = uList->text().toUtf8();
    const long length = long(utf8.size());
    const struct {
        int indicator;
        const char *open, *close;
    } kinds[] = {{kScriptIndicator, "<script", "</script>"}, {kStyleIndicator, "<style", "</style>"}};
    for (const auto &k : kinds) {
        // The clear and fill calls below act on the current indicator, so it has to be chosen
        // first.
        uList->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, k.indicator);
        // Clearing the whole text first removes the background of blocks that were edited away.
        uList->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0L, length);
        for (const auto &r : BlockRanges(utf8, k.open, k.close))
            uList->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, long(r.first), long(r.second));
    }
}

void THtmlTextViewForm::UpdateStatus()
{
    int line = 0, index = 0;
    uList->getCursorPosition(&line, &index);
    const QStringList lines = Lines();
    if (line < 0 || line >= lines.size())
        return; // leaves the previous line
    const qint64 at = qx::CaretCharIndex(lines, line, index);
    Label1->setText(formatStatus(line + 1, index + 1, qx::CaretPercentText(at, qx::TextLengthCrLf(lines))));
}

bool THtmlTextViewForm::SaveToFile(const QString &path)
{
    // The question is asked here and not in the file dialog, so it also covers callers that pass a
    // path directly.
    if (QFileInfo::exists(path)) {
        mess1->SetText(QString(qx::str::file_is_exists_rewrite).replace(QStringLiteral("%s"), path));
        mess1->setbutton(TDefaultMessageBox::mOKCancel);
        mess1->setsound(TDefaultMessageBox::mQuestion);
        if (mess1->Execute() != TDefaultMessageBox::mrOk)
            return false;
    }
    const QStringList lines = Lines();
    QString text;
    // Every line gets CR LF, the last one included, whatever breaks the editor held: "a" is
    // written as three characters.
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    QString error;
    if (!qx::SaveTextAtomic(path, text, &error)) {
        mess1->SetText(error);
        // The same message box serves the question and the error, so buttons and sound are set
        // anew before each use.
        mess1->setbutton(TDefaultMessageBox::mOK);
        mess1->setsound(TDefaultMessageBox::mError);
        mess1->Execute();
        return false;
    }
    return true;
}

bool THtmlTextViewForm::LoadFromFile(const QString &path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    const bool ok = qx::ReadTextFile(path, text);
    // A failed read leaves the editor's text as it was. There is no early return, so the wait
    // cursor is restored either way.
    if (ok)
        uList->setText(text);
    QApplication::restoreOverrideCursor();
    return ok;
}

void THtmlTextViewForm::chooseLoad()
{
    const QString path = QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title, QString(),
                                                      qx::str::text_files_filter.Text());
    // An empty path means that the user cancelled the dialog.
    if (!path.isEmpty())
        LoadFromFile(path);
}

void THtmlTextViewForm::chooseSave()
{
    QFileDialog dlg(this, qx::str::save_to_file_dialog_title, QString(), qx::str::any_files_filter.Text());
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontConfirmOverwrite); // the window asks itself
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        SaveToFile(dlg.selectedFiles().first());
}

void THtmlTextViewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (uList->isEnabled())
        uList->setFocus();
    UpdateStatus();
}

// Accepting, rejecting and closing the dialog all pass through here, so the placement is stored in
// one place. It happens before the base class hides the window.
void THtmlTextViewForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, kPlacement); // placement only: nothing to report
    QDialog::done(result);
}

bool THtmlTextViewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == uList && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease))
        UpdateStatus();
    // The editor takes every key; Escape closes the viewer as it closes any dialog.
    if (watched == uList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // While a completion list is open, Escape is left to the editor to close that list. Escape
        // with a modifier also stays with the editor.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !uList->isListActive()) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace qx {

// Registers a factory, not a window: a form is created only when the catalog calls it, with the
// parent given then.
void RegisterHtmlViewInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("THtmlTextViewForm"),
                           [](QWidget *parent) -> QWidget * { return new THtmlTextViewForm(parent); }, QString()});
}

} // namespace qx
