/*
 * Runs the script window: the main script in tab 0 and units in further tabs are edited, compiled
 * and debugged through m_host, then the main text is handed back. Edits reach MMChange, which
 * drops the compiled state; cursor and tab changes reach ShowEditorInfo, which repaints and
 * updates the actions. The bridge methods let the engine's side list messages, mark code lines and
 * show the execution line. A tab and its registry entry must keep the same index. Closing goes
 * through reject, which asks about changes, saves the layout and sets the dialog result.
 */
#include "ScriptRedactorForm.h"
#include "EditorStrings.h"
#include "ScriptEditor.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/PlaceClear.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "script/codeinfo/CompileInfo.h"
#include "script/codeinfo/ReplacedRedactor.h"
#include "script/host/ScriptOutput.h"
#include "script/ui/aids/EditorAids.h"
#include "settings/SettingsStore.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include <Qsci/qsciscintilla.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qx {

namespace {

// Set by the constructor and cleared by DoFree or the destructor, but just when it still points to
// the window going away, so a window opened later is not forgotten.
TScriptRedactorForm *g_current = nullptr;
// These hooks may stay empty. The templates are asked for when an editor is created and the
// installer runs at the end of the window's constructor, so both have to be set before the window
// is made; the settings opener is looked up when its menu item is used.
std::function<void(QWidget *)> g_settingsOpener;
std::function<void(TScriptRedactorForm &)> g_aidInstaller;
std::function<TReplacedRedactorClass *()> g_templates;

using script_utils_unit::TPascalStyleHighlighter;
const TPascalStyleHighlighter kHighlighter;

// The text a new window starts with, and the one that stays when SetScript finds neither a source
// nor a readable template. It carries both branches of DESIGNED_MODE: with the symbol defined the
// function returns a string that is printed, without it a record whose fields go to SetResultData.
const char *kBuiltInScript =
    "uses\n"
    " AppLib, SysUtils, Classes, fullcheckList, Http, RegExt;\n"
    "\n"
    "{$IFDEF DESIGNED_MODE}\n"
    "function ProcessScriptData: string;\n"
    "{$ELSE}\n"
    "function ProcessScriptData: TGetSeoScanItem;\n"
    "{$ENDIF}\n"
    "var\n"
    "  S: string;\n"
    "begin\n"
    "  { The site being checked comes in the run-input constants:\n"
    "    fCheckUrl - the page address, fCheckHost - its host,\n"
    "    fCheckProxyHost, fCheckProxyPort, fCheckProxyUser, fCheckProxyPass - the proxy of the run.\n"
    "    Write the value into the result. }\n"
    "  S := '';\n"
    "{$IFDEF DESIGNED_MODE}\n"
    "  Result := S;\n"
    "{$ELSE}\n"
    "  Result.Value := S;\n"
    "  Result.IntValue := 0;\n"
    "  Result.SecondPicFile := '';\n"
    "{$ENDIF}\n"
    "end;\n"
    "\n"
    "{$IFNDEF DESIGNED_MODE}\n"
    "var\n"
    "  RData: TGetSeoScanItem;\n"
    "{$ENDIF}\n"
    "begin\n"
    "{$IFDEF DESIGNED_MODE}\n"
    " writeln(ProcessScriptData);\n"
    "{$ELSE}\n"
    "  RData := ProcessScriptData;\n"
    "  SetResultData(RData.Value,RData.IntValue,RData.SecondPicFile);\n"
    "{$ENDIF}\n"
    "end.\n"
    "\n"
    "\n"
    "\n";

const char *kUnitTemplate =
    "unit %s;\n"
    "{ *************** }\n"
    " uses \n"
    " AppLib, SysUtils, Classes, Http, RegExt;\n"
    "\n\n\n\n\n\n\n\n\n\n"
    "{ *************** }\n"
    "end.";

// This caption also identifies the main script: FErrorLine and the items of the message list keep
// it in upper case and compare it with the tab's text.
const QString kTab0Caption = QStringLiteral("Source Script");

// A missing store or an empty value gives the default. Any other value than "0" counts as on, so
// "1" and "true" both switch the option on.
bool Opt(SettingId id, bool def)
{
    TSettingsStore *s = TSettingsStore::Instance();
    if (!s) return def;
    const QString v = s->Value(id);
    return v.isEmpty() ? def : v != QLatin1String("0");
}

// Reads the stored colour as a decimal number in the 0x00BBGGRR order. Text that is not a number,
// or a missing store, leaves ok false and gives the default; the default 16740207, for instance,
// becomes red 111, green 111, blue 255.
QColor OptColour(SettingId id, unsigned def)
{
    TSettingsStore *s = TSettingsStore::Instance();
    bool ok = false;
    const unsigned v = s ? s->Value(id).toUInt(&ok) : 0;
    return BgrColor(ok ? v : def);
}

QString LoadFileText(const QString &path, bool *ok)
{
    QString text;
    *ok = ReadTextFile(path, text);
    // The pair goes first; replacing single CRs first would turn each CRLF into two line ends and
    // shift the rows of all messages. With one character a line end, offsets in a file's text
    // agree with those in an editor that loaded it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Trims the name and drops one .pas ending in any letter case: " Unit1.PAS " gives "Unit1", and a
// name without the ending comes back as it is.
QString WithoutPas(const QString &name)
{
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(".pas"), Qt::CaseInsensitive)) n.chop(4);
    return n;
}

} // namespace

// The window reaches its message boxes, file dialogs and input box through these four functions in
// m_ask, so replacing one changes the question everywhere in the window.
TRedactorAskers DefaultRedactorAskers()
{
    TRedactorAskers a;
    a.Ask = [](QWidget *p, const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
        // Through the program's message box: the editor asks with OK, OK/Cancel, Yes/No or Yes/No/Cancel.
        using MB = TDefaultMessageBox;
        // Yes and Cancel decide the set: Yes|No|Cancel gives mYesNoCancel, Yes|No gives mYesNo,
        // OK|Cancel gives mOKCancel, and a call with neither flag gets a single OK.
        const bool yes = buttons.testFlag(QMessageBox::Yes), cancel = buttons.testFlag(QMessageBox::Cancel);
        const MB::TButtonsM set = yes ? (cancel ? MB::mYesNoCancel : MB::mYesNo) : (cancel ? MB::mOKCancel : MB::mOK);
        const MB::TSound sound = icon == QMessageBox::Warning    ? MB::mWarning
                                 : icon == QMessageBox::Question ? MB::mQuestion
                                 : icon == QMessageBox::Critical ? MB::mError
                                                                 : MB::mInformation;
        switch (qx::ShowMessageBox(p, text, sound, set)) {
        case MB::mrOk: return QMessageBox::Ok;
        case MB::mrYes: return QMessageBox::Yes;
        case MB::mrNo: return QMessageBox::No;
        // Whatever is not OK, Yes or No counts as Cancel, and the callers treat Cancel as the
        // answer that keeps the window or tab open.
        default: return QMessageBox::Cancel;
        }
    };
    a.OpenFiles = [](QWidget *p, const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileNames(p, caption, folder, filter);
    };
    // The dialog's own overwrite question is off because SaveRedactor may still add .pas to the
    // name, and it asks about the final path itself.
    a.SaveFile = [](QWidget *p, const QString &caption, const QString &preset, const QString &filter) {
        return QFileDialog::getSaveFileName(p, caption, preset, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    };
    // The ok flag tells a cancelled dialog from an accepted empty text, since both return an empty
    // string. The cast relies on MakeRedactorInputDialog creating a QInputDialog, and the
    // unique_ptr deletes the dialog although it has a parent.
    a.Input = [](QWidget *p, const QString &caption, const QString &prompt, const QString &def, bool *ok) {
        const std::unique_ptr<QDialog> dialog(MakeRedactorInputDialog(p, caption, prompt, def));
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (ok)
            *ok = accepted;
        return accepted ? static_cast<QInputDialog *>(dialog.get())->textValue() : QString();
    };
    return a;
}

// Makes the dialog without showing it; the window's Input function and the catalog of windows both
// use it. A caller that is done with it before the parent goes has to delete it.
QDialog *MakeRedactorInputDialog(QWidget *parent, const QString &caption, const QString &prompt, const QString &value)
{
    auto *dialog = new QInputDialog(parent);
    dialog->setObjectName(QStringLiteral("RedactorInputDialog"));
    dialog->setWindowTitle(caption);
    dialog->setLabelText(prompt);
    dialog->setTextValue(value);
    return dialog;
}

void SetScriptEditorSettingsOpener(std::function<void(QWidget *)> open) { g_settingsOpener = std::move(open); }
void SetScriptRedactorAidInstaller(std::function<void(TScriptRedactorForm &)> install) { g_aidInstaller = std::move(install); }
void SetScriptRedactorTemplates(std::function<TReplacedRedactorClass *()> templates) { g_templates = std::move(templates); }

TScriptRedactorForm *TScriptRedactorForm::CurrentScriptRedactorForm() { return g_current; }

// ---- creation ------------------------------------------------------------------------------------------

TScriptRedactorForm::TScriptRedactorForm(QWidget *parent)
    : QDialog(parent), m_ask(DefaultRedactorAskers()), m_info(std::make_unique<TCompileInfoClass>())
{
    setObjectName(QStringLiteral("ScriptRedactorForm"));
    // Made before the widgets, because the handlers that NewEditor connects lead to
    // ShowEditorInfo, which uses the tree.
    m_tree = new TcdParser(this);
    setWindowTitle(QStringLiteral("Script редактор"));
    resize(867, 640);
    if (parent) move(parent->geometry().center() - rect().center());
    BuildWidgets();
    QStringList folders;
    if (TSettingsStore *s = TSettingsStore::Instance()) folders = s->GetUsesPaths(DataRoot());
    // The host takes the window itself as its bridge, and the folders searched for units are read
    // once here, so a change of that setting shows in the next window.
    m_host = std::make_unique<TScriptExecClass>(this, folders, DataRoot());
    m_host->SetOutputHandler([](const QString &line) { ScriptWriteln(line); });   // the process's output window
    // CheckUsesFile gives a path to try; the check on disk turns a path without a file into an
    // empty answer.
    m_info->SetUnitFileCheck([this](const QString &name) {
        const QString path = m_host->CheckUsesFile(name);
        return QFileInfo::exists(path) ? path : QString();
    });
    LogTree->setModel(m_tree->Model());
    m_tree->Model()->setHorizontalHeaderLabels({QStringLiteral("Структура кода")});
    connect(LogTree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (QsciScintilla *e = ActiveEditor()) TcdParser::LogTreeDblClick(e, index);
    });    g_current = this;
    // The first entry, for tab 0. From here on tabs and entries are added and removed in pairs, so
    // an index is good for both.
    m_registry.AdRedactor(MM(), kTab0Caption);
    // Comes after BuildWidgets, whose menu bar and tool bar it looks up by name, and before
    // LoadLayout, which checks two of its actions.
    BuildActions();
    LoadLayout();
    // The run output placed over the editor leaves the messages in view: a run's error shows there.
    qx::KeepInView(this, [this] { return MessagesArea(); });
    // The fields are active, line counted from 1, tab caption in upper case, text colour and
    // background. It starts inactive.
    FErrorLine = {false, 1, kTab0Caption.toUpper(), Qt::white, Qt::red};
    // While this is set, MMChange ignores the text change, so filling the editor does not count as
    // an edit, reset the host or ask about a running script.
    m_loading = true;
    MM()->setText(QString::fromUtf8(kBuiltInScript));
    MM()->setModified(false);
    m_loading = false;
    LoadFormLanguage(this);
    UpdateActions();
    // Runs last, so the installer finds the editors, actions, host and layout in place.
    if (g_aidInstaller) g_aidInstaller(*this);
}

// The destroyed signals of the editors fire from the base class destructor, when m_editorAids no
// longer exists; their handler would remove an entry from it, so the connections are cut here.
// DoFree does nothing if closing the window has already called it.
TScriptRedactorForm::~TScriptRedactorForm()
{
    DoFree();
    m_tree->ShutDown();
    // the editors die with the widgets, after the members
    for (QsciScintilla *e : m_editorAids.keys()) disconnect(e, &QObject::destroyed, this, nullptr);
    if (g_current == this) g_current = nullptr;
}

// Stacks menu bar, tool bar, Splitter2 and status bar. Splitter2 holds Splitter1 above the
// messages, and Splitter1 holds the code tree left of the tabs. The code that reads or sets
// splitter sizes relies on this order: in Splitter1 index 0 is the tree, in Splitter2 index 1 is
// the messages.
void TScriptRedactorForm::BuildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    outer->setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    outer->addWidget(toolBar);

    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter1 = new QSplitter(Qt::Horizontal, Splitter2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumWidth(10);   // the splitter may make it as narrow as the layout settings say
    auto *p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    LogTree = new QTreeView(Panel1);
    LogTree->setObjectName(QStringLiteral("LogTree"));
    LogTree->setHeaderHidden(false);
    p1->addWidget(LogTree);
    PC = new QTabWidget(Splitter1);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setMovable(false);
    auto *scriptTab = new QWidget;
    scriptTab->setObjectName(QStringLiteral("ScriptTab"));
    auto *l0 = new QVBoxLayout(scriptTab);
    l0->setContentsMargins(0, 0, 0, 0);
    QsciScintilla *mm = NewEditor(scriptTab);
    mm->setObjectName(QStringLiteral("MM"));
    l0->addWidget(mm);
    PC->addTab(scriptTab, kTab0Caption);
    PC->setContextMenuPolicy(Qt::CustomContextMenu);
    Splitter1->setStretchFactor(1, 1);
    Panel3 = new QWidget(Splitter2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setMinimumHeight(10);
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    ErrorsLog = new QTreeWidget(Panel3);
    ErrorsLog->setObjectName(QStringLiteral("ErrorsLog"));
    ErrorsLog->setHeaderHidden(true);
    ErrorsLog->setRootIsDecorated(false);
    ErrorsLog->setContextMenuPolicy(Qt::CustomContextMenu);
    p3->addWidget(ErrorsLog);
    Splitter2->setStretchFactor(0, 1);
    outer->addWidget(Splitter2, 1);
    spb = new QStatusBar(this);
    spb->setObjectName(QStringLiteral("spb"));
    // Panel 0 shows row and column, 1 the typing mode, 2 the modified mark and 4 the compile or
    // run status. Panel 3 is the one that stretches, which keeps panel 4 at the right edge.
    const int widths[5] = {100, 80, 90, 150, 80};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(spb);
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setAlignment(i == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        spb->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    m_panels[0]->setText(QStringLiteral("0 : 0"));
    outer->addWidget(spb);

    // Connected after tab 0 is in place, so its arrival does not call ScriptTabShow before the
    // registry and the actions exist. An index of -1 means that no tab is left to show.
    connect(PC, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab >= 0) ScriptTabShow(tab);
    });
    connect(ErrorsLog, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { OpenMessage(item); });
    // Puts a panel dragged below 10 pixels back to a usable size and takes the difference from its
    // neighbour, so the sum stays the same: sizes 5 and 855 become 50 and 855 + 5 - 50 = 810. A
    // hidden panel is left alone.
    auto clampPanels = [this] {
        if (Panel1->isVisible() && Panel1->width() < 10) {
            QList<int> s = Splitter1->sizes();
            s[1] += s[0] - 50;
            s[0] = 50;
            Splitter1->setSizes(s);
        }
        if (Panel3->isVisible() && Panel3->height() < 10) {
            QList<int> s = Splitter2->sizes();
            s[0] += s[1] - 40;
            s[1] = 40;
            Splitter2->setSizes(s);
        }
    };
    connect(Splitter1, &QSplitter::splitterMoved, this, clampPanels);
    connect(Splitter2, &QSplitter::splitterMoved, this, clampPanels);
}

// Creates an editor and ties it to the window, but does not register it; the caller adds the
// registry entry. Until then IndexOfEditor answers -1 for it, which the option functions below
// have to cope with.
QsciScintilla *TScriptRedactorForm::NewEditor(QWidget *page)
{
    QsciScintilla *e = CreateScriptEditor(page);
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(e, &QsciScintilla::textChanged, this, [this, e] { MMChange(e); });
    connect(e, &QsciScintilla::cursorPositionChanged, this, [this, e] {
        if (!m_loading) ShowEditorInfo(e);
    });
    // Margin 1 holds the marks; a click in any other margin sets no breakpoint. The line comes
    // counted from 0, as ToggleBreakpoint expects.
    connect(e, &QsciScintilla::marginClicked, this, [this, e](int margin, int line, Qt::KeyboardModifiers) {
        if (margin == 1) ToggleBreakpoint(e, line);
    });
    connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint &p) { ShowEditorPopup(e, p); });
    connect(e, &QsciScintilla::modificationChanged, this, [this, e](bool) { ShowEditorInfo(e); });
    // Mouse events go to the viewport, not to the editor widget, so eventFilter has to watch it
    // there.
    e->viewport()->installEventFilter(this);
    EditorAidsOptions options;
    options.info = m_info.get();
    // Marks the information valid whatever the compile returned. A script with errors is then not
    // compiled again for each hint; MMChange clears the flag at the next edit.
    options.compileForHints = [this] {
        (void)ProcessCompileForHintData();
        SetCompileInfoValid(true);
    };
    // An empty name stands for the main script, so tab 0 gives one, as does an editor not
    // registered yet. For a unit it is the tab's file name without the ending, in upper case.
    options.unitName = [this, e] {
        const int tab = m_registry.IndexOfEditor(e);
        return tab <= 0 ? QString() : redactor_text::GetFileName(PC->tabText(tab), true).toUpper();
    };
    // The index is raised to 0 at least, so an editor that is not registered yet gets the main
    // tab's caption instead of index -1.
    options.caption = [this, e] { return PC->tabText(qMax(0, m_registry.IndexOfEditor(e))); };
    // a declaration's place in the hint reads as the messages do: row and column
    options.place = [this](const QString &unit, uint32_t position) { return MessagePlace(unit, position); };
    options.running = [this] { return Running(); };
    options.templates = g_templates ? g_templates() : nullptr;
    options.autoReplaceOn = [] { return Opt(SettingId::PascalScriptRedactor_UseAutoReplace, true); };
    options.hintsOn = [] { return Opt(SettingId::PascalScriptRedactor_UseRedactorHints, true); };
    options.completionOn = [] { return Opt(SettingId::PascalScriptRedactor_UseRedactorComplits, true); };
    options.completionIni = QDir(ReplacedListFolder(DataRoot())).filePath(QStringLiteral("comp_l.ini"));
    options.shortcuts = false;   // the window's menu owns Ctrl+F, Ctrl+R, F3, Ctrl+P and F5
    // The map lets the window reach the aids by editor. The entry goes when the editor is
    // destroyed, so CloseAidWindows does not meet a deleted one after a tab is closed.
    m_editorAids.insert(e, AttachEditorAids(e, options));
    connect(e, &QObject::destroyed, this, [this, e] { m_editorAids.remove(e); });
    emit EditorCreated(e);
    return e;
}

// Registers the command in three places: the menu, when one is given; the window, so the shortcut
// works while no menu is open; and m_actions, through which Action finds it by name. The names
// therefore have to be unique, as the first match wins.
QAction *TScriptRedactorForm::AddAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                                        const QString &hint, std::function<void()> run)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (!hint.isEmpty()) a->setToolTip(hint), a->setStatusTip(hint);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    if (menu) menu->addAction(a);
    addAction(a);
    m_actions << a;
    return a;
}

// Creates the commands first and then fills the tool bar and pop-up menus by looking them up by
// name, so an action has to be added above the list that names it. A misspelled name in such a
// list makes Action return null.
void TScriptRedactorForm::BuildActions()
{
    auto *bar = findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    auto *tools = findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    auto active = [this] { return ActiveEditor(); };
    QMenu *file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    AddAction(file, QStringLiteral("NewUnitAction"), QStringLiteral("&Создать модуль"), QKeySequence(Qt::CTRL | Qt::Key_N),
              QStringLiteral("Создать новый модуль"), [this] { CreateNewRedactor(QString(), false); });
    // Several files may be chosen; each goes through CreateNewRedactor, which shows the existing
    // tab if the file is already open.
    AddAction(file, QStringLiteral("OpenAction"), QStringLiteral("&Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O),
              qx::str::open_file_dialog_title.Text(), [this] {
                  const QStringList files = m_ask.OpenFiles(this, str::open_file_dialog_title, UnitsFolder(),
                                                            QStringLiteral("Pas Files (*.pas);;All Files (*)"));
                  for (const QString &f : files) CreateNewRedactor(f, true);
              });
    AddAction(file, QStringLiteral("SaveAction"), QStringLiteral("&Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S),
              QStringLiteral("Сохранить"), [this] { (void)SaveRedactor(PC->currentIndex(), false); });
    AddAction(file, QStringLiteral("SaveAsAction"), QStringLiteral("&Сохранить как"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
              QString(), [this] { (void)SaveRedactor(PC->currentIndex(), true); });
    file->addSeparator();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *closeA = AddAction(file, QStringLiteral("CloseAction"), QStringLiteral("&Закрыть активную страницу"),
                                QKeySequence(Qt::CTRL | Qt::Key_Q), QStringLiteral("Закрыть активную вкладку"),
                                [this] { (void)CloseRedactor(PC->currentIndex()); });
    QAction *closeAll = AddAction(file, QStringLiteral("CloseAllWindow"), QStringLiteral("&Закрыть все страницы"), {},
                                  QStringLiteral("Закрыть все вкладки"), [this] {
                                      // Runs from the last tab down to 1, because closing a tab
                                      // shifts the ones after it. Tab 0 is not touched, and the
                                      // first refused close ends the loop.
                                      for (int t = PC->count() - 1; t >= 1; --t)
                                          if (!CloseRedactor(t)) break;
                                  });
    QAction *closeOthers = AddAction(file, QStringLiteral("CloseAllNoActive"), QStringLiteral("&Закрыть все не активные страницы"), {},
                                     QStringLiteral("Закрыть все неактивные вкладки"), [this] {
                                         // Remembers the editor, not the index: CloseRedactor
                                         // removes tabs and switches the current one when it asks
                                         // about unsaved text, so an index taken here would soon
                                         // mean another tab.
                                         QsciScintilla *keep = ActiveEditor();
                                         for (int t = PC->count() - 1; t >= 1; --t) {
                                             if (Editor(t) == keep) continue;
                                             if (!CloseRedactor(t)) break;
                                         }
                                     });
    PopupMenu1->addActions({closeA, closeAll, closeOthers});
    connect(PC, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { PopupMenu1->popup(PC->mapToGlobal(p)); });
    AddAction(file, QStringLiteral("AddUsesAction"), QStringLiteral("&Добавить в Uses лист"), QKeySequence(Qt::CTRL | Qt::Key_U),
              QString(), [this] { AddUses(); });
    file->addSeparator();
    AddAction(file, QStringLiteral("ExitAction"), QStringLiteral("&Закрыть"), {}, QString(), [this] { close(); });

    QMenu *edit = bar->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // Binds a method without arguments to whichever editor is active when the command is used, not
    // when the menu is built, and does nothing without one.
    auto withEditor = [active](void (QsciScintilla::*f)()) {
        return [active, f] {
            if (QsciScintilla *e = active()) (e->*f)();
        };
    };
    AddAction(edit, QStringLiteral("UndoAction"), QStringLiteral("&Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z),
              QStringLiteral("Отменить последнее действие"), withEditor(&QsciScintilla::undo));
    AddAction(edit, QStringLiteral("RedoAction"), QStringLiteral("&Повторить"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
              QStringLiteral("Повторить последнее действие"), withEditor(&QsciScintilla::redo));
    AddAction(edit, QStringLiteral("CopyAction"), QStringLiteral("&Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
              QStringLiteral("Копировать"), withEditor(&QsciScintilla::copy));
    AddAction(edit, QStringLiteral("CutAction"), QStringLiteral("&Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X),
              QStringLiteral("Вырезать в буфер обмена"), withEditor(&QsciScintilla::cut));
    AddAction(edit, QStringLiteral("PasteAction"), QStringLiteral("&Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
              QStringLiteral("Вставить из буфера обмена"), withEditor(&QsciScintilla::paste));
    AddAction(edit, QStringLiteral("DeleteAction"), QStringLiteral("&Удалить"), {}, QString(), withEditor(&QsciScintilla::removeSelectedText));
    AddAction(edit, QStringLiteral("SelectAllAction"), QStringLiteral("&Выделить всё"), QKeySequence(Qt::CTRL | Qt::Key_A), QString(),
              [active] {
                  if (QsciScintilla *e = active()) e->selectAll(true);
              });

    QMenu *view = bar->addMenu(QStringLiteral("&Вид"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    // The command itself is empty; the work hangs on toggled, which also fires when code calls
    // setChecked. LoadLayout, CompileScript and OnErrorGet show and hide the panels that way,
    // while triggered reports user clicks alone.
    QAction *showTree = AddAction(view, QStringLiteral("ShowCodeTreeAction"), QStringLiteral("&Показывать дерево кода"), {}, QString(), [] {});
    showTree->setCheckable(true);
    showTree->setChecked(true);
    connect(showTree, &QAction::toggled, this, [this](bool on) { ShowTreePanel(on); });
    QAction *showInfo = AddAction(view, QStringLiteral("ShowInfoAction"), QStringLiteral("&Показывать окно информации"), {}, QString(), [] {});
    showInfo->setCheckable(true);
    showInfo->setChecked(true);
    connect(showInfo, &QAction::toggled, this, [this](bool on) { ShowInfoPanel(on); });
    // Like withEditor, but for the aids attached to the active editor; an editor without aids
    // makes the command do nothing.
    auto aids = [this](void (EditorAids::*f)()) {
        return [this, f] {
            if (EditorAids *a = AidsOf(ActiveEditor())) (a->*f)();
        };
    };
    // Rebuilds the tree from the current text on demand, also when the code explorer option is off
    // and ShowEditorInfo does not feed the tree.
    AddAction(view, QStringLiteral("RefreshTreeAction"), QStringLiteral("&Обновить дерево кода"), QKeySequence(Qt::Key_F5), QString(), [this] {
        if (QsciScintilla *e = ActiveEditor()) m_tree->ForceRebuild(e->text());
    });
    QAction *params = AddAction(view, QStringLiteral("ParamsListAction"), QStringLiteral("&Список всех параметров скрипта"),
                                QKeySequence(Qt::CTRL | Qt::Key_P), QString(), aids(&EditorAids::AllNames));
    view->addSeparator();
    AddAction(view, QStringLiteral("EditorSettingsAction"), QStringLiteral("&Настройки редактора скрипта"), {}, QString(), [this] {
        if (g_settingsOpener) g_settingsOpener(this);
    });

    QMenu *search = bar->addMenu(QStringLiteral("&Поиск"));
    search->setObjectName(QStringLiteral("SearchMenu"));
    QAction *find = AddAction(search, QStringLiteral("FindAction"), QStringLiteral("&Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                              QStringLiteral("Найти"), aids(&EditorAids::Find));
    AddAction(search, QStringLiteral("FindNextAction"), QStringLiteral("&Найти\\Заменить далее"), QKeySequence(Qt::Key_F3),
              QStringLiteral("Найти\\Заменить следующее совпадение"), aids(&EditorAids::FindNext));
    AddAction(search, QStringLiteral("ReplaceAction"), QStringLiteral("&Заменить"), QKeySequence(Qt::CTRL | Qt::Key_R), QString(),
              aids(&EditorAids::Replace));
    AddAction(search, QStringLiteral("GotoLineAction"), QStringLiteral("&Перейти на строку"), QKeySequence(Qt::CTRL | Qt::Key_L), QString(),
              [this] { GotoLine(); });
    AddAction(search, QStringLiteral("GotoPositionAction"), QStringLiteral("&Перейти к позиции"), {}, QString(), [this] { GotoPosition(); });

    QMenu *run = bar->addMenu(QStringLiteral("&Выполнить"));
    run->setObjectName(QStringLiteral("RunMenu"));
    // Run, run to cursor and the two stepping commands go through RunCommand, which compiles first
    // if needed and tidies up after the script returns.
    AddAction(run, QStringLiteral("RunAction"), QStringLiteral("&Выполнить"), QKeySequence(Qt::Key_F9),
              QStringLiteral("Запустить выполнение скрипта"), [this] {
                  RunCommand([this] { (void)m_host->Run(false); }, true);
              });
    AddAction(run, QStringLiteral("RunToCursorAction"), QStringLiteral("&Выполнить до курсора"), QKeySequence(Qt::Key_F4),
              QStringLiteral("Выполнить скрипт до позиции курсора"), [this] {
                  RunCommand([this] { (void)m_host->RunToCursor(); }, true);
              });
    AddAction(run, QStringLiteral("StepOver"), QStringLiteral("&Обход по линиям"), QKeySequence(Qt::Key_F8),
              QStringLiteral("Выполнить скрипт обходом по строкам"), [this] { RunCommand([this] { m_host->StepOver(); }, true); });
    AddAction(run, QStringLiteral("TraceInfoAction"), QStringLiteral("&Обход по всем вложениям"), QKeySequence(Qt::Key_F7),
              QStringLiteral("Выполнить скрипт с обходом по всем операциям"), [this] { RunCommand([this] { m_host->TraceInfo(); }, true); });
    AddAction(run, QStringLiteral("CompileAction"), QStringLiteral("&Скомпилировать"), QKeySequence(Qt::CTRL | Qt::Key_F9),
              QStringLiteral("Выполнить компиляцию скрипта"), [this] { (void)CompileScript(); });
    // Pause and Stop go straight to the host: they act on a script already running, whose
    // RunCommand has not returned yet.
    AddAction(run, QStringLiteral("PauseAction"), QStringLiteral("&Приостановить выполнение"), {}, QStringLiteral("Приостановить выполнение"),
              [this] { m_host->Pause(); });
    AddAction(run, QStringLiteral("StopAction"), QStringLiteral("&Остановить"), QKeySequence(Qt::CTRL | Qt::Key_F2),
              QStringLiteral("Прервать выполнение скрипта"), [this] { m_host->Stop(); });
    AddAction(run, QStringLiteral("BreakpointAction"), QStringLiteral("&Установить точку останова"), QKeySequence(Qt::CTRL | Qt::Key_B),
              QString(), [this] {
                  if (QsciScintilla *e = ActiveEditor()) {
                      int line = 0, index = 0;
                      e->getCursorPosition(&line, &index);
                      ToggleBreakpoint(e, line);
                  }
              });

    // any top-level menu, and a press in the message list or the code tree, closes the completion list
    for (QMenu *menu : {file, edit, view, search, run})
        connect(menu, &QMenu::aboutToShow, this, [this] { CloseAidWindows(false); });
    connect(ErrorsLog, &QTreeWidget::itemPressed, this, [this] { CloseAidWindows(false); });
    connect(LogTree, &QTreeView::pressed, this, [this] { CloseAidWindows(false); });

    // tool bar, in the window's order
    for (const char *name : {"NewUnitAction", "OpenAction", "SaveAction"}) tools->addAction(Action(QString::fromLatin1(name)));
    auto *closeButton = new QToolButton(tools);
    closeButton->setObjectName(QStringLiteral("CloseToolButton"));
    closeButton->setDefaultAction(closeA);
    closeButton->setMenu(PopupMenu1);
    closeButton->setPopupMode(QToolButton::MenuButtonPopup);
    closeButton->setToolTip(QStringLiteral("Закрыть активную\\все вкладку"));
    tools->addWidget(closeButton);
    for (const char *name : {"UndoAction", "RedoAction", "CopyAction", "CutAction", "PasteAction", "FindAction", "FindNextAction",
                             "RunToCursorAction", "RunAction", "PauseAction", "StopAction", "TraceInfoAction", "StepOver",
                             "CompileAction"})
        tools->addAction(Action(QString::fromLatin1(name)));
    // The tool bar shows pictures from the desktop's icon theme (the style's where the theme has none).
    qx::SetThemeIcons(this, {{"NewUnitAction", "document-new", QStyle::SP_FileIcon},
                             {"OpenAction", "document-open", QStyle::SP_DialogOpenButton},
                             {"SaveAction", "document-save", QStyle::SP_DialogSaveButton},
                             {"CloseAction", "window-close", QStyle::SP_DialogCloseButton},
                             {"UndoAction", "edit-undo", QStyle::SP_ArrowBack},
                             {"RedoAction", "edit-redo", QStyle::SP_ArrowForward},
                             {"CopyAction", "edit-copy", QStyle::SP_FileDialogDetailedView},
                             {"CutAction", "edit-cut", QStyle::SP_TrashIcon},
                             {"PasteAction", "edit-paste", QStyle::SP_FileDialogListView},
                             {"FindAction", "edit-find", QStyle::SP_FileDialogContentsView},
                             {"FindNextAction", "go-next", QStyle::SP_ArrowRight},
                             {"RunToCursorAction", "go-last", QStyle::SP_MediaSeekForward},
                             {"RunAction", "media-playback-start", QStyle::SP_MediaPlay},
                             {"PauseAction", "media-playback-pause", QStyle::SP_MediaPause},
                             {"StopAction", "media-playback-stop", QStyle::SP_MediaStop},
                             {"TraceInfoAction", "go-down", QStyle::SP_ArrowDown},
                             {"StepOver", "go-jump", QStyle::SP_MediaSkipForward},
                             {"CompileAction", "system-run", QStyle::SP_BrowserReload}});

    // editor pop-up
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Kept out of the window's own actions, since it is meant for the editor's pop-up, but listed
    // in m_actions because ShowEditorPopup looks it up to show or hide it.
    QAction *gotoParam = new QAction(QStringLiteral("&Перейти к параметру"), PopupMenu2);
    gotoParam->setObjectName(QStringLiteral("GotoParamAction"));
    connect(gotoParam, &QAction::triggered, this, [this] { GotoDeclaration(); });
    PopupMenu2->addAction(gotoParam);
    m_actions << gotoParam;
    PopupMenu2->addSeparator();
    for (const char *name : {"UndoAction", "RedoAction", "CopyAction", "CutAction", "PasteAction"})
        PopupMenu2->addAction(Action(QString::fromLatin1(name)));
    PopupMenu2->addSeparator();
    m_setBookmarks = PopupMenu2->addMenu(QStringLiteral("&Установить закладку"));
    m_setBookmarks->setObjectName(QStringLiteral("SetBookmarkMenu"));
    m_goBookmarks = PopupMenu2->addMenu(QStringLiteral("&Перейти к закладке"));
    m_goBookmarks->setObjectName(QStringLiteral("GotoBookmarkMenu"));
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(params);
    PopupMenu2->addAction(find);

    // message list pop-up
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    QAction *go = PopupMenu3->addAction(QStringLiteral("&Перейти в редактор"), this, [this] { OpenMessage(ErrorsLog->currentItem()); });
    go->setObjectName(QStringLiteral("GoToEditorAction"));
    PopupMenu3->setDefaultAction(go);
    PopupMenu3->addAction(QStringLiteral("&Очистить сообщения\\предупреждения"), this, [this] { ClearNonErrors(); })
        ->setObjectName(QStringLiteral("ClearMessagesAction"));
    PopupMenu3->addAction(QStringLiteral("&Очистить весь лог"), this, [this] {
        ErrorsLog->clear();
        emit MessagesChanged();
    })->setObjectName(QStringLiteral("ClearLogAction"));
    // Hides the panel by unchecking the View menu's action, so menu, panel and saved layout stay
    // in step.
    PopupMenu3->addAction(QStringLiteral("&Скрыть окно сообщений"), this, [this] { Action(QStringLiteral("ShowInfoAction"))->setChecked(false); })
        ->setObjectName(QStringLiteral("HideMessagesAction"));
    // Adds the pop-up's entries to the lookup list; the handler below finds two of them by name
    // when the menu opens.
    m_actions << PopupMenu3->actions();
    connect(PopupMenu3, &QMenu::aboutToShow, this, [this, go] {
        const bool any = ErrorsLog->topLevelItemCount() > 0;
        go->setEnabled(ErrorsLog->currentItem() != nullptr);
        Action(QStringLiteral("ClearMessagesAction"))->setEnabled(any);
        Action(QStringLiteral("ClearLogAction"))->setEnabled(any);
    });
    connect(ErrorsLog, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { PopupMenu3->popup(ErrorsLog->viewport()->mapToGlobal(p)); });
    BuildBookmarkMenus();
}

// Bookmark n is simply marker n of the active editor, so the mask 1 << n finds it: for bookmark 3
// that is 8. The marks belong to the editor, which means each tab has its own ten.
void TScriptRedactorForm::BuildBookmarkMenus()
{
    for (int n = 0; n < 10; ++n) {
        const QString caption = Format(str::_set_go_bookmark_targ, {FormatArg::fromInt(n)});
        QAction *set = m_setBookmarks->addAction(caption);
        set->setCheckable(true);
        set->setData(351 + n);
        set->setProperty("bookmark", QStringLiteral("set"));
        set->setObjectName(QStringLiteral("SetBookmark%1").arg(n));
        connect(set, &QAction::triggered, this, [this, n] {
            QsciScintilla *e = ActiveEditor();
            if (!e) return;
            int line = 0, index = 0;
            e->getCursorPosition(&line, &index);
            const int at = e->markerFindNext(0, 1 << n);
            if (at >= 0) e->markerDelete(at, n);
            if (at != line) e->markerAdd(line, n);
        });
        QAction *go = m_goBookmarks->addAction(caption);
        go->setData(301 + n);
        go->setProperty("bookmark", QStringLiteral("go"));
        go->setObjectName(QStringLiteral("GoBookmark%1").arg(n));
        connect(go, &QAction::triggered, this, [this, n] {
            QsciScintilla *e = ActiveEditor();
            // Without an editor or without the mark the result is -1, and the caret stays where it
            // is.
            const int at = e ? e->markerFindNext(0, 1 << n) : -1;
            if (at >= 0) e->setCursorPosition(at, 0);
        });
    }
}

// The menu is shared by the editors, so its state is worked out anew at each opening: checks and
// enabled entries come from this editor's markers, and the jump to a declaration shows just when
// the caret stands on a name outside a comment.
void TScriptRedactorForm::ShowEditorPopup(QsciScintilla *editor, const QPoint &pos)
{
    const QList<QAction *> sets = m_setBookmarks->actions(), gos = m_goBookmarks->actions();
    for (int n = 0; n < 10; ++n) {
        const bool exists = editor->markerFindNext(0, 1 << n) >= 0;
        sets[n]->setChecked(exists);
        gos[n]->setEnabled(exists);
    }
    Action(QStringLiteral("GotoParamAction"))->setVisible(CaretOnName(editor));
    UpdateActions();
    PopupMenu2->popup(editor->mapToGlobal(pos));
}

// Returns null for an unknown name. Several callers use the result without a check, so renaming an
// action means changing those names too.
QAction *TScriptRedactorForm::Action(const QString &objectName) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == objectName) return a;
    return nullptr;
}

// Goes through the first page instead of the registry, because the constructor needs it to make
// the registry's first entry.
QsciScintilla *TScriptRedactorForm::MM() const { return PC->widget(0)->findChild<QsciScintilla *>(); }
QsciScintilla *TScriptRedactorForm::Editor(int tab) const { return m_registry.GetRedactor(tab); }
QsciScintilla *TScriptRedactorForm::ActiveEditor() const { return Editor(PC->currentIndex()); }
QString TScriptRedactorForm::UnitsFolder() const { return DataPath(QStringLiteral("projects/redactor/units/")); }
// A script counts as running while the host does not allow compiling, which includes a paused one.
// Before the host exists the answer is false.
bool TScriptRedactorForm::Running() const { return m_host && !m_host->getCompileEnabled(); }

void TScriptRedactorForm::Warn(const QString &text)
{
    m_ask.Ask(this, text, QMessageBox::Ok, QMessageBox::Warning);
}

// A given source wins; the template file is read just when the source is empty. Must be called
// before the window is shown to the user, since it replaces the main text without asking.
void TScriptRedactorForm::SetScript(const QString &source, const QString &templateFile)
{
    QString text = source;
    if (text.isEmpty() && !templateFile.isEmpty()) {
        // Callers name the template relative to the data root or by its whole path.
        const QString path = QDir::isAbsolutePath(templateFile) ? templateFile : DataPath(templateFile);
        bool ok = false;
        if (QFileInfo::exists(path)) text = LoadFileText(path, &ok);
        if (!ok) text.clear();
    }
    // The editor then still holds the text that the constructor put there, unmodified.
    if (text.isEmpty()) return;   // the built-in template stays
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_loading = true;
    MM()->setText(text);
    MM()->setModified(false);
    m_loading = false;
    // The editor's change signal was ignored during loading, so the host has to be given the new
    // text here.
    m_host->SetData(text);
}

// ---- layout settings -----------------------------------------------------------------------------------

void TScriptRedactorForm::LoadLayout()
{
    TMemIniFile ini(DataPath(QStringLiteral("dataparam.ini")));
    const QString s = QStringLiteral("PScriptEditorParams");
    // Stored sizes below 10 are replaced by 50 for the tree and 40 for the messages, the same
    // values that the splitter handler in BuildWidgets falls back to.
    m_treeWidth = ini.ReadInteger(s, QStringLiteral("CodeExplorerWidth"), 193);
    if (m_treeWidth < 10) m_treeWidth = 50;
    m_infoHeight = ini.ReadInteger(s, QStringLiteral("InfoWindowHeight"), 72);
    if (m_infoHeight < 10) m_infoHeight = 40;
    // Splits the constructor's window size of 867 by 640: the default tree width of 193 leaves 674
    // for the tabs, and the default message height of 72 leaves 568 above it.
    Splitter1->setSizes({m_treeWidth, 867 - m_treeWidth});
    Splitter2->setSizes({640 - m_infoHeight, m_infoHeight});
    Action(QStringLiteral("ShowCodeTreeAction"))->setChecked(ini.ReadBool(s, QStringLiteral("ShowCodeExplorer"), true));
    Action(QStringLiteral("ShowInfoAction"))->setChecked(ini.ReadBool(s, QStringLiteral("ShowInfoWindow"), true));
    // Called directly as well, because setChecked emits toggled just on a change; a value equal to
    // the one set in BuildActions would otherwise never reach the panel.
    ShowTreePanel(Action(QStringLiteral("ShowCodeTreeAction"))->isChecked());
    ShowInfoPanel(Action(QStringLiteral("ShowInfoAction"))->isChecked());
}

// Writes the current size of a shown panel and the remembered one of a hidden panel. isVisible is
// also false when the window itself is hidden, so reject calls this through DoFree before the
// dialog closes.
void TScriptRedactorForm::SaveLayout()
{
    TIniFile ini(DataPath(QStringLiteral("dataparam.ini")));
    const QString s = QStringLiteral("PScriptEditorParams");
    ini.WriteBool(s, QStringLiteral("ShowCodeExplorer"), Action(QStringLiteral("ShowCodeTreeAction"))->isChecked());
    ini.WriteInteger(s, QStringLiteral("CodeExplorerWidth"), Panel1->isVisible() ? Panel1->width() : m_treeWidth);
    ini.WriteBool(s, QStringLiteral("ShowInfoWindow"), Action(QStringLiteral("ShowInfoAction"))->isChecked());
    ini.WriteInteger(s, QStringLiteral("InfoWindowHeight"), Panel3->isVisible() ? Panel3->height() : m_infoHeight);
}

// Remembers the width at the moment of hiding, since a hidden panel's width is no use to
// SaveLayout. During construction the panel is not yet visible, so the value read by LoadLayout is
// kept.
void TScriptRedactorForm::ShowTreePanel(bool show)
{
    if (Panel1->isVisible() && !show) m_treeWidth = Panel1->width();
    Panel1->setVisible(show);
    // Handle 1 is the one between the two panes; with the tree hidden there is nothing to drag.
    Splitter1->handle(1)->setEnabled(show);
}

// Gives the area in the window's own coordinates. For a hidden panel it reckons the strip at the
// bottom of Splitter2: with a height of 600 and a remembered 72 the strip starts at 528. The
// remembered height is cut to the splitter's, so the top does not become negative.
QRect TScriptRedactorForm::MessagesArea() const
{
    if (Panel3->isVisible())
        return QRect(Panel3->mapTo(this, QPoint(0, 0)), Panel3->size());
    // Hidden after a clean compile, shown again by the first message: the room it then takes.
    const int height = std::min(m_infoHeight, Splitter2->height());
    return QRect(Splitter2->mapTo(this, QPoint(0, Splitter2->height() - height)), QSize(Splitter2->width(), height));
}

void TScriptRedactorForm::ShowInfoPanel(bool show)
{
    if (Panel3->isVisible() && !show) m_infoHeight = Panel3->height();
    Panel3->setVisible(show);
    Splitter2->handle(1)->setEnabled(show);
}

// ---- status --------------------------------------------------------------------------------------------

void TScriptRedactorForm::ShowEditorInfo(QsciScintilla *editor)
{
    // The common refresh after cursor moves, edits, saves and tab changes: status panels, code
    // tree, bracket and block marks, then the actions. It reads the whole text each time, so work
    // added here is felt while typing.
    if (!editor) return;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    // The editor counts lines and columns from 0, the user from 1.
    m_panels[0]->setText(QStringLiteral("%1 : %2").arg(line + 1).arg(index + 1));
    m_panels[1]->setText(editor->overwriteMode() ? str::script_overwrite_mode : str::script_insert_mode);
    m_panels[2]->setText(editor->isModified() ? str::script_modified_mode.Text() : QString());
    if (Opt(SettingId::PascalScriptRedactor_UseCodeExplorer, true)) {
        m_tree->SetModified(editor->text());
        if (m_aid.statusRefresh) m_aid.statusRefresh(editor);
    } else if (LogTree->model()->rowCount() > 0) {
        LogTree->model()->removeRows(0, LogTree->model()->rowCount());
    }
    PaintEditorLines(editor);
    UpdateActions();
}

// Clears its three indicators over the whole text and draws them again around the caret. It leaves
// kIndTextFore alone, which belongs to RefreshLineColours, and with both options off it ends after
// the clearing.
void TScriptRedactorForm::PaintEditorLines(QsciScintilla *editor)
{
    const int length = int(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    for (int ind : {int(kIndBracket), int(kIndBracketBad), int(kIndBlock)}) {
        editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, ind);
        editor->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0, long(length));
    }
    const bool brackets = Opt(SettingId::PascalScriptRedactor_SelectOpenRoundBlock, true);
    const bool block = Opt(SettingId::PascalScriptRedactor_SelectCurrentBlock, true);
    if (!brackets && !block) return;
    const QString text = editor->text();
    const TEditorAttributes attrs(editor);
    const int caret = EditorCaretChar(editor);
    // The text operations give character offsets and the fill wants byte positions and a byte
    // length, so both ends are converted instead of passing len on.
    auto mark = [&](int indicator, int charIndex, int len) {
        editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
        const int from = EditorPosFromChar(editor, charIndex);
        editor->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, from, long(EditorPosFromChar(editor, charIndex + len) - from));
    };
    // Looks at the character to the left of the caret: with the caret at 5 it is index 4. At the
    // very start there is none.
    if (brackets && caret > 0 && caret <= text.size()) {
        const QChar left = text[caret - 1];
        if (QStringLiteral("()[]").contains(left)
            && !redactor_text::PosInComment(text, &attrs, &kHighlighter, false, caret)) {
            // A negative match means that the bracket has no partner; it then gets the indicator
            // for unmatched ones, and no second mark is drawn.
            const int match = redactor_text::MatchBracket(text, &attrs, &kHighlighter, caret - 1);
            // The colour is set at each repaint, so a changed setting shows at the next cursor
            // move without reopening the editor.
            editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kIndBracket,
                                  OptColour(SettingId::PascalScriptRedactor_SelectOpenRoundBlockColor, 16740207));
            mark(match >= 0 ? kIndBracket : kIndBracketBad, caret - 1, 1);
            if (match >= 0) mark(kIndBracket, match, 1);
        }
    }
    if (block) {
        int endPos = -1, opener = -1;
        if (redactor_text::FindCurrentBlock(text, &attrs, &kHighlighter, caret, endPos, opener)) {
            editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kIndBlock,
                                  OptColour(SettingId::PascalScriptRedactor_SelectCurrentBlockColor, 255));
            // Three characters cover the word "end". The opening word varies, so the loop below
            // measures its letters: "begin" gives 5, "case" 4 and "try" 3.
            mark(kIndBlock, endPos, 3);
            int e = opener;
            while (e < text.size() && text[e].isLetter()) ++e;
            mark(kIndBlock, opener, e - opener);
        }
    }
}

// Sets the state of the commands from the host and the active editor. It returns early while the
// host is not made yet. Commands that add, remove or leave tabs are off during a run, because the
// script may stand in one of them.
void TScriptRedactorForm::UpdateActions()
{
    if (!m_host) return;
    const bool running = Running();
    const int tab = PC->currentIndex();
    QsciScintilla *e = ActiveEditor();
    auto enable = [this](const char *name, bool on) {
        if (QAction *a = Action(QString::fromLatin1(name))) a->setEnabled(on);
    };
    enable("CompileAction", m_host->getCompileEnabled());
    enable("RunAction", m_host->getRunEnabled());
    enable("RunToCursorAction", m_host->getRunEnabled());
    enable("StepOver", m_host->getStepOverTraceInfoEnabled());
    enable("TraceInfoAction", m_host->getStepOverTraceInfoEnabled());
    enable("PauseAction", m_host->getPauseEnabled());
    enable("StopAction", m_host->getStopEnabled());
    // The main tab has no plain Save: its text goes back to the caller through ResultSource, and
    // Save As can still write it to a file.
    enable("SaveAction", tab >= 1 && e && e->isModified());
    enable("CloseAction", tab >= 1 && !running);
    enable("CloseAllWindow", PC->count() > 1 && !running);
    enable("CloseAllNoActive", tab >= 1 && !running);
    enable("UndoAction", e && e->isUndoAvailable());
    enable("RedoAction", e && e->isRedoAvailable());
    enable("CopyAction", e && e->hasSelectedText());
    enable("CutAction", e && e->hasSelectedText());
    enable("PasteAction", e && !QApplication::clipboard()->text().isEmpty());
    enable("ExitAction", !running);
    enable("OpenAction", !running);
    enable("NewUnitAction", !running);
}

// ---- tabs --------------------------------------------------------------------------------------------

void TScriptRedactorForm::ScriptTabShow(int tab)
{
    // A tab that has no entry yet, or no longer, is skipped; tab signals can arrive while
    // CreateNewRedactor or CloseRedactor is between the two steps.
    const TPageRedactorInfo *info = m_registry.GetRedactorInfo(tab);
    if (!info) return;
    setWindowTitle(Format(str::_script_redactor_capt, {FormatArg::fromStr(info->FileName)}));
    ShowEditorInfo(info->Editor);
    info->Editor->setFocus();
}

// Opens a file or starts a new unit. A name that is already open, compared without regard to case,
// just brings its tab forward. A name is loaded when fromFile is set and the file exists;
// otherwise the name is ignored and a fresh UnitN.pas is made.
void TScriptRedactorForm::CreateNewRedactor(const QString &name, bool fromFile)
{
    for (int i = 0; i < m_registry.Count(); ++i)
        if (m_registry.GetRedactorInfo(i)->FileName.compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty()) {
            PC->setCurrentIndex(i);
            return;
        }
    const bool load = fromFile && !name.isEmpty() && QFileInfo::exists(name);
    // The full path goes into the registry, and SaveRedactor and FindRedactorByName later
    // recognise a unit from disk by it.
    QString fileName = load ? QFileInfo(name).absoluteFilePath() : QString();
    if (!load) {
        // Takes the first number that is free both in the units folder and among the tab captions.
        // With Unit1.pas on disk and an unsaved Unit2.pas in a tab, the result is Unit3.pas.
        for (int n = 1;; ++n) {
            const QString candidate = QStringLiteral("Unit%1.pas").arg(n);
            bool taken = QFileInfo::exists(UnitsFolder() + candidate);
            for (int t = 0; t < PC->count() && !taken; ++t) taken = PC->tabText(t).compare(candidate, Qt::CaseInsensitive) == 0;
            if (!taken) { fileName = candidate; break; }
        }
    }
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QsciScintilla *e = NewEditor(page);
    layout->addWidget(e);
    // Covers the steps up to the registry entry, so setting the text is not taken for an edit of a
    // tab that is not registered yet.
    m_loading = true;
    const int tab = PC->addTab(page, QStringLiteral("new"));
    PC->setTabText(tab, redactor_text::GetFileName(fileName, false));
    bool ok = false;
    if (load) e->setText(LoadFileText(fileName, &ok));
    if (!ok) {
        // The unit's name is the part before the first dot, so "Unit3.pas" gives a header of "unit
        // Unit3;".
        const QString unitName = fileName.left(fileName.indexOf(QLatin1Char('.')));
        e->setText(Format(QString::fromUtf8(kUnitTemplate), {FormatArg::fromStr(unitName)}));
        e->setCursorPosition(5, 0);
    }
    e->setModified(false);
    // Both lists grow at the end, so the entry gets the tab's index. It has to be there before the
    // tab is made current, or ScriptTabShow finds nothing.
    m_registry.AdRedactor(e, fileName);
    m_loading = false;
    PC->setCurrentIndex(tab);
    ScriptTabShow(tab);
}

// Returns false to stop a series of closes: during a run, on Cancel, or when saving fails. Tab 0
// and an index out of range answer true without closing anything, so loops and callers may go on.
bool TScriptRedactorForm::CloseRedactor(int tab)
{
    if (tab <= 0 || tab >= PC->count()) return true;
    if (Running()) return false;   // the run may stand in this unit
    QsciScintilla *e = Editor(tab);
    if (e->isModified()) {
        // Brings the tab forward, so the user sees the text that the question is about.
        PC->setCurrentIndex(tab);
        const auto answer = m_ask.Ask(this, Format(str::Text_modified_save_or, {FormatArg::fromStr(m_registry.GetRedactorInfo(tab)->FileName)}),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
        if (answer == QMessageBox::Cancel) return false;
        // A failed or cancelled save keeps the tab open with its changes; answering No lets them
        // go with the tab.
        if (answer == QMessageBox::Yes && !SaveRedactor(tab, false)) return false;
    }
    if (PC->currentIndex() == tab) PC->setCurrentIndex(tab - 1);
    // The editor dies with its page below, so the pointer to it is dropped first.
    if (FRunLineEditor == e) FRunLineEditor = nullptr;
    // The entry goes before the tab: removing the tab can emit currentChanged with the shifted
    // index, and ScriptTabShow must then find the shortened registry. Taking them in the other
    // order would show the wrong unit's name.
    m_registry.DeleteRedactor(tab);
    QWidget *page = PC->widget(tab);
    PC->removeTab(tab);
    delete page;
    // The tab that moved into the gap becomes current. After closing tab 2 of four this is the
    // former tab 3; after closing the last one the tab before it stays current.
    if (tab < PC->count()) PC->setCurrentIndex(tab);
    UpdateActions();
    return true;
}

// Returns true when the text is on disk, and false when the user backs out or writing fails, in
// which case the text stays marked as modified. An index without an entry counts as nothing to do
// and gives true.
bool TScriptRedactorForm::SaveRedactor(int tab, bool saveAs)
{
    const TPageRedactorInfo *info = m_registry.GetRedactorInfo(tab);
    if (!info) return true;
    QsciScintilla *e = info->Editor;
    QString path = info->FileName;
    // The dialog also comes without Save As for the main script and for a unit whose file does not
    // exist, such as a new one with just a generated name.
    const bool viaDialog = saveAs || tab == 0 || !QFileInfo::exists(path);
    if (viaDialog) {
        const QString preset = QFileInfo::exists(path) ? path : UnitsFolder() + redactor_text::GetFileName(path, false);
        path = m_ask.SaveFile(this, str::save_as_dialog_title, preset, QStringLiteral("Pas Files (*.pas)"));
        if (path.isEmpty()) return false;
        // Done before the check for an existing file, so the question names the file that will
        // really be written: "test.txt" becomes "test.txt.pas".
        if (QFileInfo(path).suffix().compare(QLatin1String("pas"), Qt::CaseInsensitive) != 0) path += QStringLiteral(".pas");
        if (QFileInfo::exists(path)
            && m_ask.Ask(this, Format(str::script_file_replace, {FormatArg::fromStr(path)}), QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Question) != QMessageBox::Ok)
            return false;
    }
    // A unit's header follows its file name; the main script (tab 0) is a program, which a "unit" line
    // above it would stop compiling.
    if (tab >= 1) {
        const TEditorAttributes attrs(e);
        // The row and column are kept because changing the header moves the caret's offset; they
        // are put back once the edits are in.
        int line = 0, index = 0;
        e->getCursorPosition(&line, &index);
        ApplyEditsToEditor(e, redactor_text::ChecheUnitName(e->text(), &attrs, &kHighlighter, path));
        e->setCursorPosition(line, index);
    }
    QString error;
    // On failure the user gets the path and the reason, and tab caption, registry and modified
    // flag stay as they were.
    if (!SaveTextAtomic(path, redactor_text::TrimTrailingBlanks(e->text()), &error)) {
        Warn(Format(str::script_file_save_failed, {FormatArg::fromStr(path), FormatArg::fromStr(error)}));
        return false;
    }
    // The new name is taken over just after the write has succeeded. The main tab keeps its
    // caption, because messages and error lines find the main script by it.
    if (viaDialog && tab >= 1) {
        PC->setTabText(tab, redactor_text::GetFileName(path, false));
        m_registry.SetFileName(tab, path);
        setWindowTitle(Format(str::_script_redactor_capt, {FormatArg::fromStr(path)}));
    }
    e->setModified(false);
    // Called explicitly, as modificationChanged fires just when the flag changes, and an
    // unmodified text may be saved under a new name.
    ShowEditorInfo(e);
    return true;
}

// Handles an edit in one of the editors. It drops the error line and the compile information, then
// either resets the host or, during a run, asks what to do with the script that no longer matches
// its text.
void TScriptRedactorForm::MMChange(QsciScintilla *editor)
{
    if (m_loading) return;
    if (FErrorLine.active && PC->currentIndex() >= 0 && ActiveEditor() == editor) ResetErrorLine(editor);
    SetCompileInfoValid(false);
    ShowEditorInfo(editor);
    if (!Running()) {
        // The main text is passed even when a unit was edited, since the host compiles the main
        // script and a changed unit makes its output stale too.
        m_host->SetData(MM()->text());   // forgets the compiled state
        return;
    }
    // RunCommand reads this flag after the script has returned and then drops the compiled state,
    // whichever answer is given here.
    m_changedWhileRunning = true;
    // Yes stops the run and compiles again afterwards, Cancel stops it without compiling, and No
    // lets the old script run on.
    const auto answer = m_ask.Ask(this, str::_source_chenge_recomp, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Question);
    if (answer == QMessageBox::Yes) {
        // compiled once the run has returned, never inside its event handling
        m_recompileAfterRun = true;
        m_host->Stop();
    } else if (answer == QMessageBox::Cancel) {
        m_host->Stop();
    }
}

// Decides whether the window may close and prepares what the caller gets. A running script refuses
// at once. Unit tabs are closed one by one; if a later step is refused, the window stays open but
// the tabs already closed stay closed.
bool TScriptRedactorForm::FormCloseQuery()
{
    CloseAidWindows(true);
    if (Running()) {
        Warn(str::_script_is_running);
        return false;
    }
    for (int t = PC->count() - 1; t >= 1; --t)
        if (!CloseRedactor(t)) return false;
    // Read after the unit tabs are closed: saving a unit may rewrite its header, which passes
    // through MMChange and makes the host forget its output. Taken earlier, the output could
    // belong to a text that has changed since.
    FResultSource = redactor_text::TrimTrailingBlanks(MM()->text());
    FCompiledOutput = m_host->CompiledOutput();
    const bool compiled = !FCompiledOutput.isEmpty();
    if (compiled) return true;
    const QString question = m_host->CompiledOutput().isEmpty() ? QString(str::need_compile_project_) : QString(str::interrorconvertscript);
    QApplication::beep();
    // Without output, OK closes the window and the caller gets nothing, while any other answer
    // returns to the editor.
    if (m_ask.Ask(this, question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) != QMessageBox::Ok) return false;
    FCompiledOutput.clear();
    return true;
}

// Watches the viewports of the editors without consuming anything: the event goes on to the base
// class and then to the editor.
bool TScriptRedactorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // a mouse release in an editor drops the error line and refreshes the status
        for (int t = 0; t < m_registry.Count(); ++t) {
            QsciScintilla *e = Editor(t);
            if (e->viewport() != watched) continue;
            if (FErrorLine.active) ResetErrorLine(e);
            // The filter sees the release before the editor does, so the refresh waits for the
            // next turn of the event loop, when caret and selection are up to date. The editor is
            // the timer's context, which cancels the call if its tab is closed meanwhile.
            QTimer::singleShot(0, e, [this, e] { ShowEditorInfo(e); });
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape and the window's close button both end here, as QDialog turns a close into reject. The
// layout is saved while the panels are still visible, and the result is Accepted just when there
// is compiled output to hand back.
void TScriptRedactorForm::reject()
{
    if (!FormCloseQuery()) return;
    DoFree();
    QDialog::done(FCompiledOutput.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

// Runs once, from reject or else from the destructor; the flag keeps a second call from writing
// the layout of a hidden window over the right one.
void TScriptRedactorForm::DoFree()
{
    if (m_freed) return;
    m_freed = true;
    SaveLayout();
    if (g_current == this) g_current = nullptr;
}

// ---- compile and debug ---------------------------------------------------------------------------------

bool TScriptRedactorForm::CompileScript()
{
    // Compiles the main text for running. Marks of the former compile are removed first,
    // SetRunPoint supplies the new ones, and breakpoints are then sorted by them. It returns false
    // without doing anything while a script runs.
    if (Running()) return false;
    CloseAidWindows(false);
    // Tells OnErrorGet that this is a real compile, whose messages may clear the list and move the
    // caret to an error.
    FHintCompile = false;
    m_panels[4]->setStyleSheet(QStringLiteral("color: maroon"));
    m_panels[4]->setText(str::_script_compiling);
    FErrorLine.active = false;
    for (int t = 0; t < m_registry.Count(); ++t) {
        Editor(t)->markerDeleteAll(kMarkCodeLine);
        RefreshColours(Editor(t));
    }
    const bool ok = m_host->Compile(MM()->text());
    if (ok) {
        for (int t = 0; t < m_registry.Count(); ++t) {
            QsciScintilla *e = Editor(t);
            // A breakpoint on a line with code becomes live, one on a line without code becomes
            // dead. A mark on a comment line thus turns grey, and turns live again when code is
            // put there and the script is compiled. Both kinds are deleted first, so a line
            // carries one of them at most.
            for (int line = 0; line < e->lines(); ++line) {
                const bool marked = LineHasMarker(e, line, kMarkBreakpoint) || LineHasMarker(e, line, kMarkDeadBreakpoint);
                if (!marked) continue;
                e->markerDelete(line, kMarkBreakpoint);
                e->markerDelete(line, kMarkDeadBreakpoint);
                e->markerAdd(line, LineHasMarker(e, line, kMarkCodeLine) ? kMarkBreakpoint : kMarkDeadBreakpoint);
            }
            RefreshColours(e);
        }
    }
    // A compile that leaves the list empty hides the message panel if the option is on; OnErrorGet
    // opens it again with the next message.
    if (Opt(SettingId::PascalScriptRedactor_UseAutoHideInfoWindow, true) && ErrorsLog->topLevelItemCount() == 0 && Panel3->isVisible())
        Action(QStringLiteral("ShowInfoAction"))->setChecked(false);
    m_panels[4]->setText(QString());
    m_panels[4]->setStyleSheet(QString());   // the panel's own colour again
    // The information for hints counts as current after this compile as well, so the next hint or
    // jump needs no compile of its own.
    SetCompileInfoValid(true);
    UpdateActions();
    return ok;
}

// Compiles just to refresh the names and places used by hints and jumps. FHintCompile is set
// around the call so that OnErrorGet neither empties the message list nor pulls the caret to an
// error while the user is typing.
bool TScriptRedactorForm::ProcessCompileForHintData()
{
    if (Running()) return false;   // the engine holds the running script
    FHintCompile = true;
    const bool ok = m_host->Compile(MM()->text());
    FHintCompile = false;
    return ok;
}

// Closes the completion lists of the editors in all tabs. The information window stays open unless
// infoToo is set, which happens when the window itself is about to close.
void TScriptRedactorForm::CloseAidWindows(bool infoToo)
{
    for (EditorAids *a : std::as_const(m_editorAids)) {
        if (a->Completion()) a->Completion()->StronglyCloseComplitedWindow();
        if (infoToo && a->InfoWindow()) a->InfoWindow()->hide();
    }
}

// Tells whether a name stands at the caret and is not part of a comment. The line's end is cut off
// before the word is looked up, and the helpers want row and column counted from 1, hence the
// added ones.
bool TScriptRedactorForm::CaretOnName(QsciScintilla *editor) const
{
    if (!editor) return false;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    QString text = editor->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    if (TCompileInfoClass::GetWordAtPosition(text, index + 1, false).isEmpty()) return false;
    const TEditorAttributes attrs(editor);
    return !script_utils_unit::IsCommentZoneX(&attrs, index + 1, line + 1, &kHighlighter, true);
}

// Jumps from the name at the caret to its declaration, using the compile information of the last
// compile or making it first. Nothing moves when the name is unknown or its declaration has no
// place in a text.
void TScriptRedactorForm::GotoDeclaration()
{
    QsciScintilla *e = ActiveEditor();
    if (!CaretOnName(e)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int tab = PC->currentIndex();
    const QString unit = tab <= 0 ? QString() : redactor_text::GetFileName(PC->tabText(tab), true).toUpper();
    if (!CompileInfoValid()) {
        (void)ProcessCompileForHintData();
        SetCompileInfoValid(true);
    }
    int line = 0, index = 0;
    e->getCursorPosition(&line, &index);
    QString text = e->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    THintGetDataParam answer;
    m_info->GetHintData(text, index + 1, answer, unit, line + 1);
    // Restored before the early return below; each override has to be taken back once, or the wait
    // cursor stays.
    QApplication::restoreOverrideCursor();
    if (answer.Text.isEmpty() || !answer.WithPlace) return;
    TErrorData place;
    place.Text = QStringLiteral("get position");
    place.UnitName = answer.UnitName;
    // A negative position is raised to 0, since converted to unsigned it would become a huge
    // offset.
    place.Position = uint32_t(qMax(0, answer.Position));
    // Shows the place the way an error is shown, but in black on a light background: 15128264 is
    // red 200, green 214, blue 230.
    OpenErrorFile(place, BgrColor(15128264), Qt::black);
}

// Carries out a run or step command. The first call lasts as long as the script: the command
// returns when the run is over, and the part after it cleans up. Commands given during a pause
// arrive as nested calls and take the short way at the top.
void TScriptRedactorForm::RunCommand(const std::function<void()> &command, bool needsCompile)
{
    if (Running()) {   // a paused run takes the command
        command();
        UpdateActions();
        return;
    }
    // Output from an earlier compile is used again, because MMChange would have dropped it after
    // an edit. If compiling fails, the command is not carried out.
    if (needsCompile && m_host->CompiledOutput().isEmpty() && !CompileScript()) return;
    CloseAidWindows(false);
    // Both flags are set by MMChange during the run, so they have to start clean.
    m_recompileAfterRun = false;
    m_changedWhileRunning = false;
    QsciScintilla *active = ActiveEditor();
    command();
    // Checks that the editor is still registered before using the pointer, as tabs may have
    // changed while the command ran.
    if (active && m_registry.IndexOfEditor(active) >= 0) {
        active->markerDeleteAll(kMarkExecLine);
        RefreshColours(active);
    }
    // An edit made during the run could not reset the host then. It is made up for here, and the
    // script is compiled again if the user answered Yes.
    if (m_changedWhileRunning && !Running()) {
        // the compiled script is not the text any more
        m_changedWhileRunning = false;
        m_host->SetData(MM()->text());
        if (m_recompileAfterRun) (void)CompileScript();
        m_recompileAfterRun = false;
    }
    UpdateActions();
}

// Removes a breakpoint of either kind, or adds one. Without a run it is added as live and the next
// successful compile decides whether the line has code; during a run the code marks are known, so
// a line without code gets the dead mark at once.
void TScriptRedactorForm::ToggleBreakpoint(QsciScintilla *editor, int line0)
{
    if (LineHasMarker(editor, line0, kMarkBreakpoint)) editor->markerDelete(line0, kMarkBreakpoint);
    else if (LineHasMarker(editor, line0, kMarkDeadBreakpoint)) editor->markerDelete(line0, kMarkDeadBreakpoint);
    else editor->markerAdd(line0, Running() && !CheckBreakPointForRun(editor, line0 + 1) ? kMarkDeadBreakpoint : kMarkBreakpoint);
    RefreshColours(editor);
}

bool TScriptRedactorForm::CheckBreakPointForRun(QsciScintilla *editor, int line)
{
    // Takes the row counted from 1, while ToggleBreakpoint and the markers count from 0.
    return LineHasMarker(editor, line - 1, kMarkCodeLine);
}

// Passes the error line on just to the editor whose caption matches the one in FErrorLine; the
// others get -1 and show no error colour.
void TScriptRedactorForm::RefreshColours(QsciScintilla *editor)
{
    const int tab = m_registry.IndexOfEditor(editor);
    int errorLine = -1;
    if (FErrorLine.active && tab >= 0 && PC->tabText(tab).toUpper() == FErrorLine.tab) errorLine = FErrorLine.line - 1;
    RefreshLineColours(editor, errorLine, FErrorLine.fore, FErrorLine.back);
}

// Repaints all the editors and ignores the given one, because the coloured line may be in a
// different tab from the one being edited.
void TScriptRedactorForm::ResetErrorLine(QsciScintilla *)
{
    FErrorLine.active = false;
    for (int t = 0; t < m_registry.Count(); ++t) RefreshColours(Editor(t));
}

// Returns 0 when no error line is shown; rows count from 1. The tab name is filled in either way,
// so the return value has to be checked first.
int TScriptRedactorForm::ErrorLine(QString *tabName) const
{
    if (tabName) *tabName = FErrorLine.tab;
    return FErrorLine.active ? FErrorLine.line : 0;
}

// Finds the tab of a unit, with an empty name meaning the main script. With onlyLook it changes
// nothing and answers -1 when the unit is not open; otherwise it activates the tab or opens the
// unit's file. "Unit1" and "unit1.PAS" find the same tab.
int TScriptRedactorForm::FindRedactorByName(const QString &unitName, bool onlyLook)
{
    QString name = unitName.trimmed();
    if (!name.isEmpty() && QFileInfo(name).suffix().compare(QLatin1String("pas"), Qt::CaseInsensitive) != 0) name += QStringLiteral(".pas");
    if (name.isEmpty()) name = PC->tabText(0);
    const QString resolved = unitName.trimmed().isEmpty() ? QString() : m_host->CheckUsesFile(WithoutPas(unitName));
    for (int t = 0; t < PC->count(); ++t) {
        if (PC->tabText(t).toUpper() != name.toUpper()) continue;
        const QString file = m_registry.GetRedactorInfo(t)->FileName;
        // Two folders may hold units of the same name. A tab with a file on disk therefore counts
        // just when its path is the one that the unit search finds; a tab without a file yet is
        // accepted by its caption.
        if (t > 0 && QFileInfo(file).isAbsolute() && QFileInfo::exists(file) && file.toUpper() != resolved.toUpper()) continue;
        if (!onlyLook) PC->setCurrentIndex(t);
        return t;
    }
    if (unitName.trimmed().isEmpty() || onlyLook || !QFileInfo::exists(resolved)) return -1;
    CreateNewRedactor(resolved, true);
    return PC->currentIndex();
}

// Shows a place in the script: activates or opens the tab, moves the caret there and colours the
// line. It serves errors, messages and declarations, which differ by the two colours. A unit that
// cannot be found is passed over.
void TScriptRedactorForm::OpenErrorFile(const TErrorData &data, const QColor &back, const QColor &fore)
{
    const int tab = FindRedactorByName(WithoutPas(data.UnitName), false);
    if (tab < 0) return;
    PC->setCurrentIndex(tab);
    QsciScintilla *e = Editor(tab);
    int column = 0, row = 0;
    redactor_text::CharIndexToRowCol(e->text(), int(data.Position), column, row);
    e->setCursorPosition(row - 1, column - 1);
    e->ensureLineVisible(row - 1);
    // Just one line is coloured in the whole window, so storing the new one and repainting all the
    // tabs also takes the colour off the former line.
    FErrorLine = {true, row, PC->tabText(tab).toUpper(), fore, back};
    for (int t = 0; t < m_registry.Count(); ++t) RefreshColours(Editor(t));
    e->setFocus();
}

// Rebuilds the place from the data that OnErrorGet stored in the item: unit name, position in the
// next role, kind in the third and text in the fourth.
void TScriptRedactorForm::OpenMessage(QTreeWidgetItem *item)
{
    if (!item) return;
    TErrorData d;
    d.Text = item->data(0, Qt::UserRole + 3).toString();
    d.UnitName = item->data(0, Qt::UserRole).toString();
    // Items of the main script carry its caption. It is turned back into an empty name, or the
    // search would add .pas to the caption and find no tab.
    if (d.UnitName == PC->tabText(0).toUpper()) d.UnitName.clear();
    d.Position = item->data(0, Qt::UserRole + 1).toUInt();
    OpenErrorFile(d, BgrColor(4210816), Qt::white);
}

// Keeps the errors, which have kind 0, and deletes the rest. It runs backwards because taking an
// item shifts those after it, and it forgets the current item if that is deleted, so no dead
// pointer is selected afterwards.
void TScriptRedactorForm::ClearNonErrors()
{
    QTreeWidgetItem *focused = ErrorsLog->currentItem();
    for (int i = ErrorsLog->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *it = ErrorsLog->topLevelItem(i);
        if (it->data(0, Qt::UserRole + 2).toInt() != 0) {
            if (it == focused) focused = nullptr;
            delete ErrorsLog->takeTopLevelItem(i);
        }
    }
    if (focused) ErrorsLog->setCurrentItem(focused);
    emit MessagesChanged();
}

// ---- bridge ------------------------------------------------------------------------------------------

int TScriptRedactorForm::TabCount() const { return PC->count(); }
QString TScriptRedactorForm::TabCaption(int tab) const { return PC->tabText(tab); }
int TScriptRedactorForm::ActiveTab() const { return PC->currentIndex(); }

bool TScriptRedactorForm::GetRedactorInfo(int tab, QString &text, QString &filePath) const
{
    const TPageRedactorInfo *info = m_registry.GetRedactorInfo(tab);
    if (!info) return false;
    text = info->Editor->text();
    // The path is empty for the main script and for a unit that has just a generated name, since
    // those have no file to point to.
    filePath = tab > 0 && QFileInfo(info->FileName).isAbsolute() ? info->FileName : QString();
    return true;
}

// The last argument is turned round: without activate the call just looks, with it the unit may
// also be opened from disk.
int TScriptRedactorForm::GetRedactorByName(const QString &fileName, bool activate)
{
    return FindRedactorByName(WithoutPas(fileName), !activate);
}

// Reports live breakpoints alone; a dead one does not stop the script. A tab without an editor
// gives false.
bool TScriptRedactorForm::LineIsBreake(int tab, int row) const
{
    QsciScintilla *e = Editor(tab);
    return e && LineHasMarker(e, row - 1, kMarkBreakpoint);
}

int TScriptRedactorForm::CaretRow(int tab) const
{
    QsciScintilla *e = Editor(tab);
    if (!e) return 0;
    int line = 0, index = 0;
    e->getCursorPosition(&line, &index);
    return line + 1;
}

// Returns the row counted from 1, or -1 for a tab that does not exist.
int TScriptRedactorForm::CharIndexToRow(int tab, int position) const
{
    QsciScintilla *e = Editor(tab);
    if (!e) return -1;
    int column = 0, row = 0;
    redactor_text::CharIndexToRowCol(e->text(), position, column, row);
    return row;
}

// Adds the mark without removing an earlier one, so DeleteAllActioLine has to be called when the
// execution line moves. The line is also unfolded if it is hidden.
void TScriptRedactorForm::AddExecutionMark(int tab, int row)
{
    QsciScintilla *e = Editor(tab);
    if (!e) return;
    e->markerAdd(row - 1, kMarkExecLine);
    e->ensureLineVisible(row - 1);
    FRunLineEditor = e;
    RefreshColours(e);
}

// A negative tab means all of them, and then the remembered editor of the execution line is
// dropped too. Editors without the mark are skipped, which saves repainting them.
void TScriptRedactorForm::DeleteAllActioLine(int tab)
{
    for (int t = 0; t < m_registry.Count(); ++t) {
        if (tab >= 0 && t != tab) continue;
        QsciScintilla *e = Editor(t);
        if (e->markerFindNext(0, 1 << kMarkExecLine) < 0) continue;
        e->markerDeleteAll(kMarkExecLine);
        RefreshColours(e);
    }
    if (tab < 0) FRunLineEditor = nullptr;
}

// Marks a line that has code. Units that are not open in a tab have no gutter and are passed over.
void TScriptRedactorForm::SetRunPoint(const QString &unitName, int position)
{
    const QString unit = WithoutPas(unitName);
    const QString tabName = unit.isEmpty() ? PC->tabText(0) : unit + QStringLiteral(".pas");
    for (int t = 0; t < PC->count(); ++t) {
        if (PC->tabText(t).compare(tabName, Qt::CaseInsensitive) != 0) continue;
        QsciScintilla *e = Editor(t);
        const int row = CharIndexToRow(t, position);
        // Several positions can fall on one line, and Scintilla would store the marker again each
        // time; a later markerDelete takes off just one copy.
        if (!LineHasMarker(e, row - 1, kMarkCodeLine)) e->markerAdd(row - 1, kMarkCodeLine);
        return;
    }
}

// Turns an offset into "row:column", for example "12:5". It looks for the tab without opening one,
// and when neither a tab nor a readable file is found it gives the bare offset as a number.
QString TScriptRedactorForm::MessagePlace(const QString &unitName, uint32_t position)
{
    // The text the compiler read: the open tab's, else the unit's file.
    QString text;
    bool found = false;
    const int tab = FindRedactorByName(WithoutPas(unitName), true);
    if (tab >= 0) {
        text = Editor(tab)->text();
        found = true;
    } else if (!WithoutPas(unitName).isEmpty()) {
        const QString file = m_host->CheckUsesFile(WithoutPas(unitName));
        if (QFileInfo::exists(file))
            text = LoadFileText(file, &found);
    }
    if (!found)
        return QString::number(position);
    int column = 0, row = 0;
    redactor_text::CharIndexToRowCol(text, int(position), column, row);
    return QStringLiteral("%1:%2").arg(row).arg(column);
}

// Takes one message from the engine: puts it in the list, opens the message panel if the option
// asks for it and, for an error of a real compile, goes to its place. An entry with an empty text
// is ignored, even when it asks for clearing.
void TScriptRedactorForm::OnErrorGet(const TErrorData &data)
{
    if (data.Text.isEmpty()) return;
    if (data.Clear) {
        // A compile made for hints leaves the list of the last real compile standing.
        if (!FHintCompile) ErrorsLog->clear();
        emit MessagesChanged();
        return;
    }
    if (data.Text == QLatin1String("clear data")) return;
    const QString unit = WithoutPas(data.UnitName).isEmpty() ? PC->tabText(0).toUpper() : WithoutPas(data.UnitName);
    auto *item = new QTreeWidgetItem(ErrorsLog);
    item->setText(0, QStringLiteral("%1.pas (%2) : %3").arg(unit, MessagePlace(data.UnitName, data.Position), data.Text));
    // OpenMessage and ClearNonErrors read these four roles, so their numbers have to change
    // together.
    item->setData(0, Qt::UserRole, unit);
    item->setData(0, Qt::UserRole + 1, data.Position);
    item->setData(0, Qt::UserRole + 2, int(data.Kind));
    item->setData(0, Qt::UserRole + 3, data.Text);
    const QStyle::StandardPixmap icons[3] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
    // Kind 0 is an error and 1 a warning; kinds of 2 and above share the information icon, which
    // also keeps the index inside the array.
    item->setIcon(0, style()->standardIcon(icons[qMin<int>(data.Kind, 2)]));
    if (data.Kind == 0) item->setForeground(0, Qt::red);
    ErrorsLog->setCurrentItem(item);
    if (Opt(SettingId::PascalScriptRedactor_UseAutoHideInfoWindow, true) && !Panel3->isVisible())
        Action(QStringLiteral("ShowInfoAction"))->setChecked(true);
    // Each error moves the caret in turn, so after several errors the last one reported is shown.
    if (data.Kind == 0 && !FHintCompile) {
        TErrorData open = data;
        open.UnitName = WithoutPas(data.UnitName);
        OpenErrorFile(open, Qt::red, Qt::white);
    }
    emit MessagesChanged();
}

void TScriptRedactorForm::SetRunStatus(bool running, const QString &text)
{
    m_panels[4]->setStyleSheet(running ? QStringLiteral("color: blue") : QString());
    m_panels[4]->setText(running ? text : QString());
}

void TScriptRedactorForm::RefreshActions() { UpdateActions(); }

// Keeps the window alive while a script runs or waits. With a wait time it runs a nested event
// loop until the timer ends it, so clicks, Stop and edits are handled inside this call; that is
// how MMChange can meet a running script.
void TScriptRedactorForm::ProcessEvents(int waitMs)
{
    if (waitMs <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// This method and the three after it feed m_info first and then the matching m_aid function if one
// is set, so such a function finds the window's own information already updated.
void TScriptRedactorForm::CleanupUnits()
{
    m_info->CleanupUnits();
    if (m_aid.cleanupUnits) m_aid.cleanupUnits();
}

void TScriptRedactorForm::AddNewUsesList(const QString &unitName, const QString &usedName)
{
    m_info->AddNewUsesList(unitName, usedName);
    if (m_aid.usesList) m_aid.usesList(unitName, usedName);
}

void TScriptRedactorForm::AddProcPosition(const QString &unitAndName, int firstRow, int lastRow)
{
    m_info->AddProcPosition(unitAndName, firstRow, lastRow);
    if (m_aid.procPosition) m_aid.procPosition(unitAndName, firstRow, lastRow);
}

// Takes the engine's symbols whether or not the compile succeeded; the flag is just passed on.
void TScriptRedactorForm::OnGetCompiledInfo(bool compiled)
{
    m_info->SetData(m_host->Engine().symbols());
    if (m_aid.compiledInfo) m_aid.compiledInfo(compiled);
}

bool TScriptRedactorForm::CompileInfoValid() const { return m_info->IsValid(); }
void TScriptRedactorForm::SetCompileInfoValid(bool valid) { m_info->SetValid(valid); }

// ---- search menu and uses ------------------------------------------------------------------------------

void TScriptRedactorForm::AddUses()
{
    QsciScintilla *e = ActiveEditor();
    if (!e) return;
    const QStringList files = m_ask.OpenFiles(this, str::open_file_dialog_title, UnitsFolder(), QStringLiteral("Pas Files (*.pas)"));
    if (files.isEmpty()) return;
    // Keeps the caret's row and column over the edits. The attributes are read and the list of
    // edits is complete before the first one changes the text.
    int line = 0, index = 0;
    e->getCursorPosition(&line, &index);
    const TEditorAttributes attrs(e);
    ApplyEditsToEditor(e, redactor_text::AddToUsesList(e->text(), &attrs, &kHighlighter, files, e->edgeColumn()));
    e->setCursorPosition(line, index);
    e->setModified(true);
    ShowEditorInfo(e);
}

// Asks again until the input is a whole number or the user cancels, offering the last entry for
// correction.
void TScriptRedactorForm::GotoLine()
{
    QsciScintilla *e = ActiveEditor();
    if (!e) return;
    QString value = QStringLiteral("1");
    while (true) {
        bool ok = false;
        value = m_ask.Input(this, str::_input_int_param_data, str::script_input_line_number, value, &ok);
        if (!ok) return;
        bool isInt = false;
        const int line = value.trimmed().toInt(&isInt);
        if (isInt) {
            // Rows outside the text go to its ends: in a text of 120 lines, 500 gives index 119,
            // and 0 or less gives index 0.
            e->setCursorPosition(qBound(0, line - 1, e->lines() - 1), 0);
            e->ensureLineVisible(line - 1);
            ShowEditorInfo(e);
            return;
        }
    }
}

// Works like GotoLine, but takes an offset into the whole text and converts it to row and column;
// a negative offset is raised to 0.
void TScriptRedactorForm::GotoPosition()
{
    QsciScintilla *e = ActiveEditor();
    if (!e) return;
    QString value = QStringLiteral("1");
    while (true) {
        bool ok = false;
        value = m_ask.Input(this, str::_input_int_param_data, str::_input_int_param_pos, value, &ok);
        if (!ok) return;
        bool isInt = false;
        const int pos = value.trimmed().toInt(&isInt);
        if (isInt) {
            int column = 0, row = 0;
            redactor_text::CharIndexToRowCol(e->text(), qMax(0, pos), column, row);
            e->setCursorPosition(row - 1, column - 1);
            ShowEditorInfo(e);
            return;
        }
    }
}

// ---- the caller's contract ----------------------------------------------------------------------------

bool EditScriptInRedactor(QWidget *parent, const QString &source, const QString &templateFile, QString &result)
{
    // Runs the editor as a modal dialog and returns true when there is compiled output. In the
    // other case result keeps its old value, so the caller's script stays unchanged. The form is
    // read after exec and before delete, since the source and the output live in it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *form = new TScriptRedactorForm(parent);
    form->SetScript(source, templateFile);
    QApplication::restoreOverrideCursor();
    form->exec();
    const bool handed = !form->CompiledOutput().isEmpty();
    if (handed) result = form->ResultSource();
    delete form;
    return handed;
}

} // namespace qx
