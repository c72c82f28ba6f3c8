/*
 * Edits the stop-word list in a modal dialog: the constructor fixes the path in m_file and loads
 * that file into a Scintilla editor, and Button1Click writes the whole text back after a question.
 * Key presses pass through eventFilter before the editor sees them, while AddFromFile puts a
 * file's text in unfiltered. Added or typed text stays in the editor until Button1Click saves it;
 * closing the dialog does not write it. Closing goes through done(), which stores the window's
 * placement.
 */
#include "StopWordsForm.h"

#include "ContentAnalizForm.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "texttools/content/StopWordsClass.h"
#include "web/ui/editor/EditorPopup.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {
namespace str {
QX_PROGRAM_STRING(sw_confirm, u"Вы действительно хотите применить изменения?");
QX_PROGRAM_STRING(sw_confirmcaption, u"Вопрос..");
QX_PROGRAM_STRING(sw_addfromfile, u"&Добавить из файла");
QX_PROGRAM_STRING(sw_opentitle, u"Открыть файл");
QX_PROGRAM_STRING(sw_openfilter, u"Текстовые файлы (*.txt);;Все файлы (*)");
QX_PROGRAM_STRING(sw_savefailed, u"Не удалось сохранить файл %s");
} // namespace str

// The range 0x0410 to 0x044F runs from А to я in Unicode, capitals first. A comma, hyphen or full
// stop falls outside all the ranges and is refused.
bool StopWordCharAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\'' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
           (u >= u'A' && u <= u'Z') || (u >= 0x0410 && u <= 0x044F);
}

} // namespace qx

namespace {
const QString kPlacement = QStringLiteral("EditorStopWordsWND");
}

TStopWordsForm::TStopWordsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TStopWordsForm"));
    setWindowTitle(QString::fromUtf8("Редактор стоп-слов"));
    resize(520, 440);
    auto *layout = new QVBoxLayout(this);
    Editor = new QsciScintilla(this);
    qx::PassEscapeToWindow(Editor);
    Editor->setObjectName(QStringLiteral("SynEdit1"));
    qx::SetupTextEditor(Editor);
    Editor->setUtf8(true);
    Editor->installEventFilter(this);
    layout->addWidget(Editor, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QString::fromUtf8("&Сохранить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // With this off and Button2 as the default, Enter on either button cancels instead of saving.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QString::fromUtf8("&Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    PopupMenu1 = new qx::EditorPopup(Editor, false, this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Item 7 is the pop-up's load command. Here it gets a new caption because LoadRequested leads
    // to AddFromFile, which appends to the text instead of replacing it.
    PopupMenu1->Item(7)->setText(qx::str::sw_addfromfile);
    connect(PopupMenu1, &qx::EditorPopup::LoadRequested, this, [this] { AddFromFile(); });

    LoadFormLanguage(this);
    m_file = TStopWordsClass::Folder() + QStringLiteral("stopwords.txt");
    QString text;
    // A missing or unreadable file leaves the editor empty and shows no message.
    if (QFile::exists(m_file) && qx::ReadTextFile(m_file, text))
        Editor->setText(text);
    qx::LoadFormPositionAction(this, kPlacement, 0);
}

TStopWordsForm::~TStopWordsForm() = default;

void TStopWordsForm::done(int result)
{
    // m_placed lets the placement be saved once, even if done() is entered again.
    if (!m_placed) {
        m_placed = true;
        (void)qx::SaveFormPositionAction(this, kPlacement);
    }
    QDialog::done(result);
}

bool TStopWordsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Editing keys (no text, or control characters) work as usual; typed characters are filtered.
        if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text.at(0).isPrint()) {
            // One key event can carry several characters, and one refused character drops the
            // whole event. Returning true keeps it from the editor.
            for (QChar c : text)
                if (!qx::StopWordCharAllowed(c))
                    return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStopWordsForm::Button1Click()
{
    if (!qx::TextWindowConfirm(this, qx::str::sw_confirmcaption, qx::str::sw_confirm))
        return;
    qx::BusyCursor busy;
    Button1->setEnabled(false);
    QString error;
    (void)QDir().mkpath(QFileInfo(m_file).absolutePath());
    // The button is off during the write. The window stays open either way, so after a failure the
    // text is still there to save again.
    const bool saved = qx::SaveTextAtomic(m_file, qx::EditorText(Editor), &error);
    Button1->setEnabled(true);
    if (!saved)
        qx::TextWindowMessage(this, qx::str::sw_savefailed.Text().replace(QStringLiteral("%s"), error));
}

void TStopWordsForm::AddFromFile()
{
    const QString path = qx::TextWindowOpenFile(this, qx::str::sw_opentitle, qx::str::sw_openfilter);
    if (path.isEmpty())
        return;
    QString text;
    if (!qx::ReadTextFile(path, text))
        return;
    QString current = Editor->text();
    // Without this line break the last old word and the first new one would join: "and" plus "but"
    // must give two lines, not "andbut".
    if (!current.isEmpty() && !current.endsWith(u'\n'))
        current += u'\n';
    Editor->setText(current + text);
}
