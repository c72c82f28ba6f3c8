/*
 * Runs the keyword generator window: source text is typed, read from a file or downloaded by a
 * TContSourceLoader, and a TKeyWordsGenerator turns it into the result text. Each worker calls
 * back through its Starts, progress and Finished steps, which read the widgets for it and switch
 * the buttons. Starting either worker disables the start buttons of both, so a load and a
 * generation do not overlap, and the Finished step enables them again. Options live in the widgets
 * and the script in m_script; the destructor ends the workers, then saves both along with the
 * address history.
 */
#include "KeyWordsGeneratorFromTextForm.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/helpers/UrlHistoryFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/helpers/FieldMark.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "settings/SettingsStore.h"
#include "texttools/content/ContentAnalizModel.h"
#include "texttools/content/ContentStrings.h"
#include "texttools/keygen/KeyGenStrings.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "web/ui/editor/EditorPopup.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace qx {

namespace {
// The static inside the function is built on first use, so an editor can be set at any time. While
// it is empty, Button3Click falls back to the built-in script window.
KeyGenScriptEditor &scriptEditor()
{
    static KeyGenScriptEditor editor;
    return editor;
}

// Returns true when the key may go on to the tag box. A typed "h1,b" passes whole, while in "h1,
// b" the blank is refused.
bool tagListKey(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Backspace)
        return true;
    const QString text = key->text();
    // Arrows, Delete, Tab and shortcuts such as Ctrl+V have no printable text or carry a modifier,
    // and must pass or the box could not be edited normally.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = u == u',' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= 0x0410 && u <= 0x044F);
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

// Replaces the editor that Button3Click calls; passing an empty one brings the built-in window
// back.
void SetKeyGenScriptEditor(KeyGenScriptEditor editor)
{
    scriptEditor() = std::move(editor);
}

void RegisterKeyWordsGeneratorWindow()
{
    RegisterServiceFactory(kServiceKeyWordsGen, [] { return new TKeyWordsGeneratorFromTextForm; });
}

} // namespace qx

namespace {
// Falls back to the raw pattern when formatting fails, so a bad placeholder in a text costs the
// inserted value and does not throw out of a worker's step.
QString fmt(const QString &pattern, const QString &arg)
{
    try {
        return qx::Format(pattern, {qx::FormatArg::fromStr(arg)});
    } catch (const qx::FormatError &) {
        return pattern;
    }
}
} // namespace

// The order matters: the widgets must exist before texts, history and options go into them, and
// UpdateOptPage reads m_script, so the script is loaded before it.
TKeyWordsGeneratorFromTextForm::TKeyWordsGeneratorFromTextForm(QWidget *parent) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TKeyWordsGeneratorFromTextForm"));
    setWindowTitle(QString::fromUtf8("Генератор ключевых слов"));
    setWindowState(Qt::WindowMaximized);
    buildWidgets();
    LoadFormLanguage(this);
    // The label is built with a sample caption; clearing it after the language is loaded leaves
    // the status line blank until a run starts.
    StatusLabel->clear();
    ResultEditor->clear();
    m_history = qx::LoadUrlHistory(qx::KeyGenHistoryFile());
    refreshHistory();
    // Set after refreshHistory, which puts back whatever the edit line held before and would
    // otherwise leave the box empty.
    ComboBox1->setEditText(QStringLiteral("http://"));
    const qx::KeyGenOptions options =
        qx::LoadKeyGenOptions(qx::DataPath(QStringLiteral("dataparam.ini")), qx::KeyGenTemplateFile());
    applyOptions(options);
    m_script = qx::LoadKeyGenScript();
    UpdateOptPage();
}

TKeyWordsGeneratorFromTextForm::~TKeyWordsGeneratorFromTextForm()
{
    // Both workers end first (serving their GUI-thread steps, which no longer touch the window).
    m_closing = true;
    m_loader.reset();
    m_generator.reset();
    // Comes last but still inside this destructor: Options() reads the child widgets, which Qt
    // deletes later, in the base class.
    saveAll();
}

// The script is written only if it was changed here, and the flag is cleared only when the write
// succeeds. Options and history are written on each call, and a failure there is ignored.
void TKeyWordsGeneratorFromTextForm::saveAll()
{
    if (m_scriptChanged && qx::SaveKeyGenScript(m_script))
        m_scriptChanged = false;
    (void)qx::SaveKeyGenOptions(Options(), qx::DataPath(QStringLiteral("dataparam.ini")), qx::KeyGenTemplateFile());
    (void)qx::SaveUrlHistory(qx::KeyGenHistoryFile(), m_history);
}

void TKeyWordsGeneratorFromTextForm::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    // The page control keeps a right margin of 10.
    layout->setContentsMargins(4, 4, 10, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // ---- the source tab
    auto *sourcePage = new QWidget;
    sourcePage->setObjectName(QStringLiteral("TabSheet1"));
    auto *sourceLayout = new QVBoxLayout(sourcePage);
    Splitter1 = new QSplitter(Qt::Vertical, sourcePage);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    sourceLayout->addWidget(Splitter1);

    auto *group1 = new QGroupBox(QString::fromUtf8("Текст исходный"), Splitter1);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g1 = new QVBoxLayout(group1);
    auto *urlRow = new QHBoxLayout;
    auto *takeFrom = new QLabel(QString::fromUtf8("Взять с URL"), group1);
    takeFrom->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(group1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Without this, Enter would add the typed text to the drop-down list by itself; the list is
    // filled from m_history alone.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton1 = new QPushButton(QString::fromUtf8("Загрузить"), group1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QString::fromUtf8("Стоп"), group1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setEnabled(false);
    LoadLabel = new QLabel(QString::fromUtf8("Загрузка страницы..."), group1);
    LoadLabel->setObjectName(QStringLiteral("Label2"));
    LoadLabel->hide();
    ProgressBar1 = new QProgressBar(group1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumWidth(160);
    ProgressBar1->hide();
    urlRow->addWidget(takeFrom);
    urlRow->addWidget(ComboBox1, 1);
    urlRow->addWidget(SpeedButton1);
    urlRow->addWidget(SpeedButton2);
    urlRow->addWidget(LoadLabel);
    urlRow->addWidget(ProgressBar1);
    g1->addLayout(urlRow);
    SourceEditor = new QsciScintilla(group1);
    SourceEditor->setObjectName(QStringLiteral("SynEdit1"));
    SourceEditor->setUtf8(true);
    qx::SetupTextEditor(SourceEditor);
    g1->addWidget(SourceEditor, 1);

    auto *group2 = new QGroupBox(QString::fromUtf8("Результат"), Splitter1);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    auto *g2 = new QVBoxLayout(group2);
    ResultEditor = new QsciScintilla(group2);
    ResultEditor->setObjectName(QStringLiteral("SynEdit2"));
    ResultEditor->setUtf8(true);
    qx::SetupTextEditor(ResultEditor);
    g2->addWidget(ResultEditor, 1);
    Splitter1->addWidget(group1);
    Splitter1->addWidget(group2);
    Splitter1->setChildrenCollapsible(false);
    // A panel is never left lower than 10 pixels: such a panel goes back to 20.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        QList<int> sizes = Splitter1->sizes();
        bool changed = false;
        // For example, heights of 4 and 396 become 20 and 396. The sum no longer matches the
        // splitter, and QSplitter shares out the difference when the sizes are set.
        for (int &s : sizes)
            if (s < 10) {
                s = 20;
                changed = true;
            }
        if (changed)
            Splitter1->setSizes(sizes);
    });
    PageControl1->addTab(sourcePage, QString::fromUtf8("Текст исходный"));

    // Both editors share one kind of pop-up menu; only the source editor loads files.
    SourcePopup = new qx::EditorPopup(SourceEditor, false, this);
    SourcePopup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(SourcePopup, &qx::EditorPopup::LoadRequested, this, [this] { LoadSourceFile(); });
    ResultPopup = new qx::EditorPopup(ResultEditor, false, this);
    ResultPopup->setObjectName(QStringLiteral("PopupMenu2"));
    // Item 7 is the load command, hidden here because nothing is connected to this pop-up's
    // LoadRequested.
    ResultPopup->Item(7)->setVisible(false);

    // ---- the options tab
    m_optionsPage = buildOptionsPage();
    PageControl1->addTab(m_optionsPage, QString::fromUtf8("Параметры генерации"));

    // ---- the bottom panel
    auto *bottom = new QHBoxLayout;
    StatusLabel = new QLabel(QString::fromUtf8("Статус выполнения..."), this);
    StatusLabel->setObjectName(QStringLiteral("Label11"));
    Button1 = new QPushButton(QString::fromUtf8("&Выполнить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QString::fromUtf8("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    bottom->addWidget(StatusLabel, 1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    layout->addLayout(bottom);

    // The two stop buttons, SpeedButton2 and Button2, are not connected here: LoaderStarts and
    // GeneratorStarts bind them to the worker of the current run.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBox1Exit(); });
    // The address box is forced to lower case.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toLower()) {
            // setText moves the cursor to the end, so its position is put back; otherwise typing a
            // capital in the middle of an address would make the cursor jump. setText does not
            // emit textEdited, so this handler does not call itself.
            const int at = ComboBox1->lineEdit()->cursorPosition();
            ComboBox1->lineEdit()->setText(text.toLower());
            ComboBox1->lineEdit()->setCursorPosition(at);
        }
    });
}

QWidget *TKeyWordsGeneratorFromTextForm::buildOptionsPage()
{
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    m_optionsContent = new QWidget;
    m_optionsContent->setObjectName(QStringLiteral("TabSheet2Content"));
    auto *v = new QVBoxLayout(m_optionsContent);
    // Takes the member pointer by reference, so the call both creates the box and stores it in the
    // class. Boxes appear on the page in the order of these calls.
    auto check = [this, v](QCheckBox *&box, const char *name, const char *caption) {
        box = new QCheckBox(QString::fromUtf8(caption), m_optionsContent);
        box->setObjectName(QLatin1String(name));
        v->addWidget(box);
    };
    // Builds a row with a label and an input line. A max of 0 means no length limit of its own.
    // The width follows from it: 2 or 3 characters give at most 60 pixels, 15 or no limit give
    // 240.
    auto edit = [this, v](QLineEdit *&line, const char *name, const char *labelName, const char *caption, int max) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QString::fromUtf8(caption), m_optionsContent);
        // Button1Click finds these labels by object name to quote a field's caption in its
        // message, so the names must stay in step with the ones it looks up.
        label->setObjectName(QLatin1String(labelName));
        line = new QLineEdit(m_optionsContent);
        line->setObjectName(QLatin1String(name));
        if (max > 0)
            line->setMaxLength(max);
        line->setMaximumWidth(max > 0 && max < 10 ? 60 : 240);
        // The filter goes on each line built here, but eventFilter tests the keys of Edit4 alone.
        line->installEventFilter(this);
        row->addWidget(label);
        row->addWidget(line);
        row->addStretch(1);
        v->addLayout(row);
    };
    check(CheckBox1, "CheckBox1", "Игнорировать стоп-слова в тексте при генерации ключевых слов");
    check(CheckBox3, "CheckBox3", "Удалять из текста символы переноса строк");
    check(CheckBox4, "CheckBox4", "Проверять существование тэга <body...</body>, если есть - взять текст из тэга");
    check(CheckBox2, "CheckBox2", "Удалять из текста html тэги");
    edit(Edit1, "Edit1", "Label3", "Максимальное количество генерируемых слов", 3);
    edit(Edit2, "Edit2", "Label4", "Разделитель фраз (пробелы учитываются)", 15);
    edit(Edit3, "Edit3", "Label5", "Минимальное количество символов в слове", 2);
    check(CheckBox5, "CheckBox5", "Использовать процентное сравнение слов с шаблоном");
    auto *templateLabel = new QLabel(QString::fromUtf8("Список слов шаблона (разделитель \",\" - запятая)"), m_optionsContent);
    templateLabel->setObjectName(QStringLiteral("Label6"));
    v->addWidget(templateLabel);
    auto *note = new QLabel(QString::fromUtf8("Слова текста сравниваются в процентах со словами шаблона; слово "
                                              "учитывается, если оно совпадает с любым словом шаблона"),
                            m_optionsContent);
    note->setObjectName(QStringLiteral("Label7"));
    note->setWordWrap(true);
    v->addWidget(note);
    Memo1 = new QPlainTextEdit(m_optionsContent);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(70);
    v->addWidget(Memo1);
    edit(Edit5, "Edit5", "Label8", "Процентное соотношение > чем %", 2);
    check(CheckBox6, "CheckBox6", "Игнорировать слова, находящиеся в следующих тэгах (через запятую)");
    edit(Edit4, "Edit4", "Label9", "", 0);
    check(CheckBox7, "CheckBox7", "Запомнить параметры генерации");
    auto *scriptRow = new QHBoxLayout;
    auto *scriptLabel = new QLabel(QString::fromUtf8("Статус скрипта:"), m_optionsContent);
    scriptLabel->setObjectName(QStringLiteral("Label10"));
    ScriptStatus = new QLabel(m_optionsContent);
    ScriptStatus->setObjectName(QStringLiteral("ScriptStatus"));
    Button3 = new QPushButton(QString::fromUtf8("&Установить скрипт"), m_optionsContent);
    Button3->setObjectName(QStringLiteral("Button3"));
    scriptRow->addWidget(scriptLabel);
    scriptRow->addWidget(ScriptStatus);
    scriptRow->addWidget(Button3);
    scriptRow->addStretch(1);
    v->addLayout(scriptRow);
    v->addStretch(1);
    ScrollBox1->setWidget(m_optionsContent);

    // The link stays right-aligned over the scroll box.
    StopWordsLink = new QLabel(QString::fromUtf8("Редактировать стоп-слова"), ScrollBox1);
    StopWordsLink->setObjectName(QStringLiteral("Label12"));
    StopWordsLink->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so both the hover colour and the click are handled in
    // eventFilter.
    StopWordsLink->installEventFilter(this);
    StopWordsLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    StopWordsLink->adjustSize();

    connect(CheckBox5, &QCheckBox::toggled, Memo1, &QWidget::setEnabled);
    connect(CheckBox6, &QCheckBox::toggled, Edit4, &QWidget::setEnabled);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    return ScrollBox1;
}

// Puts the link 18 pixels from the right edge, plus the scroll bar's width when that is visible.
// With a 800 pixel box and a 150 pixel link, x is 800 - 150 - 18 = 632; a 17 pixel scroll bar
// makes it 615.
void TKeyWordsGeneratorFromTextForm::placeStopWordsLink()
{
    if (!StopWordsLink)
        return;
    // The size is taken anew each time because the caption, and with it the width, can change
    // after the label is built.
    StopWordsLink->adjustSize();
    int right = 18;
    if (ScrollBox1->verticalScrollBar()->isVisible())
        right += ScrollBox1->verticalScrollBar()->width();
    StopWordsLink->move(ScrollBox1->width() - StopWordsLink->width() - right, 8);
    StopWordsLink->raise();
}

void TKeyWordsGeneratorFromTextForm::resizeEvent(QResizeEvent *event)
{
    TServiceWindow::resizeEvent(event);
    placeStopWordsLink();
}

// Returning true swallows the event. That happens for a key the tag box refuses and for a mouse
// release on the link; hover events change the link's colour and still go on to the base class.
bool TKeyWordsGeneratorFromTextForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == Edit4 && !qx::tagListKey(key))
            return true;
    }
    if (watched == StopWordsLink) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            StopWordsLink->setStyleSheet(event->type() == QEvent::Enter
                                             ? QStringLiteral("color: red; text-decoration: underline;")
                                             : QStringLiteral("color: blue; text-decoration: underline;"));
        if (event->type() == QEvent::MouseButtonRelease) {
            EditStopWords();
            return true;
        }
    }
    if (watched == ScrollBox1 && event->type() == QEvent::Resize)
        placeStopWordsLink();
    return TServiceWindow::eventFilter(watched, event);
}

// The reverse of Options(): a new option needs a line in both, or it will be lost between loading
// and saving. The number fields are filled as text, so an odd stored value is shown as it is and
// judged when a run starts.
void TKeyWordsGeneratorFromTextForm::applyOptions(const qx::KeyGenOptions &o)
{
    CheckBox1->setChecked(o.ignoreStopWords);
    CheckBox3->setChecked(o.deleteLineBreaks);
    CheckBox4->setChecked(o.checkForBody);
    CheckBox2->setChecked(o.deleteHtmlTags);
    Edit1->setText(o.maxWords);
    Edit2->setText(o.phraseBreak);
    Edit3->setText(o.minChars);
    CheckBox5->setChecked(o.useTemplate);
    Memo1->setPlainText(o.templateWords);
    // Set directly as well as through the toggled signal: a check box that already has the wanted
    // state emits nothing, so an unchecked box left unchecked would leave the field enabled. The
    // same holds for Edit4 below.
    Memo1->setEnabled(o.useTemplate);
    Edit5->setText(o.percent);
    CheckBox6->setChecked(o.ignoreTags);
    Edit4->setText(o.ignoredTags);
    Edit4->setEnabled(o.ignoreTags);
    CheckBox7->setChecked(o.remember);
}

// Numbers are returned as typed, with no conversion; CheckKeyGenStart decides whether they will
// do. The start check, the generator's settings and saveAll all read the options through here.
qx::KeyGenOptions TKeyWordsGeneratorFromTextForm::Options() const
{
    qx::KeyGenOptions o;
    o.ignoreStopWords = CheckBox1->isChecked();
    o.deleteLineBreaks = CheckBox3->isChecked();
    o.checkForBody = CheckBox4->isChecked();
    o.deleteHtmlTags = CheckBox2->isChecked();
    o.maxWords = Edit1->text();
    o.phraseBreak = Edit2->text();
    o.minChars = Edit3->text();
    o.useTemplate = CheckBox5->isChecked();
    o.templateWords = Memo1->toPlainText();
    o.percent = Edit5->text();
    o.ignoreTags = CheckBox6->isChecked();
    o.ignoredTags = Edit4->text();
    o.remember = CheckBox7->isChecked();
    return o;
}

// Shows the script's state from m_script.source, where an empty text counts as not set. Call it
// after each change to m_script, since nothing else updates these captions.
void TKeyWordsGeneratorFromTextForm::UpdateOptPage()
{
    const bool set = !m_script.source.isEmpty();
    ScriptStatus->setText(set ? qx::str::kg_scriptset : qx::str::kg_scriptunset);
    ScriptStatus->setStyleSheet(set ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
    Button3->setText(set ? qx::str::kg_changescript : qx::str::kg_setscript);
}

void TKeyWordsGeneratorFromTextForm::refreshHistory()
{
    // clear() also empties the edit line, so the typed address is kept and put back. The blocker
    // holds back the combo box's signals while the list is rebuilt.
    const QString text = ComboBox1->currentText();
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(m_history);
    ComboBox1->setEditText(text);
}

// Hiding a tab keeps its page and widgets alive, so Options() can still read them while the
// generator runs.
void TKeyWordsGeneratorFromTextForm::setParamsTabVisible(bool visible)
{
    PageControl1->setTabVisible(PageControl1->indexOf(m_optionsPage), visible);
}

// Runs when editing ends and again from SpeedButton1Click, so the address is normalised even if
// the edit line has not lost focus. The text is set only if it differs, which spares the cursor
// position.
void TKeyWordsGeneratorFromTextForm::ComboBox1Exit()
{
    const QString normal = qx::NormaliseKeyGenAddress(ComboBox1->currentText());
    if (normal != ComboBox1->currentText())
        ComboBox1->setEditText(normal);
}

// Normalises and checks the address, then starts a new loader. The address is not handed over
// here: the loader asks for it in LoaderStarts, and that step also puts the window into its
// loading state.
void TKeyWordsGeneratorFromTextForm::SpeedButton1Click()
{
    ComboBox1Exit();
    const QString address = ComboBox1->currentText().toLower().trimmed();
    if (!qx::KeyGenAddressUsable(address)) {
        qx::TextWindowMessage(this, qx::str::ca_nourl);
        ComboBox1->setFocus();
        return;
    }
    // Ends and frees a loader left from an earlier run before its pointer is replaced.
    m_loader.reset();
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    // Without a settings store the loader gets an empty list of MIME types.
    m_loader = qx::MakeWorker<TContSourceLoader>(this, store ? store->GetMimeTypesList() : QStringList());
    m_loader->ProcessAction();
}

// Returns the address to load, or an empty one when the window is closing. What it switches off,
// LoaderFinished switches on again, so the two must be changed together.
QString TKeyWordsGeneratorFromTextForm::LoaderStarts(TContSourceLoader *loader)
{
    if (m_closing)
        return {};
    SpeedButton1->setEnabled(false);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    LoadLabel->setText(fmt(qx::str::kg_loading, QString()));
    LoadLabel->show();
    const QString address = ComboBox1->currentText().toLower();
    ComboBox1->setEnabled(false);
    // Drops the previous run's connection; otherwise the handlers would pile up, one more for each
    // load.
    SpeedButton2->disconnect(this);
    connect(SpeedButton2, &QPushButton::clicked, this, [this, loader] {
        // The captured pointer may outlive its loader, so it is compared with the current one
        // before it is used.
        if (m_loader.get() == loader)
            loader->DoStop(SpeedButton2);
    });
    SpeedButton2->setEnabled(true);
    qx::RememberUrl(m_history, address);
    refreshHistory();
    // Shows the address in the lower-case form that is remembered and returned to the loader.
    ComboBox1->setEditText(address);
    return address;
}

// A negative percent means the length is unknown; the range 0 to 0 is Qt's sign for a busy bar. A
// percent of 40 sets the range back to 0 to 100 first, as the bar would otherwise stay busy.
void TKeyWordsGeneratorFromTextForm::LoaderProgress(int64_t bytes, int percent)
{
    if (m_closing)
        return;
    LoadLabel->setText(fmt(qx::str::kg_loading, QStringLiteral("[") + qx::BytesToText(bytes) + QStringLiteral("]")));
    // An unknown length shows a busy bar.
    if (percent < 0) {
        ProgressBar1->setRange(0, 0);
    } else {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(percent);
    }
}

void TKeyWordsGeneratorFromTextForm::LoaderText(const QString &text)
{
    if (!m_closing)
        SourceEditor->setText(text);
}

void TKeyWordsGeneratorFromTextForm::LoaderFinished(const QString &error)
{
    if (m_closing)
        return;
    // The range may still be 0 to 0 from a load of unknown length, so it is restored before the
    // value.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    LoadLabel->hide();
    ProgressBar1->hide();
    ComboBox1->setEnabled(true);
    SpeedButton2->disconnect(this);
    SpeedButton2->setEnabled(false);
    SpeedButton1->setEnabled(true);
    Button1->setEnabled(true);
    // The finished worker is freed once its thread is over, and only then is the error shown.
    TContSourceLoader *finished = m_loader.get();
    // This step is called by the loader itself, so freeing it here would destroy an object still
    // at work. When the delayed call comes, the comparison leaves a newer loader alone.
    qx::AfterWorkerStep(this, [this, finished] {
        if (m_loader.get() == finished)
            m_loader.reset();
    });
    if (!error.isEmpty())
        qx::TextWindowMessagesAfterStep(this, {error});
}

// Checks everything before touching the window: each refusal shows its message, turns to the tab
// concerned and returns with nothing disabled. Past the checks it locks the inputs and starts the
// generator, and GeneratorFinished unlocks them.
void TKeyWordsGeneratorFromTextForm::Button1Click()
{
    const qx::KeyGenCheck check =
        qx::CheckKeyGenStart(SourceEditor->text(), Options(), m_script.installed, !SpeedButton1->isEnabled());
    switch (check.refusal) {
    case qx::KeyGenRefusal::NoText:
        qx::TextWindowMessage(this, qx::str::kg_notext);
        PageControl1->setCurrentIndex(0);
        SourceEditor->setFocus();
        return;
    case qx::KeyGenRefusal::BadNumber: {
        // The number fields take what is typed; the run says which value its field cannot take.
        QLineEdit *box = check.field == 1 ? Edit1 : check.field == 3 ? Edit3 : Edit5;
        const auto *caption = findChild<QLabel *>(check.field == 1   ? QStringLiteral("Label3")
                                                  : check.field == 3 ? QStringLiteral("Label5")
                                                                     : QStringLiteral("Label8"));
        const QString why = qx::WholeFieldMessage(caption ? caption->text() : QString(), box->text(), check.range);
        // The tab is turned first, so that the mark and the focus land on a field the user can
        // see.
        PageControl1->setCurrentWidget(m_optionsPage);
        qx::MarkRefusedField(box, why);
        box->setFocus();
        qx::TextWindowMessage(this, why);
        return;
    }
    case qx::KeyGenRefusal::NoScript:
        qx::TextWindowMessage(this, qx::str::kg_noscript);
        PageControl1->setCurrentWidget(m_optionsPage);
        return;
    case qx::KeyGenRefusal::Loading:
        qx::TextWindowMessage(this, qx::str::kg_busy);
        PageControl1->setCurrentIndex(0);
        return;
    case qx::KeyGenRefusal::None:
        break;
    }
    PageControl1->setCurrentIndex(0);
    qx::BusyCursor busy;
    ComboBox1->setEnabled(false);
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
    // The source is locked because GeneratorStarts reads it again; an edit after the check would
    // reach the generator unchecked.
    SourceEditor->setEnabled(false);
    ResultEditor->setEnabled(false);
    Button1->setEnabled(false);
    StatusLabel->clear();
    ResultEditor->clear();
    setParamsTabVisible(false);
    m_generator.reset();
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    m_generator = qx::MakeWorker<TKeyWordsGenerator>(
        this, store ? store->GetUsesPaths(qx::DataRoot()) : QStringList(), qx::DataRoot());
    m_generator->ProcessAction();
}

// Collects the text, options and script in one object, so the generator works from a copy of the
// settings and later changes in the window do not reach it. A closing window returns empty
// settings.
qx::KeyGenSettings TKeyWordsGeneratorFromTextForm::GeneratorStarts(TKeyWordsGenerator *generator)
{
    if (m_closing)
        return {};
    StatusLabel->setText(qx::str::kg_prepare);
    Button1->setEnabled(false);
    // As with the load, the stop button is tied to this run alone: old handlers go first, and the
    // new one checks that its generator is still the current one.
    Button2->disconnect(this);
    connect(Button2, &QPushButton::clicked, this, [this, generator] {
        if (m_generator.get() == generator)
            generator->DoStop(Button2);
    });
    Button2->setEnabled(true);
    // The script comes from m_script and not from disk, so a script changed with Button3 is used
    // at once, before saveAll has written it.
    return qx::MakeKeyGenSettings(SourceEditor->text(), Options(), m_script.source);
}

void TKeyWordsGeneratorFromTextForm::GeneratorStatus(const QString &status)
{
    if (!m_closing)
        StatusLabel->setText(status);
}

void TKeyWordsGeneratorFromTextForm::GeneratorResult(const QString &result)
{
    if (m_closing)
        return;
    PageControl1->setCurrentIndex(0);
    ResultEditor->setText(result);
}

// Undoes the locking done by Button1Click and GeneratorStarts. It runs after failures too, with
// the messages in errors, so the window becomes usable again either way.
void TKeyWordsGeneratorFromTextForm::GeneratorFinished(const QStringList &errors)
{
    if (m_closing)
        return;
    StatusLabel->clear();
    Button2->disconnect(this);
    Button2->setEnabled(false);
    PageControl1->setCurrentIndex(0);
    ComboBox1->setEnabled(true);
    SpeedButton1->setEnabled(true);
    SourceEditor->setEnabled(true);
    ResultEditor->setEnabled(true);
    Button1->setEnabled(true);
    // Stays off because no load is running; LoaderStarts enables it.
    SpeedButton2->setEnabled(false);
    setParamsTabVisible(true);
    TKeyWordsGenerator *finished = m_generator.get();
    // The generator is still inside this call, so it is freed after the step, and only if no newer
    // one has taken its place.
    qx::AfterWorkerStep(this, [this, finished] {
        if (m_generator.get() == finished)
            m_generator.reset();
    });
    qx::TextWindowMessagesAfterStep(this, errors);
}

// Hands the current script to the editor, or an empty text plus the template's path if none is
// installed. If the editor returns false, m_script stays as it was. An accepted script is kept in
// memory and reaches the disk in saveAll.
void TKeyWordsGeneratorFromTextForm::Button3Click()
{
    QString result;
    const QString templateFile = QStringLiteral("projects/redactor/epsource.inc");
    const QString source = m_script.installed ? m_script.source : QString();
    const bool handed = qx::scriptEditor() ? qx::scriptEditor()(this, source, templateFile, result)
                                           : qx::EditScriptInRedactor(this, source, templateFile, result);
    if (handed) {
        // Compared before the assignment below, which would make both texts equal. Accepting an
        // unchanged script therefore causes no write.
        if (result != m_script.source)
            m_scriptChanged = true;
        m_script.source = result;
        m_script.installed = true;
    }
    UpdateOptPage();
}

// Opens the stop-word editor through the registered command "N39", so this window does not depend
// on the dialog's class. With no such command registered, a click on the link does nothing.
void TKeyWordsGeneratorFromTextForm::EditStopWords()
{
    const qx::CommandFactory make = qx::CommandFactoryFor(QStringLiteral("N39"));
    if (!make)
        return;
    std::unique_ptr<QDialog> dialog;
    {
        // The inner block ends the busy cursor once the dialog is built; without it the cursor
        // would stay busy for as long as the modal dialog is open.
        qx::BusyCursor busy;
        dialog.reset(make(this));
    }
    if (dialog)
        dialog->exec();
}

// Replaces the source text with the file's content. A cancelled choice or an unreadable file
// leaves the text as it was.
void TKeyWordsGeneratorFromTextForm::LoadSourceFile()
{
    const QString path = qx::TextWindowOpenFile(this, qx::str::kg_opentitle, qx::str::kg_openfilter);
    if (path.isEmpty())
        return;
    QString text;
    if (qx::ReadTextFile(path, text))
        SourceEditor->setText(text);
}
