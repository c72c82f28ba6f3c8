/*
 * Shows a list of words as editable text, one per line, and hands it back through a callback or
 * writes it to a file. The same window serves as editor or as plain viewer, depending on the list
 * flag and the callback given to the constructor. Editor signals all lead to one refresh that
 * derives the position label and the save button from the editor's state. The registration
 * function at the end plugs this window and its siblings into the synonymizer window and the
 * window catalog.
 */
#include "BlackListWordsForm.h"

#include "BaseListHooks.h"
#include "FilesDownloaderForm.h"
#include "SynonimizerDataBasesListForm.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "texttools/synonymizer/DictDownload.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "web/ui/editor/EditorPopup.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::str {
// Both %d must stay in any translation, line number first, because UpdateActWin fills them from
// left to right.
QX_PROGRAM_STRING(blacklistposition, u"Строка: %d, Позиция: %d");
QX_PROGRAM_STRING(blacklistsavetitle, u"Сохранить в файл");
QX_PROGRAM_STRING(blacklistsavefilter, u"Все файлы (*.*)");
QX_PROGRAM_STRING(blacklistoverwrite, u"Файл %s существует! Файл будет перезаписан. Продолжить?");
QX_PROGRAM_STRING(blacklistsavefailed, u"Не удалось сохранить файл %s");
} // namespace qx::str

namespace {
// Loading and saving the placement must use the same key, or the window would not find its stored
// position.
const QString kPlacement = QStringLiteral("BlackListWordsWND");
}

TBlackListWordsForm::TBlackListWordsForm(bool hasList, SaveCallback save, QWidget *parent)
    : QDialog(parent), m_hasList(hasList), m_save(std::move(save))
{
    setObjectName(QStringLiteral("TBlackListWordsForm"));
    setWindowTitle(QString::fromUtf8("Черный список слов"));
    resize(480, 420);
    auto *layout = new QVBoxLayout(this);
    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("SynEdit1"));
    qx::SetupTextEditor(Editor);
    Editor->setUtf8(true);
    layout->addWidget(Editor, 1);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    row->addWidget(Label1, 1);
    Button2 = new QPushButton(QString::fromUtf8("&Сохранить"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QString::fromUtf8("&Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    row->addWidget(Button2);
    row->addWidget(Button1);
    layout->addLayout(row);
    // Without a list or a callback there is nothing to save back to, so the button is hidden. The
    // popup's save to a file stays available in that case.
    Button2->setVisible(m_hasList && m_save);

    PopupMenu1 = new qx::EditorPopup(Editor, true, this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->Item(7)->setVisible(false); // no loading here
    connect(PopupMenu1, &qx::EditorPopup::SaveRequested, this, [this] { SaveToFile(); });
    connect(PopupMenu1, &qx::EditorPopup::CommandDone, this, [this] { UpdateActWin(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Editor, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateActWin(); });
    connect(Editor, &QsciScintilla::modificationChanged, this, [this] { UpdateActWin(); });
    connect(Editor, &QsciScintilla::textChanged, this, [this] { UpdateActWin(); });
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, kPlacement, 0);
    UpdateActWin();
}

void TBlackListWordsForm::SetLines(const QStringList &lines)
{
    Editor->setText(lines.join(u'\n'));
    // Filling the editor counts as a change, so the flag is cleared afterwards. Otherwise an
    // untouched list would show as modified and offer to be saved.
    Editor->setModified(false);
    UpdateActWin();
}

// Empty parts are kept: the text "a", "b" and a final line break gives three entries, the last one
// empty, and an empty text gives one empty entry rather than an empty list.
QStringList TBlackListWordsForm::Lines() const
{
    return qx::EditorText(Editor).split(u'\n');
}

// Runs on cursor, text and modification signals and after commands, so it must stay cheap and must
// not change the text.
void TBlackListWordsForm::UpdateActWin()
{
    int line = 0, index = 0;
    Editor->getCursorPosition(&line, &index);
    QString text = QString(qx::str::blacklistposition);
    text.replace(text.indexOf(QStringLiteral("%d")), 2, QString::number(line + 1));
    text.replace(text.indexOf(QStringLiteral("%d")), 2, QString::number(index + 1));
    // A viewer never counts as modified, whatever the editor reports.
    const bool modified = m_hasList && Editor->isModified();
    if (modified)
        text += QStringLiteral(" [Modified]");
    Label1->setText(text);
    // isVisible() is false until the window is shown, so the button stays disabled until a refresh
    // that comes after that, such as the one an edit sets off.
    Button2->setEnabled(Button2->isVisible() && modified);
}

// Refreshes first so that the enabled state tested next is current. Clearing the flag after the
// callback makes the delivered lines the new baseline, and the button goes grey until the next
// edit.
void TBlackListWordsForm::Button2Click()
{
    UpdateActWin();
    if (!m_save || !Button2->isEnabled())
        return;
    m_save(Lines());
    Editor->setModified(false);
    UpdateActWin();
}

// Exports a copy only: neither the callback nor the modified flag is touched, so a changed list
// still has to be saved with the button.
void TBlackListWordsForm::SaveToFile()
{
    const QString path = qx::BaseListSaveFileName(this, qx::str::blacklistsavetitle, qx::str::blacklistsavefilter);
    if (path.isEmpty())
        return;
    // The file dialog is opened without its own overwrite check, so this question is what guards
    // an existing file. A new path skips it.
    if (QFileInfo::exists(path) &&
        !qx::BaseListConfirm(this, QString(qx::str::blacklistoverwrite).replace(QStringLiteral("%s"), path)))
        return;
    QString error;
    if (!qx::SaveTextAtomic(path, Lines().join(u'\n'), &error))
        qx::BaseListMessage(this, QString(qx::str::blacklistsavefailed).replace(QStringLiteral("%s"), error));
    UpdateActWin();
}

// Both accept and reject end here, which makes it the one place to store the placement. The flag
// keeps a repeated call from storing it again.
void TBlackListWordsForm::done(int result)
{
    if (!m_placed) {
        m_placed = true;
        (void)qx::SaveFormPositionAction(this, kPlacement);
    }
    QDialog::done(result);
}

namespace qx {

void RegisterSynBaseListWindows()
{
    SynWindowPlugins &plugins = SynonimizerPlugins();
    plugins.dataBasesList = [](TSynonimizerTextForm *window) {
        // The form lives on the stack and exec() blocks until it closes, so the engine and window
        // it points to must outlive that call.
        TSynonimizerDataBasesListForm form(&window->Model().Engine(), window, window);
        form.exec();
    };
    plugins.linesEditor = [](QWidget *parent, const QStringList &lines,
                             const std::function<void(const QStringList &)> &save) {
        TBlackListWordsForm form(true, save, parent);
        form.SetLines(lines);
        form.exec();
    };
    plugins.linesViewer = [](QWidget *parent, const QString &caption, const QStringList &lines) {
        // The empty callback together with the false flag turns the window into a viewer, and the
        // caption replaces the title set by the constructor.
        TBlackListWordsForm form(false, {}, parent);
        form.setWindowTitle(caption);
        form.SetLines(lines);
        form.exec();
    };
    RegisterDictDownloadGate();
    // Catalog factories create windows with no engine or owner window behind them, so the
    // constructors have to accept null there.
    RegisterCatalogWindow({QStringLiteral("TSynonimizerDataBasesListForm"),
                           [](QWidget *parent) -> QWidget * {
                               return new TSynonimizerDataBasesListForm(nullptr, nullptr, parent);
                           },
                           QStringLiteral("Button1")});
    RegisterCatalogWindow({QStringLiteral("TSynonimDataBaseSetNameForm"),
                           [](QWidget *parent) -> QWidget * { return new TSynonimDataBaseSetNameForm(parent); },
                           QStringLiteral("Button1")});
    // The callback does nothing but is not empty, so the save button counts as visible and appears
    // in the catalog's window too.
    RegisterCatalogWindow({QStringLiteral("TBlackListWordsForm"),
                           [](QWidget *parent) -> QWidget * { return new TBlackListWordsForm(true, [](const QStringList &) {}, parent); },
                           QString()});
    RegisterCatalogWindow({QStringLiteral("TFilesDownloaderForm"),
                           [](QWidget *parent) -> QWidget * { return new TFilesDownloaderForm(nullptr, parent); },
                           QStringLiteral("Button2")});
}

} // namespace qx
