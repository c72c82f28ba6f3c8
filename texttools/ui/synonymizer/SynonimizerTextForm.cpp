/*
 * A window with a source editor above and a result editor below: the model runs over the source
 * text, its outcome fills the result, and replaced words there can be changed through a menu. User
 * commands mostly pass through guarded(), which turns exceptions into messages, and then
 * UpdateButtonState(), which works out anew what is enabled. The model's highlight lists and list
 * of replaced words are shared by the lexers, menus, links and export, so they are cleared
 * together with the text they describe. Closing first stops the model, then stores the options,
 * then shuts the commands off.
 */
#include "SynonimizerTextForm.h"

#include "SynHighlighter.h"
#include "SynReplaceWordDialog.h"
#include "SynSearchDialogs.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/TextCodec.h"
#include "foundation/core/ValList.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/SelectRegionForm.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "settings/SettingsStore.h"
#include "shell/reports/OfficeFunctions.h"
#include "shell/services/ShellServices.h"
#include "shell/services/WebAddresses.h"
#include "shell/ui/OptForm.h"
#include "texttools/synonymizer/SynAltMenu.h"
#include "texttools/synonymizer/SynMorphology.h"
#include "texttools/synonymizer/SynTextTools.h"
#include "texttools/synonymizer/SynWordChars.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace qx {

// One object for the whole program, made at the first call. A window copies it in its constructor,
// so hooks set later reach just the windows made after that.
SynWindowHooks &DefaultSynWindowHooks()
{
    static SynWindowHooks hooks;
    return hooks;
}

// Unlike the hooks these are not copied: the window asks for them at the moment of use, so a
// plugin registered late still works in a window that is already open.
SynWindowPlugins &SynonimizerPlugins()
{
    static SynWindowPlugins plugins;
    return plugins;
}

void RegisterSynonimizerWindow()
{
    RegisterServiceFactory(kServiceSynonimizer, [] { return new TSynonimizerTextForm; });
}

} // namespace qx

namespace {

const QString kSyn = QStringLiteral("Synonimizer");

// Taken anew at each call, so an option changed while the window is open counts from the next
// question on. A caller that needs several values which belong together should keep one snapshot.
qx::TSettingsSnapshot currentSettings()
{
    if (qx::TSettingsStore *store = qx::TSettingsStore::Instance())
        return store->Snapshot();
    // Without the program's store: the defaults.
    qx::TSettingsStore defaults(QDir(QDir::tempPath()).filePath(QStringLiteral("qx-syn-defaults-unused.ini")));
    return defaults.Snapshot();
}

// Fills in the first %s alone, so a "%s" inside the argument stays as it is. A text without the
// mark comes back unchanged.
QString formatS(QString text, const QString &arg)
{
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    return text;
}

// Works on its own copy: hooks already set stay, the empty ones get the real dialogs, and the
// shared defaults remain untouched. The window can then call a hook without first asking whether
// it is there.
qx::SynWindowHooks withDefaults(qx::SynWindowHooks hooks)
{
    if (!hooks.message)
        hooks.message = [](QWidget *parent, const QString &text) { qx::ShowMessageBox(parent, text); };
    if (!hooks.confirm)
        hooks.confirm = [](QWidget *parent, const QString &text) {
            return qx::ShowMessageBox(parent, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
        };
    if (!hooks.openFileName)
        hooks.openFileName = [](QWidget *parent) {
            return QFileDialog::getOpenFileName(parent, qx::str::synopendialogtitle, QString(),
                                                qx::str::text_files_filter.Text());
        };
    // An empty word means cancelled; DoExecuteHelpMenuIten() then changes nothing.
    if (!hooks.askWord)
        hooks.askWord = [](QWidget *parent) {
            TSynonimizerReplaceToSpecifyWordForm dialog(parent);
            return dialog.exec() == QDialog::Accepted ? dialog.Word() : QString();
        };
    if (!hooks.question)
        hooks.question = [](QWidget *parent, const QString &text) {
            return qx::ShowMessageBox(parent, text, TDefaultMessageBox::mWarning, TDefaultMessageBox::mYesNo) == TDefaultMessageBox::mrYes;
        };
    if (!hooks.pickSynonym)
        hooks.pickSynonym = [](QWidget *parent, const TValList *synonyms, const QString &word) {
            // The picker only reads the list it is given.
            TSelectRegionForm dialog(parent, const_cast<TValList *>(synonyms), word);
            if (dialog.exec() != QDialog::Accepted)
                return QString();
            const qx::TIElementReg *row = dialog.FocusedRow();
            return row ? row->Name : QString();
        };
    if (!hooks.searchDialog)
        hooks.searchDialog = [](QWidget *parent, bool replace, qx::synonymizer::SynSearchDialogState &state) {
            TSynSearchTextForm dialog(parent, replace, state);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            // Reached after OK alone, so a cancelled dialog leaves the caller's state as it was.
            state = dialog.State();
            return true;
        };
    if (!hooks.confirmReplace)
        hooks.confirmReplace = [](QWidget *parent, const QString &found, const QRect &match) {
            TSynConfirmReplaceForm dialog(parent, found, match);
            dialog.exec();
            // The number is the place in SynReplaceAnswer: Yes 0, No 1, YesToAll 2, Cancel 3.
            // searchReplaceIn() compares with these numbers, so the order of the enum must not
            // change without it.
            return int(dialog.Answer());
        };
    if (!hooks.saveFileName)
        hooks.saveFileName = [](QWidget *parent, const QString &proposed) {
            // The overwrite question is the window's own.
            return QFileDialog::getSaveFileName(parent, qx::str::synsavedialogtitle, proposed,
                                                qx::str::any_files_filter.Text(), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        };
    return hooks;
}

// Sets a long text at once. setText empties the undo history afterwards, so the editor need not record
// the text first; nor is the insertion reported piece by piece (each report copies the text once more as
// a QString): one textChanged follows instead.
void setWholeText(QsciScintilla *e, const QString &text)
{
    // The old mask is kept, since the editor needs its own set of notifications back once the text
    // is in.
    const long mask = e->SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK);
    e->SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, 0L);
    e->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0L);
    e->setText(text);
    e->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1L);
    e->SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, mask);
    // With the notifications off the editor did not report the change. UpdateButtonState() hangs
    // on this signal and would otherwise still judge by the text before.
    emit e->textChanged();
}

} // namespace

// The order of the steps matters: the model must exist before buildWidgets(), which hands its word
// lists to the lexers, and the lexers and editors before their looks and options are loaded. The
// hooks are completed in the initializer list, ahead of any code that could ask for one.
TSynonimizerTextForm::TSynonimizerTextForm(QWidget *parent, std::unique_ptr<qx::SynRunModel> model)
    : TServiceWindow(parent), m_model(std::move(model)), m_hooks(withDefaults(qx::DefaultSynWindowHooks()))
{
    setObjectName(QStringLiteral("TSynonimizerTextForm"));
    setWindowTitle(QStringLiteral("Синонимайзер текста"));
    if (!m_model)
        m_model = std::make_unique<qx::SynRunModel>(currentSettings());
    buildWidgets();
    LoadFormLanguage(this);

    connect(m_model.get(), &qx::SynRunModel::RunBeginEnd, this, &TSynonimizerTextForm::OnBeginEndAnaliz);
    connect(m_model.get(), &qx::SynRunModel::RunFinished, this, [this](const QString &text, const QString &msg) {
        // Fills the result in one go; a run can deliver a long text.
        setWholeText(m_result, text);
        if (QAction *stop = OwnAction(QStringLiteral("StopAction")))
            stop->setEnabled(false);
        // UpdateButtonState() copies this button's state to StopAction, so the two are switched
        // off together.
        OwnCommands().Button(QStringLiteral("StopAnaliz"))->setEnabled(false);
        // The run's end step emits this: its message comes once the step has returned.
        if (!msg.isEmpty())
            qx::AfterWorkerStep(this, [this, msg] { message(msg); });
    });
    // The window counts as loaded whether or not a message came along; the status panel then shows
    // what the engine has.
    connect(m_model.get(), &qx::SynRunModel::InitFinished, this, [this](const QString &msg) {
        SetLoadState(Loaded);
        if (!msg.isEmpty())
            qx::AfterWorkerStep(this, [this, msg] { message(msg); });
        ShowStartDataInfo();
        UpdateButtonState();
    });

    DoLoadOptionsHigl();
    loadOptions();
    m_source->clear();
    m_result->clear();
    m_wordAvailable = MSWordIsInstallrd();
    // Set before the start, so that an InitFinished arriving early is not overwritten by Loading.
    SetLoadState(Loading);
    (void)m_model->StartInitialize();
    UpdateButtonState();
}

TSynonimizerTextForm::~TSynonimizerTextForm()
{
    // The shutdown deletes windows without closing them: stop and save here.
    FormCloseQuery();
}

// Building -------------------------------------------------------------------------------------------------

QAction *TSynonimizerTextForm::addAction(const char *name, const QString &caption, const QKeySequence &key, int tag,
                                         std::function<void()> run)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("Tag", tag);
    // The key works while the window or a child of it has the focus. That needs the action to be
    // attached to the window, which the QWidget::addAction call below does; without it the
    // shortcut would not fire.
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // guarded() lets no exception out, so the states are brought up to date after a failed command
    // too.
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        guarded(run);
        UpdateButtonState();
    });
    QWidget::addAction(action);
    return HoldCommand(action);
}

// The editor owns its lexer through the parent. The lexer gets the address of the model's word
// list, not a copy: words added or removed there show up after the next restyling without being
// handed over.
QsciScintilla *TSynonimizerTextForm::makeEditor(const char *name, TSynHighlighter *&lexer, qx::SynHighlightWords &words)
{
    auto *e = new QsciScintilla(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setUtf8(true);
    e->setIndentationsUseTabs(false);
    e->setTabWidth(4);
    e->setMarginWidth(1, 0);
    // Starting at 1 and tracking lets the horizontal range grow with the lines that are shown,
    // where a fixed default width would offer scrolling past short texts.
    e->setScrollWidth(1);
    e->setScrollWidthTracking(true);
    e->setWrapMode(QsciScintilla::WrapNone);
    // F1 is no key of these editors.
    e->SendScintilla(QsciScintilla::SCI_CLEARCMDKEY, long(Qt::Key_F1));
    lexer = new TSynHighlighter(&words, e);
    e->setLexer(lexer);
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    // One menu serves both editors, so it has to be set up for this one before it opens:
    // ResultPopupMenuPopup() notes the editor and works out the items' states.
    connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint &at) {
        ResultPopupMenuPopup(e);
        m_popup->popup(e->mapToGlobal(at));
    });
    connect(e, &QsciScintilla::textChanged, this, &TSynonimizerTextForm::UpdateButtonState);
    // Without tracking, moves arrive only while a button is held, and the hand cursor over
    // replaced words could not follow the mouse. Mouse events of the editor go to its viewport,
    // hence the filter there.
    e->viewport()->setMouseTracking(true);
    e->viewport()->installEventFilter(this);
    return e;
}

void TSynonimizerTextForm::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Commands.
    using K = QKeySequence;
    // The commands are made before the menus and tool buttons, because menuItem() below looks up
    // its command by name at once and reads the shortcut from it.
    addAction("StartAction", QString(), K(Qt::Key_F9), 0, [this] { StartAnalizClick(); });
    // Asks the stop button rather than the action itself and passes that button on, so the key
    // does the same as a click on it.
    addAction("StopAction", QString(), K(Qt::CTRL | Qt::Key_F2), 0, [this] {
        if (OwnCommands().Button(QStringLiteral("StopAnaliz"))->isEnabled())
            m_model->StopRun(OwnCommands().Button(QStringLiteral("StopAnaliz")));
    });
    addAction("NewProjectAction", QString(), K(Qt::CTRL | Qt::Key_N), 0, [this] { NewProjectClick(); });
    addAction("OpenOriginalSource", QStringLiteral("&Загрузить текст оригинала из файла"), K(Qt::CTRL | Qt::Key_O), 0,
              [this] { OpenOriginalSourceExecute(); });
    addAction("SaveOriginalSource", QStringLiteral("Сохранить оригинальный текст как"),
              K(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 0, [this] { SaveOriginalSourceExecute(0); });
    addAction("SaveResultSource", QStringLiteral("&Сохранить результат текста как"), K(Qt::CTRL | Qt::Key_S), 1,
              [this] { SaveOriginalSourceExecute(1); });
    // The number picks text and form: 0 source plain, 1 result plain, 2 result with highlighting,
    // 3 source with highlighting. PasteResultSourceInWordExecute() uses it as an index too.
    addAction("PasteResultSourceInWord", QString(), K(Qt::CTRL | Qt::Key_W), 1,
              [this] { PasteResultSourceInWordExecute(1); });
    addAction("PasteResultSourceHiglInWord", QString(), K(Qt::CTRL | Qt::ALT | Qt::Key_W), 2,
              [this] { PasteResultSourceInWordExecute(2); });
    addAction("PasteOriginalSourceInWord", QString(), K(Qt::CTRL | Qt::SHIFT | Qt::Key_W), 0,
              [this] { PasteResultSourceInWordExecute(0); });
    addAction("PasteOriginalSourceHiglInWord", QString(), K(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_W), 3,
              [this] { PasteResultSourceInWordExecute(3); });
    addAction("GetBaseControllerForm", QStringLiteral("&Управление базами словарей"),
              K(Qt::CTRL | Qt::SHIFT | Qt::Key_B), 0, [this] { ShowDataBaseList(); });
    addAction("BlackListControllerForm", QStringLiteral("&Отобразить окно управления черным списком"),
              K(Qt::ALT | Qt::Key_B), 0, [this] { DoShowBlackListControllerForm(); });
    addAction("ControlCurrentDataBase", QStringLiteral("&Управление текущей активной базой"), K(Qt::CTRL | Qt::Key_D),
              0, [this] {
                  try {
                      (void)ShowBaseControllerForm(m_model->Engine().CurrentBaseFile);
                  } catch (const std::exception &) {
                      // errors of the base editor are its own
                  }
              });
    addAction("RestoreHigkihtWords", QStringLiteral("Очистить подсветку слов"), K(), 0, [this] { RestoreHigkihtWords(); });
    addAction("ActionFind", QStringLiteral("&Найти"), K(Qt::CTRL | Qt::Key_F), 0, [this] { ActionFindExecute(); });
    addAction("ActionFindNext", QStringLiteral("&Найти далее"), K(Qt::Key_F3), 0, [this] { ActionFindNextExecute(); });
    addAction("ActionFindPrev", QString(), K(Qt::SHIFT | Qt::Key_F3), 0, [this] { ActionFindPrevExecute(); });
    addAction("ActionReplace", QString(), K(Qt::CTRL | Qt::Key_R), 0, [this] { ActionReplaceExecute(); });
    // One command per text tool, under the tool's own name. The Latin-1 bytes live until the call
    // ends, which is enough because addAction() makes a QString of them; the handler keeps its own
    // copy of the name.
    for (const QString &tool : qx::synonymizer::SynTextToolNames())
        addAction(tool.toLatin1().constData(), QString(), K(), 0, [this, tool] { RunTextTool(tool); });

    // Tool bar.
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    // An empty `run` makes a button without a click handler of this kind: the save button merely
    // opens its menu, and the stop button is connected on its own below.
    auto button = [this](const char *name, const QString &caption, const QString &hint, std::function<void()> run,
                         const char *icon) {
        auto *b = new QToolButton(m_toolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(qx::ThemeIcon(QLatin1String(icon)));
        // A button without a caption shows just its icon, and the hint has to say what it does.
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        if (run)
            connect(b, &QToolButton::clicked, this, [this, run = std::move(run)] {
                guarded(run);
                UpdateButtonState();
            });
        m_toolbar->addWidget(b);
        return HoldCommand(b);
    };
    button("NewProject", QString(), QStringLiteral("Создать новое рабочее место (Ctrl+N)"), [this] { NewProjectClick(); },
           "document-new");
    button("OpenOriginalFile", QString(), QStringLiteral("Загрузить оригинал текста из файла (Ctrl+O)"),
           [this] { OpenOriginalSourceExecute(); }, "document-open");
    QToolButton *save = button("SaveButtonTool", QString(), QStringLiteral("Сохранить текст(ы) как"), nullptr,
                               "document-save-as");
    m_saveMenu = new QMenu(save);
    m_saveMenu->setObjectName(QStringLiteral("SavePopupMenu"));
    // A menu item has no code of its own. It triggers the window's command, so the checks and the
    // error handling there apply to it as well, and it shows that command's shortcut.
    auto menuItem = [this](QMenu *menu, const char *name, const QString &caption, const char *runs) {
        QAction *item = menu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        QAction *target = OwnAction(QString::fromLatin1(runs));
        item->setShortcut(target->shortcut());
        item->setShortcutContext(Qt::WidgetShortcut); // the action itself owns the key
        connect(item, &QAction::triggered, target, &QAction::trigger);
        return item;
    };
    menuItem(m_saveMenu, "N18", QStringLiteral("&Сохранить оригинал текста как"), "SaveOriginalSource");
    menuItem(m_saveMenu, "N19", QStringLiteral("&Сохранить результат текста как"), "SaveResultSource");
    save->setMenu(m_saveMenu);
    // The button has no action of its own, so a click anywhere on it opens the menu.
    save->setPopupMode(QToolButton::InstantPopup);
    QToolButton *word = button("PasteResultInWordTool", QString(), QStringLiteral("Передать текст результата в Microsoft Word"),
                               [this] { PasteResultSourceInWordExecute(1); }, "x-office-document");
    m_wordMenu = new QMenu(word);
    m_wordMenu->setObjectName(QStringLiteral("ExportInWordResultPopupMenu"));
    menuItem(m_wordMenu, "N20", QStringLiteral("&Передать текст результата в Microsoft Word"), "PasteResultSourceInWord");
    menuItem(m_wordMenu, "MicrosoftWord1", QStringLiteral("&Передать текст результата (с форматированием) в Microsoft Word"),
             "PasteResultSourceHiglInWord");
    m_wordMenu->addSeparator();
    menuItem(m_wordMenu, "MicrosoftWord2", QStringLiteral("&Передать текст оригинала в Microsoft Word"),
             "PasteOriginalSourceInWord");
    word->setMenu(m_wordMenu);
    // Here the click itself sends the plain result and the arrow part opens the menu.
    word->setPopupMode(QToolButton::MenuButtonPopup);
    auto enableLikeActions = [this](QMenu *menu) {
        // The items are actions of their own and do not follow the commands they trigger. Their
        // states are therefore copied each time the menu is about to open, after the commands'
        // states have been refreshed.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            UpdateButtonState();
            static const QHash<QString, QString> runs = {
                {QStringLiteral("N18"), QStringLiteral("SaveOriginalSource")},
                {QStringLiteral("N19"), QStringLiteral("SaveResultSource")},
                {QStringLiteral("N20"), QStringLiteral("PasteResultSourceInWord")},
                {QStringLiteral("MicrosoftWord1"), QStringLiteral("PasteResultSourceHiglInWord")},
                {QStringLiteral("MicrosoftWord2"), QStringLiteral("PasteOriginalSourceInWord")}};
            for (QAction *item : menu->actions())
                if (QAction *target = OwnAction(runs.value(item->objectName())))
                    item->setEnabled(target->isEnabled());
        });
    };
    enableLikeActions(m_saveMenu);
    enableLikeActions(m_wordMenu);
    button("StartAnaliz", QStringLiteral("Старт"), QStringLiteral("Начать обработку текста (F9)"),
           [this] { StartAnalizClick(); }, "media-playback-start");
    QToolButton *stop = button("StopAnaliz", QString(), QStringLiteral("Остановить обработку текста (Ctrl+F2)"), nullptr,
                               "media-playback-stop");
    stop->setEnabled(false);
    connect(stop, &QToolButton::clicked, this, [this, stop] { m_model->StopRun(stop); });
    m_toolbar->addSeparator();
    button("ToolButton5", QString(), QStringLiteral("Поиск по тексту"), [this] { ActionFindExecute(); },
           "edit-find");
    button("ToolButton6", QString(), QStringLiteral("Найти следующее вхождение"), [this] { ActionFindNextExecute(); },
           "go-next");
    layout->addWidget(m_toolbar);

    // Status panel (run summary and links).
    m_statusPanel = new QFrame(this);
    m_statusPanel->setObjectName(QStringLiteral("Panel1"));
    auto *statusLayout = new QVBoxLayout(m_statusPanel);
    statusLayout->setContentsMargins(6, 6, 6, 6);
    m_statusLabel = new QLabel(m_statusPanel);
    m_statusLabel->setObjectName(QStringLiteral("UpdatesStatua"));
    m_statusLabel->setTextFormat(Qt::RichText);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The links are commands, not pages: the link text goes to UpdatesStatuaAnchorClick(), which
    // chooses by it.
    connect(m_statusLabel, &QLabel::linkActivated, this, [this](const QString &link) {
        guarded([&] { UpdatesStatuaAnchorClick(link); });
        UpdateButtonState();
    });
    connect(m_statusLabel, &QLabel::linkHovered, this, [this](const QString &link) {
        // While the model is busy a click on a link does nothing, so no hint is offered either.
        if (link.isEmpty() || m_model->Busy())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), qx::SynStatusLinkHint(link), m_statusLabel);
    });
    statusLayout->addWidget(m_statusLabel);
    m_statusPanel->hide();
    layout->addWidget(m_statusPanel);

    // Progress panel (during a run).
    m_progressPanel = new QFrame(this);
    m_progressPanel->setObjectName(QStringLiteral("Panel2"));
    auto *progressLayout = new QVBoxLayout(m_progressPanel);
    m_labelSyn = new QLabel(m_progressPanel);
    m_labelSyn->setObjectName(QStringLiteral("LabelSyn"));
    auto *sizeRow = new QHBoxLayout;
    auto *label1 = new QLabel(QStringLiteral("Размер отработанного текста:"), m_progressPanel);
    label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(m_progressPanel);
    m_label2->setObjectName(QStringLiteral("Label2"));
    sizeRow->addWidget(label1);
    sizeRow->addWidget(m_label2, 1);
    m_progress = new QProgressBar(m_progressPanel);
    m_progress->setObjectName(QStringLiteral("ProgressSyn"));
    m_progress->setRange(0, 100);
    progressLayout->addWidget(m_labelSyn);
    progressLayout->addLayout(sizeRow);
    progressLayout->addWidget(m_progress);
    m_progressPanel->hide();
    layout->addWidget(m_progressPanel);

    // Editors.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_source = makeEditor("OriginalSource", m_sourceLexer, m_model->SourceWords());
    m_result = makeEditor("ResultSource", m_resultLexer, m_model->ResultWords());
    m_splitter->addWidget(m_source);
    m_splitter->addWidget(m_result);
    m_splitter->setChildrenCollapsible(false);
    // Sent when the user drags the handle, not by setSizes(), so the correction made in
    // applySplitterRule() does not call itself again.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { applySplitterRule(); });
    layout->addWidget(m_splitter, 1);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("ProcessTimer"));
    // Five looks a second at the model's progress; the timer runs from the beginning of a run to
    // its end.
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &TSynonimizerTextForm::processTimerTimer);

    // Context menu of both editors.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("ResultPopupMenu"));
    struct Item {
        const char *name;
        const char16_t *caption;
        int tag;
        QKeySequence key;
        bool separatorAfter;
    };
    // The tags are the case numbers of N1Click(), while the order of the table is the order on the
    // screen; that is why 12 stands before 10. A new entry needs a free tag and a case of its own.
    const Item items[] = {
        {"N1", u"&Отменить", 0, K(Qt::CTRL | Qt::Key_Z), false},
        {"N2", u"&Повторить", 1, K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true},
        {"N4", u"&Копировать", 2, K(Qt::CTRL | Qt::Key_C), false},
        {"N5", u"&Вырезать", 3, K(Qt::CTRL | Qt::Key_X), false},
        {"N6", u"&Вставить", 4, K(Qt::CTRL | Qt::Key_V), true},
        {"N7", u"&Удалить", 5, K(), false},
        {"N10", u"&Удалить слово", 6, K(Qt::SHIFT | Qt::Key_Delete), false},
        {"N12", u"&Удалить строку", 7, K(Qt::ALT | Qt::Key_Delete), true},
        {"N9", u"&Выделить всё", 8, K(Qt::CTRL | Qt::Key_A), false},
        {"N14", u"&Выделить следующий синоним", 9, K(Qt::ALT | Qt::Key_Right), true},
        {"N22", u"&Перенос строк по словам", 12, K(), false},
        {"N15", u"&Загрузить из файла", 10, K(), false},
        {"N17", u"&Добавить слово в черный список", 11, K(Qt::CTRL | Qt::Key_B), true},
    };
    for (const Item &it : items) {
        // This separator gets a name so that ResultPopupMenuPopup() can hide it together with the
        // load item, which belongs to the source editor.
        if (it.tag == 10) {
            QAction *sep = m_popup->addSeparator();
            sep->setObjectName(QStringLiteral("N15sep"));
        }
        QAction *a = m_popup->addAction(QString::fromUtf16(it.caption));
        a->setObjectName(QString::fromLatin1(it.name));
        HoldCommand(a);
        a->setProperty("Tag", it.tag);
        // The key is there to be shown. The context limits it to the menu itself, so it is not
        // taken away from the editors, which handle undo, copy and the like on their own.
        a->setShortcut(it.key);
        a->setShortcutContext(Qt::WidgetShortcut);
        if (it.tag == 12)
            a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            // The editor the menu was last set up for wins over the focus, since an open menu can
            // draw the focus away from the editor it was opened on.
            QsciScintilla *editor = m_popupEditor ? m_popupEditor : activeEditor();
            guarded([&] { N1Click(editor, a->property("Tag").toInt()); });
            UpdateButtonState();
        });
        if (it.separatorAfter)
            m_popup->addSeparator();
    }
    QAction *settings = m_popup->addAction(QStringLiteral("&Параметры сервиса"));
    settings->setObjectName(QStringLiteral("N25"));
    connect(settings, &QAction::triggered, this, [] {
        if (TOptForm *form = TOptForm::Instance())
            form->ShowOptionsForm(13, false);
    });
    // The editors' own keys of the menu (word deletion, black list, next synonym).
    for (QsciScintilla *e : {m_source, m_result}) {
        for (const char *name : {"N10", "N12", "N14", "N17"}) {
            // Each editor has its own action per key, so the handler knows which editor the key
            // was pressed in. Item states such as that of the black-list entry depend on the word
            // at the caret and are worked out at the key press, because the menu was not opened to
            // do so.
            auto *key = new QAction(e);
            QAction *item = OwnAction(QString::fromLatin1(name));
            key->setShortcut(item->shortcut());
            key->setShortcutContext(Qt::WidgetShortcut);
            connect(key, &QAction::triggered, this, [this, e, item] {
                ResultPopupMenuPopup(e);
                if (item->isEnabled())
                    guarded([&] { N1Click(e, item->property("Tag").toInt()); });
                UpdateButtonState();
            });
            e->addAction(key);
        }
    }

    m_baseMenu = new QMenu(this);
    m_baseMenu->setObjectName(QStringLiteral("SelectBaseMenu"));
}

// Helpers ------------------------------------------------------------------------------------------------

void TSynonimizerTextForm::guarded(const std::function<void()> &command)
{
    // Commands run as Qt slots, and an exception must not travel through the event loop. A command
    // can therefore report a failure by throwing; its text is read as UTF-8, the form that
    // toStdString() gives.
    try {
        command();
    } catch (const std::exception &e) {
        message(QString::fromUtf8(e.what()));
    } catch (...) {
        message(QStringLiteral("Unknown error"));
    }
}

void TSynonimizerTextForm::message(const QString &text)
{
    m_hooks.message(this, text);
}

void TSynonimizerTextForm::setStatusHtml(const QString &html)
{
    m_statusLabel->setText(html);
    m_statusPanel->show();
}

// Falls back to the source when neither editor has the focus. TargetEditor() falls back to the
// result, so the two cannot be exchanged.
QsciScintilla *TSynonimizerTextForm::activeEditor() const
{
    return m_result->hasFocus() ? m_result : m_source;
}

void TSynonimizerTextForm::restyle()
{
    m_sourceLexer->Invalidate();
    m_resultLexer->Invalidate();
}

// States -------------------------------------------------------------------------------------------------

void TSynonimizerTextForm::UpdateButtonState()
{
    // FormCloseQuery() has switched the commands off for good; a late call would turn some of them
    // on again.
    if (m_closed)
        return;
    qx::SynButtonInputs in;
    in.initState = m_model->Engine().InitState();
    in.busy = m_model->Busy();
    in.sourceEmpty = m_source->length() == 0;
    // During a run the list counts as empty and is not even read.
    in.replacedEmpty = in.busy || m_model->Replaced().empty();
    in.wordAvailable = m_wordAvailable;
    in.currentBaseFile = m_model->Engine().CurrentBaseFile;
    in.searchText = SearchState().searchText;
    // One table for actions, buttons and editors alike. A name may belong to an action, to a
    // button or to both, hence the two lookups; the editors are set further down, as their focus
    // needs care.
    const QHash<QString, bool> states = qx::SynButtonStates(in);
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it.key() == u"StopAction")
            continue; // follows the stop button
        if (QAction *a = OwnAction(it.key()))
            a->setEnabled(it.value());
        if (QAbstractButton *b = OwnCommands().Button(it.key()))
            b->setEnabled(it.value());
    }
    const bool sourceOn = states.value(QStringLiteral("OriginalSource"));
    const bool resultOn = states.value(QStringLiteral("ResultSource"));
    // An editor switched off (a run) would hand the focus on, out of this window and its keys (Ctrl+F2
    // stops the run): the window keeps the focus itself meanwhile and gives it back afterwards.
    if ((!sourceOn && m_source->hasFocus()) || (!resultOn && m_result->hasFocus())) {
        m_focusBack = m_source->hasFocus() ? m_source : m_result;
        setFocus(Qt::OtherFocusReason);
    }
    m_source->setEnabled(sourceOn);
    m_result->setEnabled(resultOn);
    // Waits until both editors are on again. The focus goes back only if the window itself still
    // has it: a user who has moved on to something else meanwhile is not pulled back. The note is
    // dropped in either case.
    if (sourceOn && resultOn && m_focusBack) {
        if (hasFocus())
            m_focusBack->setFocus(Qt::OtherFocusReason);
        m_focusBack = nullptr;
    }
    // The plain word button sends the result; with only the highlighted form possible it opens its menu.
    if (QAction *stop = OwnAction(QStringLiteral("StopAction")))
        stop->setEnabled(OwnCommands().Button(QStringLiteral("StopAnaliz"))->isEnabled());
}

void TSynonimizerTextForm::RefreshCommandStates(const QString &step)
{
    // The main menu's groups ask for these before they copy the window's states.
    if (step == u"UpdateButtonState")
        UpdateButtonState();
    else if (step == u"CombuteTextActionsNames")
        CombuteTextActionsNames();
}

// True means that the name belongs to this window, not that anything ran: a command that is
// disabled at the moment is skipped and still answers true. The table is needed because method
// names and action names differ, as in StartActionExecute and StartAction.
bool TSynonimizerTextForm::RunCommand(const QString &method, int tag)
{
    static const QHash<QString, QString> byMethod = {
        {QStringLiteral("GetBaseControllerFormExecute"), QStringLiteral("GetBaseControllerForm")},
        {QStringLiteral("BlackListControllerFormExecute"), QStringLiteral("BlackListControllerForm")},
        {QStringLiteral("ControlCurrentDataBaseExecute"), QStringLiteral("ControlCurrentDataBase")},
        {QStringLiteral("RestoreHigkihtWords"), QStringLiteral("RestoreHigkihtWords")},
        {QStringLiteral("RestoreHigkihtWordsExecute"), QStringLiteral("RestoreHigkihtWords")},
        {QStringLiteral("StartActionExecute"), QStringLiteral("StartAction")},
        {QStringLiteral("StopActionExecute"), QStringLiteral("StopAction")},
        {QStringLiteral("ActionFind"), QStringLiteral("ActionFind")},
        {QStringLiteral("ActionFindNext"), QStringLiteral("ActionFindNext")},
        {QStringLiteral("ActionFindPrev"), QStringLiteral("ActionFindPrev")},
        {QStringLiteral("ActionReplace"), QStringLiteral("ActionReplace")},
    };
    if (QAction *action = OwnAction(byMethod.value(method))) {
        UpdateButtonState();
        if (action->isEnabled())
            action->trigger();
        return true;
    }
    if (method == u"DoGoToDownLoadDicts") {
        guarded([this] { DoGoToDownLoadDicts(); });
        return true;
    }
    if (method == u"CombuteTextActionsNames") {
        CombuteTextActionsNames();
        return true;
    }
    // The tools' states depend on which editor is the target and on its text, so they are
    // refreshed right before the test.
    if (qx::synonymizer::SynTextToolNames().contains(method)) {
        CombuteTextActionsNames();
        if (OwnAction(method)->isEnabled())
            OwnAction(method)->trigger();
        return true;
    }
    if (method == u"DoLoadOptionsHigl") {
        DoLoadOptionsHigl();
        return true;
    }
    (void)tag;
    return false;
}

void TSynonimizerTextForm::showEvent(QShowEvent *event)
{
    TServiceWindow::showEvent(event);
    // Once, at the first show: the splitter has no real height before that. Later shows keep what
    // the user has dragged.
    if (!m_placed) {
        m_placed = true;
        placeEditors();
    }
    UpdateButtonState();
    CombuteTextActionsNames();
}

// Runs ---------------------------------------------------------------------------------------------------

void TSynonimizerTextForm::StartAnalizClick()
{
    // The button's state is refreshed and then serves as the test, so F9, the tool button and the
    // main menu follow one rule. Without the refresh a state from before the last change could
    // decide.
    UpdateButtonState();
    if (!OwnCommands().Button(QStringLiteral("StartAnaliz"))->isEnabled())
        return;
    (void)m_model->StartRun(m_source->text(), currentSettings());
}

// Called by the model at both ends of a run. The start clears what the last run left and locks the
// editors; the end undoes the lock and shows the summary. Calls that come after the window was
// closed are dropped.
void TSynonimizerTextForm::OnBeginEndAnaliz(bool start)
{
    if (m_closed)
        return;
    QAbstractButton *stop = OwnCommands().Button(QStringLiteral("StopAnaliz"));
    if (start) {
        m_statusPanel->hide();
        m_progress->setValue(0);
        m_labelSyn->setText(qx::str::preperetostartsynonimize);
        m_label2->setText(qx::BytesToText(0));
        m_model->SourceWords().Clear();
        m_model->ResultWords().Clear();
        m_progressPanel->show();
        // Goes with the cleared lists. A number left from the last run could happen to equal the
        // new count, and the timer would then skip a repaint.
        m_restyledWords = 0;
        m_timer->start();
        // The source must stay as it was handed to the run, because the highlighting is drawn over
        // this text.
        m_source->setReadOnly(true);
        m_result->clear();
        m_result->setReadOnly(true);
        // Must come before UpdateButtonState() at the end, which copies the state to StopAction
        // and so makes Ctrl+F2 work.
        stop->setEnabled(true);
        restyle();
    } else {
        m_timer->stop();
        m_progressPanel->hide();
        // The engine's summary takes the place of the progress panel; its links lead to
        // UpdatesStatuaAnchorClick().
        m_statusLabel->setText(m_model->Engine().GetOperationStringStatus());
        m_statusPanel->show();
        m_source->setReadOnly(false);
        m_result->setReadOnly(false);
        stop->setEnabled(false);
        restyle();
    }
    UpdateButtonState();
}

// The window asks for the progress at its own pace, so a fast run cannot flood it with updates.
void TSynonimizerTextForm::processTimerTimer()
{
    m_labelSyn->setText(m_model->StatusText());
    m_label2->setText(qx::BytesToText(m_model->Position()));
    m_progress->setValue(m_model->Percent());
    // New highlight words since the last tick repaint what the editors show.
    const int words = m_model->SourceWords().Count() + m_model->ResultWords().Count();
    // The count is a cheap test for news: 12 + 9 = 21 words at the last tick and 13 + 10 = 23 now
    // bring a repaint, while an equal sum leaves the editors alone.
    if (words != m_restyledWords) {
        m_restyledWords = words;
        restyle();
    }
}

void TSynonimizerTextForm::ShowStartDataInfo()
{
    m_progressPanel->hide();
    setStatusHtml(qx::SynStartDataInfoHtml(m_model->Engine()));
}

void TSynonimizerTextForm::NewProjectClick()
{
    // LoadOriginalFile() comes this way too, so the state is refreshed here and not left to the
    // caller.
    UpdateButtonState();
    if (!OwnCommands().Button(QStringLiteral("NewProject"))->isEnabled())
        return;
    m_source->clear();
    m_result->clear();
    m_model->SourceWords().Clear();
    m_model->ResultWords().Clear();
    m_statusPanel->hide();
    m_progressPanel->hide();
    // The entries describe words of the result that has just been cleared. Kept, they would still
    // feed the alternatives menu and the list of replaced words.
    m_model->ClearReplaced();
    ShowStartDataInfo();
    restyle();
}

void TSynonimizerTextForm::RestoreHigkihtWords()
{
    // A run fills these lists itself, so they are not touched while one is going on.
    if (m_model->Busy())
        return;
    m_model->SourceWords().Clear();
    m_model->ResultWords().Clear();
    // The texts stay but lose their link to the run: without replaced words ResultSourceMouseUp()
    // no longer opens the alternatives menu until another run fills the list.
    m_model->ClearReplaced();
    restyle();
}

// Files --------------------------------------------------------------------------------------------------

bool TSynonimizerTextForm::LoadOriginalFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // UTF-8 where valid, else Windows-1251; each line without its trailing blanks.
    QStringList lines = qx::DecodeText(file.readAll()).split(u'\n');
    for (QString &line : lines) {
        // Splitting at the line feed leaves the carriage return of a Windows line end on each
        // line.
        if (line.endsWith(u'\r'))
            line.chop(1);
        qsizetype end = line.size();
        // For "a", tab, "b", blank, tab the end moves from 5 back to 3, and the tab left inside
        // becomes four blanks, the editors' tab width. A line of blanks alone becomes empty.
        while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
            --end;
        line.truncate(end);
        line.replace(u'\t', QStringLiteral("    "));
    }
    // The old work is cleared only now, after the file has been read: if it cannot be opened, the
    // method has returned above and both texts are still there.
    NewProjectClick();
    m_source->setText(lines.join(u'\n'));
    return true;
}

void TSynonimizerTextForm::OpenOriginalSourceExecute()
{
    UpdateButtonState();
    if (!OwnAction(QStringLiteral("OpenOriginalSource"))->isEnabled())
        return;
    const QString path = m_hooks.openFileName(this);
    if (path.isEmpty())
        return;
    // Cancelling is silent, a file that cannot be opened is not: the exception ends as a message
    // in guarded().
    if (!LoadOriginalFile(path))
        throw std::runtime_error(("Cannot open file " + path).toStdString());
}

void TSynonimizerTextForm::SaveOriginalSourceExecute(int tag)
{
    UpdateButtonState();
    if (!OwnAction(QStringLiteral("SaveResultSource"))->isEnabled())
        return;
    // Tag 0 means the source, any other value the result; the same test picks the editor below.
    const QString path = m_hooks.saveFileName(this, tag == 0 ? QStringLiteral("original.txt") : QStringLiteral("result.txt"));
    if (path.isEmpty())
        return;
    // The default file dialog is told not to ask about overwriting, so the question is put here,
    // once, and also for names that come from another hook.
    if (QFileInfo::exists(path) &&
        !m_hooks.confirm(this, formatS(qx::str::file_is_exists_rewrite, path)))
        return;
    QString error;
    const QsciScintilla *editor = tag == 0 ? m_source : m_result;
    // Written as UTF-8, which LoadOriginalFile() tries first, so a saved text can be loaded again.
    // When the error has no text, the path at least says which file failed.
    if (!qx::SaveFileAtomic(path, editor->text().toUtf8(), &error))
        message(error.isEmpty() ? path : error);
}

// Word processor -----------------------------------------------------------------------------------------

QByteArray TSynonimizerTextForm::ExportRtf(int tag) const
{
    // 3 is the source with highlighting; any other tag exports the result.
    const bool source = tag == 3;
    const QString text = (source ? m_source : m_result)->text();
    const TSynHighlighter *lexer = source ? m_sourceLexer : m_resultLexer;
    const qx::SynHighlightStyle &look = lexer->Look();
    QVector<qx::RtfRun> runs;
    // With highlighting switched off the list of runs stays empty and the text goes out without
    // word formats.
    if (look.on)
        for (const qx::SynWordSpan &span :
             qx::SynHighlightSpans(text, source ? m_model->SourceWords() : m_model->ResultWords())) {
            qx::RtfRun run;
            run.start = span.start;
            run.length = span.length;
            run.foreground = look.foreground;
            // White is left out rather than written as a background of its own.
            if (look.background != 0xFFFFFF)
                run.background = look.background;
            run.bold = look.bold;
            run.italic = look.italic;
            run.underline = look.underline;
            run.strikeOut = look.strikeOut;
            runs.push_back(run);
        }
    return qx::StyledTextToRtf(text, runs);
}

void TSynonimizerTextForm::PasteResultSourceInWordExecute(int tag)
{
    UpdateButtonState();
    // Indexed by the tag, so the order must match the numbers given in buildWidgets(). The range
    // test below stands first in its condition and keeps a wrong tag from reaching the table.
    static const char *const names[] = {"PasteOriginalSourceInWord", "PasteResultSourceInWord",
                                        "PasteResultSourceHiglInWord", "PasteOriginalSourceHiglInWord"};
    if (tag < 0 || tag > 3 || !OwnAction(QString::fromLatin1(names[tag]))->isEnabled())
        return;
    QString text;
    if (tag == 0)
        text = m_source->text();
    else if (tag == 1)
        text = m_result->text();
    else
        text = QString::fromLatin1(ExportRtf(tag));
    // The second argument tells RTF (tags 2 and 3) from plain text (0 and 1). The RTF bytes travel
    // in a QString through Latin-1, one character per byte.
    if (!SentDataToWord(text, tag > 1))
        message(qx::str::erroringetassestomsword);
}

// Status links and bases -----------------------------------------------------------------------------------

void TSynonimizerTextForm::UpdatesStatuaAnchorClick(const QString &link)
{
    // The links start commands that read or change the engine and the word lists, which belong to
    // the run while the model is busy.
    if (m_model->Busy())
        return;
    if (link.startsWith(QStringLiteral("base:"))) {
        // Cuts the five characters of "base:", so "base:main" names the file "main". With nothing
        // behind the colon the exception becomes a message, as the caller runs this inside
        // guarded().
        const QString file = link.mid(5);
        if (file.isEmpty())
            throw std::runtime_error("No DataBase selected!");
        (void)ShowBaseControllerForm(file);
    } else if (link == u"selectbase") {
        // Rebuilt for each click, so that the check mark shows the base in use now.
        CreateDataBaseList();
        m_baseMenu->popup(QCursor::pos());
    } else if (link == u"replasedwords") {
        ShowAllReplacedWords();
    } else if (link == u"selsynonim") {
        if (m_result->isEnabled()) {
            selectNextHighlighted(m_result);
            m_result->setFocus();
        }
    } else if (link == u"initself") {
        m_statusPanel->hide();
        m_progressPanel->hide();
        // The same order as in the constructor: the state first, then the start. InitFinished
        // brings the status panel back.
        SetLoadState(Loading);
        (void)m_model->StartInitialize();
    } else if (link == u"proghelp") {
        if (qx::TShellServices *shell = qx::TShellServices::Instance())
            shell->N16Click();
    }
}

void TSynonimizerTextForm::CreateDataBaseList()
{
    // Clearing deletes the items the menu made before, together with their connections. A handler
    // that captured its item can therefore not run for an item that is gone.
    m_baseMenu->clear();
    for (const qx::SynBaseMenuEntry &entry : qx::SynBaseMenuEntries(m_model->Engine())) {
        if (entry.separator) {
            m_baseMenu->addSeparator();
            continue;
        }
        QAction *item = m_baseMenu->addAction(entry.caption);
        item->setObjectName(entry.name);
        // This entry opens the list of bases and stands for none itself, so it gets no check mark,
        // file or tag.
        if (entry.name == u"shbaselist") {
            connect(item, &QAction::triggered, this, [this] { guarded([this] { ShowDataBaseList(); }); });
            continue;
        }
        item->setCheckable(true);
        item->setChecked(entry.checked);
        item->setEnabled(entry.enabled);
        item->setToolTip(entry.hint);
        // The hint serves twice: as tool tip and as the file name that SelectDataBaseToWork()
        // reads back from the item. Other wording in the hint would break the selection.
        item->setData(entry.hint);
        item->setProperty("Tag", entry.tag);
        connect(item, &QAction::triggered, this, [this, item] {
            guarded([&] { SelectDataBaseToWork(item); });
            UpdateButtonState();
        });
    }
}

void TSynonimizerTextForm::SelectDataBaseToWork(QAction *item)
{
    const QString file = item->data().toString();
    // The menu may have been open while things changed, so the conditions are tested again at the
    // choice. Entries with a tag above 0 or without a file are not switched to.
    if (!item->isEnabled() || item->property("Tag").toInt() > 0 || file.isEmpty() || m_model->Busy())
        return;
    const QString path = m_model->Engine().BaseFilePath(file);
    // The engine is asked for a new base only when its file exists; otherwise the current one
    // stays and the exception becomes a message.
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("DB File [%1] not found!").arg(file).toStdString());
    m_model->Engine().SetNewCurrentDataBase(file, false);
    ShowStartDataInfo();
    m_model->Engine().SaveDataBasesList();
}

bool TSynonimizerTextForm::ShowBaseControllerForm(const QString &file)
{
    // An empty plugin slot is a normal case: the user gets a message and the caller false.
    // Otherwise the answer is the plugin's own.
    if (const auto &open = qx::SynonimizerPlugins().baseController)
        return open(this, file);
    message(qx::str::synwindownotinbuild);
    return false;
}

void TSynonimizerTextForm::ShowDataBaseList()
{
    if (m_model->Busy())
        return;
    if (const auto &open = qx::SynonimizerPlugins().dataBasesList)
        open(this);
    else
        message(qx::str::synwindownotinbuild);
}

void TSynonimizerTextForm::DoShowBlackListControllerForm()
{
    TSynonimizer &engine = m_model->Engine();
    if (!engine.BlackList() || m_model->Busy())
        return;
    const auto &open = qx::SynonimizerPlugins().linesEditor;
    if (!open) {
        message(qx::str::synwindownotinbuild);
        return;
    }
    // The lines editor gets a copy of the entries as text and hands the changed lines back through
    // the callback. The callback asks the model for the engine when it runs, and it needs this
    // window to be alive then.
    open(this, qx::BlackListLines(*engine.BlackList()),
         [this](const QStringList &lines) { qx::SaveBlackListFromNewList(m_model->Engine(), lines); });
}

void TSynonimizerTextForm::ShowAllReplacedWords()
{
    if (m_model->Busy() || m_model->Replaced().empty())
        return;
    const auto &open = qx::SynonimizerPlugins().linesViewer;
    if (!open) {
        message(qx::str::synwindownotinbuild);
        return;
    }
    open(this, qx::str::captionoflistwordactions, qx::ReplacedWordsLines(m_model->Replaced()));
}

void TSynonimizerTextForm::DoGoToDownLoadDicts()
{
    QString site;
    if (qx::TSettingsStore *store = qx::TSettingsStore::Instance())
        site = store->Endpoint(QString::fromLatin1(qx::kMakerSiteEndpoint));
    // The path below begins with a slash of its own, so trailing ones are cut first. An address of
    // slashes alone ends up empty and is treated like a missing one.
    while (site.endsWith(u'/'))
        site.chop(1);
    if (site.isEmpty()) {
        message(qx::str::synnodownloadpage);
        return;
    }
    if (qx::TShellServices *shell = qx::TShellServices::Instance())
        (void)shell->GoToWebPage(site + QStringLiteral("/quorvex/dicts/"));
}

// Highlighting and settings ------------------------------------------------------------------------------

void TSynonimizerTextForm::DoLoadOptionsHigl()
{
    const qx::SynHighlightStyles looks = qx::SynHighlightStylesFrom(currentSettings());
    m_sourceLexer->SetLook(looks.source);
    m_resultLexer->SetLook(looks.result);
}

void TSynonimizerTextForm::loadOptions()
{
    // No stored height: the editors share the window once it is laid out (first show).
    m_options = qx::SynWindowOptions::Load(qx::SynWindowOptionsPath(m_model->Engine()), -1);
    // Wrapping is by words or off; saveOptions() stores just this yes or no.
    m_source->setWrapMode(m_options.originalWordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    m_result->setWrapMode(m_options.resultWordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    // The state is shared by the windows of this class, so loading here also sets what another
    // open window will search with. The search text itself is not among the stored values and
    // stays as it is.
    qx::synonymizer::SynSearchDialogState &state = SearchState();
    state.backwards = m_options.searchBackwards;
    state.caseSensitive = m_options.searchCaseSensitive;
    state.fromCaret = m_options.searchFromCaret;
    state.selectionOnly = m_options.searchSelectionOnly;
    state.wholeWords = m_options.searchWholeWords;
    state.regex = m_options.searchRegex;
    state.searchHistory = qx::synonymizer::SearchHistoryFromText(m_options.searchHistory);
    state.replaceHistory = qx::synonymizer::SearchHistoryFromText(m_options.replaceHistory);
}

void TSynonimizerTextForm::placeEditors()
{
    const int total = m_splitter->height() - m_splitter->handleWidth();
    // With a splitter 605 high and a handle of 5 there are 600 to share: no stored height (-1)
    // gives 300 and 300, a stored 450 gives 450 and 150, a stored 900 is cut to 600 and 0. The
    // splitter rule then has the last word.
    const int source = m_options.originalSourceHeight < 0 ? total / 2 : std::min(m_options.originalSourceHeight, total);
    m_splitter->setSizes({source, std::max(0, total - source)});
    applySplitterRule();
}

void TSynonimizerTextForm::applySplitterRule()
{
    const QList<int> sizes = m_splitter->sizes();
    // Both editors must be in the splitter before their heights can be compared.
    if (sizes.size() != 2)
        return;
    const qx::SynEditorHeights now{sizes[0], sizes[1]};
    const qx::SynEditorHeights next = qx::SynSplitterRule(now);
    // Sets the sizes only when the rule changes them, so a position it accepts is left as the user
    // dragged it.
    if (next.source != now.source || next.result != now.result)
        m_splitter->setSizes({next.source, next.result});
}

void TSynonimizerTextForm::saveOptions()
{
    m_options.originalWordWrap = m_source->wrapMode() != QsciScintilla::WrapNone;
    m_options.resultWordWrap = m_result->wrapMode() != QsciScintilla::WrapNone;
    // A window that was not shown has no real heights; the height loaded before is then written
    // back instead of a meaningless one.
    if (m_splitter->sizes().size() == 2 && m_placed)
        m_options.originalSourceHeight = m_splitter->sizes().at(0);
    const qx::synonymizer::SynSearchDialogState &state = SearchState();
    m_options.searchBackwards = state.backwards;
    m_options.searchCaseSensitive = state.caseSensitive;
    m_options.searchFromCaret = state.fromCaret;
    m_options.searchSelectionOnly = state.selectionOnly;
    m_options.searchWholeWords = state.wholeWords;
    m_options.searchRegex = state.regex;
    m_options.searchHistory = qx::synonymizer::SearchHistoryToText(state.searchHistory);
    m_options.replaceHistory = qx::synonymizer::SearchHistoryToText(state.replaceHistory);
    (void)m_options.Save(qx::SynWindowOptionsPath(m_model->Engine()));
}

// Context menu -------------------------------------------------------------------------------------------

QString TSynonimizerTextForm::WordAtCaret(QsciScintilla *editor) const
{
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    // A caret strictly inside a selection gives no word, because the user then means the
    // selection. A caret at either end of it still counts, and so does the usual case after a word
    // was selected.
    if (editor->hasSelectedText()) {
        int l1, i1, l2, i2;
        editor->getSelection(&l1, &i1, &l2, &i2);
        const bool after = line > l1 || (line == l1 && index >= i1);
        const bool before = line < l2 || (line == l2 && index <= i2);
        if (after && before && !(line == l2 && index == i2) && !(line == l1 && index == i1))
            return {};
    }
    const QString text = editor->text(line);
    // QScintilla gives the index in characters of the line.
    const qsizetype at = std::clamp<qsizetype>(index, 0, text.size());
    // Grows in both directions from the caret. In "старый дом" index 8 gives start 7 and end 10,
    // "дом"; index 6, just behind the first word, still gives "старый". With no word character on
    // either side both ends stay at the caret and the word is empty.
    qsizetype start = at, end = at;
    while (start > 0 && qx::synonymizer::IsWordChar(text[start - 1]))
        --start;
    while (end < text.size() && qx::synonymizer::IsWordChar(text[end]))
        ++end;
    return text.mid(start, end - start);
}

void TSynonimizerTextForm::selectNextHighlighted(QsciScintilla *editor)
{
    const qx::SynHighlightWords &words = editor == m_source ? m_model->SourceWords() : m_model->ResultWords();
    const QString text = editor->text();
    // The editor counts UTF-8 bytes, the spans QString indices. In "дом кот" a Cyrillic letter
    // takes two bytes, so the caret before "кот" is at byte 7 but index 4.
    const qx::Utf8Positions bytes(text);
    const long caret = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const qsizetype from = bytes.IndexOf(int(caret));
    for (const qx::SynWordSpan &span : qx::SynHighlightSpans(text, words)) {
        // The search goes from the caret to the end of the text and does not start over at the
        // top; with no word left nothing changes.
        if (span.start < from)
            continue;
        const long start = bytes.ByteOf(span.start);
        // The second position becomes the caret. It ends up behind the word, so the next call goes
        // on to the following one instead of finding this one again.
        editor->SendScintilla(QsciScintilla::SCI_SETSEL, start, long(bytes.ByteOf(span.start + span.length)));
        // A word near or beyond the window's edges comes to the middle.
        const int line = int(editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
        const int top = editor->firstVisibleLine();
        const int visible = int(editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
        if (line < top + 2 || line > top + visible - 2)
            editor->setFirstVisibleLine(std::max(0, line - visible / 2));
        return;
    }
}

// Sets the menu up for one editor: which items show, what they say and whether they are enabled.
// The editor keys and N1Click() call it without opening the menu, to get current states. With the
// engine not ready, a run going on or the editor off, the items are disabled.
void TSynonimizerTextForm::ResultPopupMenuPopup(QsciScintilla *editor)
{
    m_popupEditor = editor;
    const bool ok = editor && editor->isEnabled() && m_model->Engine().InitState() == 2 && !m_model->Busy();
    const bool source = editor == m_source;
    TValList *black = m_model->Engine().BlackList();
    const QString word = ok ? WordAtCaret(editor) : QString();
    for (QAction *a : m_popup->actions()) {
        if (a->isSeparator()) {
            if (a->objectName() == u"N15sep")
                a->setVisible(source);
            continue;
        }
        const QString name = a->objectName();
        bool enabled = ok;
        if (ok) {
            if (name == u"N1")
                enabled = editor->isUndoAvailable();
            else if (name == u"N2")
                enabled = editor->isRedoAvailable();
            else if (name == u"N4" || name == u"N5" || name == u"N7")
                enabled = editor->hasSelectedText();
            else if (name == u"N6") {
                // The clipboard may offer no data object at all, hence the test for null before
                // its text is asked for.
                const QMimeData *data = QApplication::clipboard()->mimeData();
                enabled = data && data->hasText();
            } else if (name == u"N17")
                enabled = !word.isEmpty() && black && !black->ValExists(word.toUpper());
        }
        a->setEnabled(enabled);
        if (name == u"N14")
            a->setText(source ? qx::str::doselectnextword : qx::str::doselnextsynonimresult);
        else if (name == u"N15")
            a->setVisible(source);
        else if (name == u"N17")
            a->setText(enabled ? formatS(qx::str::addspecifywordtoblacklist, word) : qx::str::addwordtoblacklistwords.Text());
        else if (name == u"N22")
            a->setChecked(editor && editor->wrapMode() != QsciScintilla::WrapNone);
    }
}

void TSynonimizerTextForm::N1Click(QsciScintilla *editor, int tag)
{
    if (!editor)
        return;
    // Works out the states afresh and then acts only on an enabled item, so menu and keys cannot
    // do what the menu would not offer at this moment.
    ResultPopupMenuPopup(editor);
    QAction *item = nullptr;
    // The test for a valid tag is needed because a missing property reads as 0, which is the tag
    // of Undo; the settings item carries none.
    for (QAction *a : m_popup->actions())
        if (!a->isSeparator() && a->property("Tag").isValid() && a->property("Tag").toInt() == tag &&
            a->objectName() != u"N25")
            item = a;
    if (!item || !item->isEnabled())
        return;
    switch (tag) {
    case 0: editor->undo(); break;
    case 1: editor->redo(); break;
    case 2: editor->copy(); break;
    case 3: editor->cut(); break;
    case 4: editor->paste(); break;
    case 5: editor->removeSelectedText(); break;
    // Goes to the word's beginning first, so that from the middle of a word the part left of the
    // caret goes too. Bracketed as one undo step.
    case 6:
        editor->beginUndoAction();
        editor->SendScintilla(QsciScintilla::SCI_WORDLEFT);
        editor->SendScintilla(QsciScintilla::SCI_DELWORDRIGHT);
        editor->endUndoAction();
        break;
    case 7: editor->SendScintilla(QsciScintilla::SCI_LINEDELETE); break;
    case 8: editor->selectAll(); break;
    case 9: selectNextHighlighted(editor); break;
    // A failure is thrown, not shown here; the callers run this method inside guarded().
    case 10: {
        const QString path = m_hooks.openFileName(this);
        if (!path.isEmpty() && !LoadOriginalFile(path))
            throw std::runtime_error(("Cannot open file " + path).toStdString());
        break;
    }
    case 11: {
        const QString word = WordAtCaret(editor);
        // Written at once: a confirmed addition is not lost when the window closes.
        if (qx::AddWordToBlackList(m_model->Engine(), word))
            message(formatS(qx::str::wordisaddedtoblacklist, word.toLower()));
        break;
    }
    // Turns the editor's present mode round and does not trust the check mark, which is only set
    // when the menu is prepared.
    case 12: {
        const bool wrap = editor->wrapMode() == QsciScintilla::WrapNone;
        editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        break;
    }
    default: break;
    }
}

// Closing ------------------------------------------------------------------------------------------------

void TSynonimizerTextForm::FormCloseQuery()
{
    // closeEvent() and the destructor both come here; after the first time there is nothing left
    // to stop or save.
    if (m_closed)
        return;
    qx::BusyCursor busy;
    // Stops a run or an initialisation without a message and waits for it, serving its GUI-thread steps.
    m_model->Shutdown();
    m_timer->stop();
    saveOptions();
    // Set after the shutdown, since steps served while waiting still need a working window. From
    // here on UpdateButtonState() and OnBeginEndAnaliz() return at once, and the commands switched
    // off below stay off.
    m_closed = true;
    for (const QString &name : OwnCommands().Names())
        if (QAction *a = OwnAction(name))
            a->setEnabled(false);
}

void TSynonimizerTextForm::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
}

// The alternatives menu -----------------------------------------------------------------------------------

namespace {

// The byte position under a viewport point (-1: none).
long positionAt(QsciScintilla *editor, const QPoint &point)
{
    return editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE, long(point.x()), long(point.y()));
}

} // namespace

bool TSynonimizerTextForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the source editor's viewport as well, and that editor is made first,
    // hence the test of m_result before it is used.
    if (m_result && watched == m_result->viewport()) {
        if (event->type() == QEvent::MouseMove)
            ResultSourceMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The point is copied out now: the event no longer exists when the timer calls back.
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // After the editor has put its caret at the click.
            QTimer::singleShot(0, this, [this, at] { guarded([this, at] { ResultSourceMouseUp(at); }); });
        }
    }
    // The events are only watched; the editor still gets them and places its caret itself.
    return TServiceWindow::eventFilter(watched, event);
}

bool TSynonimizerTextForm::CursorInWordReplaced(QsciScintilla *editor, const QPoint &point) const
{
    if (!editor || !editor->lexer())
        return false;
    // A point that is not close to a character belongs to no word, even if a replaced word ends
    // the same line.
    const long pos = positionAt(editor, point);
    if (pos < 0)
        return false;
    // Inside a selection the user is working with the selection, so it does not count as a
    // replaced word. The end is exclusive: for bytes 10 to 16, position 15 is inside and 16 is
    // not.
    if (editor->hasSelectedText()) {
        const long from = editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        const long to = editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
        if (pos >= from && pos < to)
            return false;
    }
    // Style 1 is what the lexer gives to words of its list, so the test reads the painted text and
    // needs it to be styled already.
    return editor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos) == 1;
}

void TSynonimizerTextForm::ResultSourceMouseMove(const QPoint &point)
{
    // The option is asked first, so with the menu switched off the position under the mouse is not
    // looked up at all.
    const bool hand = currentSettings().Bool(kSyn, QStringLiteral("useresulthelpmenu")) &&
                      CursorInWordReplaced(m_result, point);
    m_result->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TSynonimizerTextForm::ResultSourceMouseUp(const QPoint &point)
{
    // The same two tests as for the hand cursor, so a click opens the menu where the hand was
    // shown, provided that a finished run has left replaced words.
    if (m_model->Busy() || m_model->Replaced().empty() ||
        !currentSettings().Bool(kSyn, QStringLiteral("useresulthelpmenu")) || !CursorInWordReplaced(m_result, point))
        return;
    // Made at the first use and filled again for each click.
    if (!m_helpMenu) {
        m_helpMenu = new QMenu(this);
        m_helpMenu->setObjectName(QStringLiteral("ResultTextHelpMenu"));
    }
    QPoint at;
    bool built = false;
    // A menu that cannot be built just does not open. A message box would be out of place, as the
    // user has merely clicked into the text.
    try {
        built = CreateResultHelpMenu(m_helpMenu, at);
    } catch (...) {
        built = false;
    }
    if (built)
        m_helpMenu->popup(at);
}

// Fills the menu for the word at the caret and sets `at` to the screen point for opening it. False
// means that there is nothing to show, and `at` may then be unset.
bool TSynonimizerTextForm::CreateResultHelpMenu(QMenu *menu, QPoint &at)
{
    menu->clear();
    const QString word = WordAtCaret(m_result);
    if (word.isEmpty())
        return false;
    int line = 0, index = 0;
    m_result->getCursorPosition(&line, &index);
    const long caret = m_result->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const long start = m_result->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, caret, long(true));
    const int x = int(m_result->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, start));
    const int y = int(m_result->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, start));
    const int height = int(m_result->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, long(line)));
    at = m_result->viewport()->mapToGlobal(QPoint(x, y + height));

    const qx::TSettingsSnapshot settings = currentSettings();
    qx::synonymizer::AltMenuInput in;
    in.word = word;
    in.caretLine = line;
    in.lineCount = m_result->lines();
    // The menu is built straight from the model's list, and the tag in a command is later used as
    // an index into that same list.
    in.replaced = &m_model->Replaced();
    in.blackList = m_model->Engine().BlackList();
    in.morphology = m_model->Engine().GetMorphy();
    in.formsGroup = settings.Bool(kSyn, QStringLiteral("getallformssyn")) &&
                    settings.Bool(kSyn, QStringLiteral("useresulthelpmenu"));
    const qx::synonymizer::AltMenu model = qx::synonymizer::BuildAltMenu(in);
    // A std::function, because the lambda calls itself for submenus and needs a name for that.
    // Capturing it by reference is enough, as it runs only within this method; the click handlers
    // capture the window and their item instead.
    std::function<void(QMenu *, const std::vector<qx::synonymizer::AltMenuItem> &)> fill =
        [this, &fill](QMenu *into, const std::vector<qx::synonymizer::AltMenuItem> &items) {
            for (const qx::synonymizer::AltMenuItem &item : items) {
                if (item.separator) {
                    into->addSeparator();
                    continue;
                }
                if (item.submenu) {
                    QMenu *sub = into->addMenu(item.caption);
                    sub->setObjectName(item.name);
                    sub->menuAction()->setObjectName(item.name);
                    fill(sub, item.children);
                    continue;
                }
                QAction *a = into->addAction(item.caption);
                a->setObjectName(item.name);
                a->setEnabled(item.enabled);
                // The command travels inside the item, and DoExecuteHelpMenuIten() unpacks it at
                // the click. The menu model itself is gone by then.
                a->setData(item.command.ToVariant());
                connect(a, &QAction::triggered, this, [this, a] { guarded([this, a] { DoExecuteHelpMenuIten(a); }); });
            }
        };
    fill(menu, model.items);
    return !menu->isEmpty();
}

void TSynonimizerTextForm::ReplaceWordInRedactor(QsciScintilla *editor, const QString &newWord)
{
    const QString word = WordAtCaret(editor);
    if (word.isEmpty())
        return;
    // The callers pass the new word in lower case, so the old one goes in along with it to give
    // the result its capital.
    const QString text = qx::synonymizer::KeepCapital(word, newWord);
    const long caret = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    // The editor finds the word's ends itself, in bytes, by its own set of word characters; the
    // word read above serves for the test and the capital.
    const long start = editor->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, caret, long(true));
    const long end = editor->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, caret, long(true));
    const QByteArray utf8 = text.toUtf8();
    editor->beginUndoAction();
    // Replacing through the target leaves the selection out of it. The length is in bytes: "дом"
    // counts 6, not 3.
    editor->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, start, end);
    editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, long(utf8.size()), utf8.constData());
    // Puts the caret at the new word's beginning, so that WordAtCaret() finds it for the next
    // command.
    editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, start);
    editor->endUndoAction();
}

void TSynonimizerTextForm::DoExecuteHelpMenuIten(QAction *item)
{
    // Carries out one entry of the alternatives menu. Restoring, deleting and black-listing finish
    // in their own branch; the others settle on a new word and share the end of the method, where
    // text, list of replaced words and highlighting are changed together.
    const qx::synonymizer::AltCommand c = qx::synonymizer::AltCommand::FromVariant(item ? item->data() : QVariant());
    if (c.IsEmpty())
        return;
    qx::BusyCursor busy;
    QString newWord;
    bool agree = false;
    // Puts c.sub back into the text and returns before the common end, so the list of replaced
    // words and the highlight list stay as they are.
    if (c.kind == u"RESTORE") {
        if (c.value != c.sub)
            ReplaceWordInRedactor(m_result, c.sub.toLower());
        return;
    } else if (c.kind == u"SETNEWSYN") {
        newWord = c.sub;
        agree = true;
    } else if (c.kind == u"REPLACE") {
        // Leaves `agree` false: this word is put in as the menu offers it, without being fitted to
        // the old one.
        newWord = c.sub;
    } else if (c.kind == u"REPLACEANY") {
        if (!m_hooks.askWord)
            return;
        const QString typed = m_hooks.askWord(this);
        if (typed.isEmpty())
            return;
        // Upper case is the form in which the words are compared with c.value below; the text gets
        // them in lower case with the old word's capital.
        newWord = typed.toUpper();
        agree = true;
    } else if (c.kind == u"ACTION" && c.sub == u"DELETEWORD") {
        // From the word's beginning to its end, as one undo step. The list of replaced words is
        // not changed by this.
        m_result->beginUndoAction();
        const long caret = m_result->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        m_result->SendScintilla(QsciScintilla::SCI_GOTOPOS,
                                m_result->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, caret, long(true)));
        m_result->SendScintilla(QsciScintilla::SCI_DELWORDRIGHT);
        m_result->endUndoAction();
        return;
    } else if (c.kind == u"ACTION" && c.sub == u"TOBLACKLIST") {
        // Written at once, as the context menu's black-list command.
        if (qx::AddWordToBlackList(m_model->Engine(), c.value))
            message(formatS(qx::str::wordisaddedtoblacklist, c.value.toLower()));
        return;
    } else if (c.kind == u"ACTION" && c.sub == u"VIEWFORMNEWSYN") {
        // The tag is an index into the replaced words and comes from a menu item, so it is checked
        // against the list's present size before use.
        if (c.tag < 0 || size_t(c.tag) >= m_model->Replaced().size())
            return;
        const QString chosen =
            m_hooks.pickSynonym(this, qx::synonymizer::EntrySynonymList(&m_model->Replaced(), c.tag).get(), c.value.toLower());
        if (chosen.isEmpty())
            return;
        newWord = chosen.toUpper();
        agree = true;
    } else {
        return;
    }
    // Asked here and again after the agreement below, which may turn the new word back into the
    // one that is already there.
    if (newWord == c.value)
        return;
    // Only words marked for it are fitted to the form of the old one, and only with the option on.
    // The random choice is passed in from the engine instead of being made here.
    if (agree && currentSettings().Bool(QStringLiteral("SynonimizerphpMorphyLib"), QStringLiteral("usephpmorphy")))
        newWord = qx::synonymizer::AgreeWord(newWord, c.value, m_model->Engine().GetMorphy(),
                                             [this](int32_t n) { return m_model->Engine().PickRandom(n); });
    if (newWord == c.value)
        return;
    ReplaceWordInRedactor(m_result, newWord.toLower());
    const qx::synonymizer::AltApply applied = qx::synonymizer::ApplyNewWord(&m_model->Replaced(), c.tag, newWord);
    // The highlighting goes by words, not by places: taking the old word out would remove the
    // paint from its other occurrences too. It therefore goes only when ApplyNewWord() says so.
    if (applied.unhighlight)
        m_model->ResultWords().Remove(c.value);
    m_model->ResultWords().Add(newWord);
    // Both steps follow the change of the word list, so the new word is painted at once.
    if (m_resultLexer)
        m_resultLexer->Invalidate();
    m_result->recolor();
}

// Text tools ----------------------------------------------------------------------------------------------

void TSynonimizerTextForm::CombuteTextActionsNames()
{
    // Captions and states depend on the target editor and go out of date when the focus moves, so
    // callers run this again before they use the actions.
    QsciScintilla *editor = TargetEditor();
    const QString which = editor == m_source ? qx::str::originaltextdataedit.Text() : qx::str::resulttextdataedit.Text();
    // Matched by position with SynTextToolNames(): the order must be the same, and a ninth tool
    // would need a ninth pattern here.
    const TProgramString *patterns[] = {&qx::str::clearnomatchspacesenuaction, &qx::str::getallprodlogenieonnewline,
                                        &qx::str::dosortalllinesasesc,         &qx::str::dosortalllinesasdesc,
                                        &qx::str::clearallbreaklines,          &qx::str::creatpredlogenieclearbreakandspace,
                                        &qx::str::replacenumberstonumberstext, &qx::str::mixeralltextdata};
    const bool enabled = editor->isEnabled() && !editor->text().isEmpty() && !m_model->Busy();
    const QStringList &names = qx::synonymizer::SynTextToolNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        QAction *a = OwnAction(names[i]);
        a->setText(formatS(patterns[i]->Text(), which));
        a->setEnabled(enabled);
    }
}

void TSynonimizerTextForm::RunTextTool(const QString &name)
{
    // The tool acts on the editor that has the focus at the time of the call, so its state is
    // worked out now.
    CombuteTextActionsNames();
    if (!OwnAction(name) || !OwnAction(name)->isEnabled())
        return;
    QsciScintilla *editor = TargetEditor();
    qx::BusyCursor busy;
    const QString text = qx::synonymizer::ApplySynTextTool(name, editor->text());
    // A text the tool leaves as it was gives no entry in the undo history.
    if (text == editor->text())
        return;
    const QByteArray utf8 = text.toUtf8();
    editor->beginUndoAction();
    // The whole text is replaced through the target and not by setText(), which would empty the
    // undo history; this way one undo brings the old text back.
    editor->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, 0L, editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, long(utf8.size()), utf8.constData());
    editor->endUndoAction();
}

// Search and replace ------------------------------------------------------------------------------------

namespace {

using SCI = QsciScintilla;

// An editor's text with its UTF-8 byte positions (the search works on QString indices).
struct EditorText {
    // `positions` is built from the member `text`, which works because `text` is declared first.
    // Swapping the two declarations would build it from a string that is not there yet.
    explicit EditorText(QsciScintilla *editor) : text(editor->text()), positions(text) {}
    qsizetype index(long byte) const { return positions.IndexOf(int(byte)); }
    long byte(qsizetype index) const { return positions.ByteOf(index); }
    QString text;
    qx::Utf8Positions positions;
};

void replaceBytes(QsciScintilla *editor, long start, long end, const QString &with)
{
    const QByteArray bytes = with.toUtf8();
    editor->SendScintilla(SCI::SCI_SETTARGETRANGE, start, end);
    editor->SendScintilla(SCI::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
}

} // namespace

// One state for all windows of the class: what was typed in one is what "find next" looks for in
// another.
qx::synonymizer::SynSearchDialogState &TSynonimizerTextForm::SearchState()
{
    static qx::synonymizer::SynSearchDialogState state;
    return state;
}

QsciScintilla *TSynonimizerTextForm::TargetEditor() const
{
    // The window's own focus child: it stays the source editor while a dialog or a menu has the focus.
    return m_source->hasFocus() || focusWidget() == m_source ? m_source : m_result;
}

void TSynonimizerTextForm::ShowSearchReplaceDialog(bool replace)
{
    QsciScintilla *editor = TargetEditor();
    if (!editor->isEnabled())
        return;
    // The dialog works on a copy, so cancelling leaves the shared state untouched, the proposed
    // text at the caret included.
    qx::synonymizer::SynSearchDialogState state = SearchState();
    if (m_options.searchTextAtCaret) {
        const EditorText t(editor);
        state.searchText = qx::synonymizer::SearchTextAtCaret(
            t.text, t.index(editor->SendScintilla(SCI::SCI_GETSELECTIONSTART)),
            t.index(editor->SendScintilla(SCI::SCI_GETSELECTIONEND)), t.index(editor->SendScintilla(SCI::SCI_GETCURRENTPOS)));
    }
    if (!m_hooks.searchDialog(this, replace, state))
        return;
    SearchState() = state;
    // The dialog's choice counts for this first search alone. Afterwards the flag is true, so
    // "find next" goes on from the match found; otherwise it would begin at the top again and find
    // the same place.
    m_searchFromCaret = state.fromCaret;
    // With an empty search text the choices are stored, but nothing is searched.
    if (!state.searchText.isEmpty()) {
        // In the editor the dialog was opened from, wherever the focus went meanwhile.
        searchReplaceIn(editor, replace, state.backwards);
        m_searchFromCaret = true;
    }
    UpdateButtonState();
}

int TSynonimizerTextForm::OriginalSourceReplaceText(const QString &found, long bytePos, long byteEnd)
{
    QsciScintilla *e = m_source;
    const int x = int(e->SendScintilla(SCI::SCI_POINTXFROMPOSITION, 0UL, bytePos));
    const int y = int(e->SendScintilla(SCI::SCI_POINTYFROMPOSITION, 0UL, bytePos));
    const int x2 = int(e->SendScintilla(SCI::SCI_POINTXFROMPOSITION, 0UL, byteEnd));
    const int h = int(e->SendScintilla(SCI::SCI_TEXTHEIGHT, e->SendScintilla(SCI::SCI_LINEFROMPOSITION, bytePos)));
    const QPoint topLeft = e->viewport()->mapToGlobal(QPoint(x, y));
    // The rectangle covers the match on the screen, so the dialog can stand beside it. A match
    // that ends on a later line can end further left, say from x 300 to x 40; the width is then 1
    // instead of -260.
    return m_hooks.confirmReplace(this, found, QRect(topLeft, QSize(std::max(1, x2 - x), std::max(1, h))));
}

void TSynonimizerTextForm::DoSearchReplaceText(bool replace, bool backwards)
{
    searchReplaceIn(TargetEditor(), replace, backwards);
}

// Finds or replaces in one editor. The text is read once and the search runs on that copy in
// QString indices; the results are turned into bytes for the editor. It starts from the scope
// (whole text or selection), then the caret, if the search goes from there.
void TSynonimizerTextForm::searchReplaceIn(QsciScintilla *e, bool replace, bool backwards)
{
    using namespace qx::synonymizer;
    if (!e->isEnabled())
        return;
    SynSearchDialogState &state = SearchState();
    if (state.searchText.isEmpty())
        return;
    const EditorText t(e);
    const qsizetype selStart = t.index(e->SendScintilla(SCI::SCI_GETSELECTIONSTART));
    const qsizetype selEnd = t.index(e->SendScintilla(SCI::SCI_GETSELECTIONEND));
    qsizetype scopeStart = 0, scopeEnd = t.text.size();
    bool inSelection = false;
    // A selection that merely equals the search text is most likely the last match and not a range
    // to search in; taken as one, the search would find nothing but itself.
    if (state.selectionOnly) {
        if (selEnd > selStart &&
            QStringView(t.text).mid(selStart, selEnd - selStart).compare(state.searchText, Qt::CaseInsensitive) != 0) {
            scopeStart = selStart;
            scopeEnd = selEnd;
            inSelection = true;
        } else {
            if (!m_hooks.question(this, qx::str::SNoSelectionAvailable))
                return;
            // Yes means going on in the whole text. The option is cleared in the shared state, so
            // the next search does not ask again.
            state.selectionOnly = false;
        }
    }
    SynSearchOptions options;
    options.backwards = backwards;
    options.caseSensitive = state.caseSensitive;
    options.wholeScope = !m_searchFromCaret;
    options.wholeWords = state.wholeWords;
    options.regex = state.regex;
    SynTextSearch search(state.searchText, options);
    // A search text that cannot be used, such as a broken regular expression, is reported before
    // the editor is touched.
    if (!search.Error().isEmpty()) {
        message(search.Error());
        return;
    }
    // In a text of 100 characters with 20 to 25 selected, a search over the whole scope starts at
    // 0, or at 100 backwards; from the caret it starts at 25, or at 20 backwards, so the selected
    // match itself is passed over. Within a selection the caret is ignored, as it stands at one of
    // the ends.
    qsizetype from = backwards ? scopeEnd : scopeStart;
    if (m_searchFromCaret && !inSelection)
        from = backwards ? selStart : selEnd;

    auto notFound = [&] {
        message(qx::str::STextNotFound);
        // Drops the selection on the side where the search was heading, so a further search starts
        // from the same place.
        const long at = e->SendScintilla(backwards ? SCI::SCI_GETSELECTIONSTART : SCI::SCI_GETSELECTIONEND);
        e->SendScintilla(SCI::SCI_SETEMPTYSELECTION, at);
    };

    if (!replace) {
        const SynSearchHit hit = search.Find(t.text, from, scopeStart, scopeEnd);
        if (!hit.Found())
            return notFound();
        const long start = t.byte(hit.start), end = t.byte(hit.start + hit.length);
        // The second position becomes the caret. Backwards it is the match's beginning, so the
        // caret stands on the side where the search goes on.
        if (backwards)
            e->SendScintilla(SCI::SCI_SETSEL, end, start);
        else
            e->SendScintilla(SCI::SCI_SETSEL, start, end);
        e->SendScintilla(SCI::SCI_SCROLLCARET);
        return;
    }

    QStringList replacements;
    // All matches are looked up before the first change, so inserted text is not searched again.
    // Both directions list them from front to back; the loop below turns the order round for
    // backwards.
    const QVector<SynSearchHit> hits = backwards ? search.FindAll(t.text, scopeStart, from, state.replaceText, &replacements)
                                                 : search.FindAll(t.text, from, scopeEnd, state.replaceText, &replacements);
    if (hits.isEmpty())
        return notFound();
    // Byte positions of every hit's start and end in the text as it was.
    QVector<long> bytes;
    // Match i has its beginning at 2 * i and its end at 2 * i + 1.
    bytes.reserve(hits.size() * 2);
    for (const SynSearchHit &hit : hits)
        bytes << t.byte(hit.start) << t.byte(hit.start + hit.length);
    // Everything up to endUndoAction() is undone in one step, however many matches were replaced.
    e->beginUndoAction();
    if (e != m_source) {
        // The result editor replaces every match without asking, in one edit of the matched stretch.
        const qsizetype first = hits.first().start, last = hits.last().start + hits.last().length;
        // The matches are counted from the beginning of the stretch: two of length 3 at 10 and 30
        // give the stretch 10 to 33 and the places 0 and 20 in it.
        QVector<SynSearchHit> shifted = hits;
        for (SynSearchHit &hit : shifted)
            hit.start -= first;
        const QString stretch = ReplaceHits(t.text.mid(first, last - first), shifted, replacements);
        replaceBytes(e, bytes.first(), bytes.last(), stretch);
        e->SendScintilla(SCI::SCI_SETEMPTYSELECTION, bytes.first() + long(stretch.toUtf8().size()));
    } else {
        // The source editor asks for each match, in the search's direction, until Yes to all.
        bool all = false;
        long delta = 0; // bytes added before the current match by earlier replacements (forwards)
        for (qsizetype k = 0; k < hits.size(); ++k) {
            // Forwards, "да" replaced by "нет" makes 6 bytes of 4, so a later match at byte 20 is
            // now at 22 and `delta` is 2. Backwards the changes lie behind the matches still to
            // come, and `delta` stays 0.
            const qsizetype i = backwards ? hits.size() - 1 - k : k;
            const QString found = t.text.mid(hits[i].start, hits[i].length);
            // Nothing would change here, so the user is not asked.
            if (found == replacements[i])
                continue;
            const long start = bytes[2 * i] + delta, end = bytes[2 * i + 1] + delta;
            int answer = 0;
            if (!all) {
                e->SendScintilla(SCI::SCI_SETSEL, start, end);
                e->SendScintilla(SCI::SCI_SCROLLCARET);
                answer = OriginalSourceReplaceText(found, start, end);
            }
            // The numbers are those of SynReplaceAnswer: 1 skips this match, 0 and 2 replace it,
            // and the rest, Cancel among them, stops. What was replaced before stays. After Yes to
            // all no question is put, and `answer` keeps its 0.
            if (answer == 1)
                continue;
            if (answer != 0 && answer != 2)
                break;
            all = all || answer == 2;
            replaceBytes(e, start, end, replacements[i]);
            const long added = long(replacements[i].toUtf8().size());
            // The caret goes behind the new text, or before it when searching backwards, so a
            // following search goes on from there.
            e->SendScintilla(SCI::SCI_SETEMPTYSELECTION, backwards ? start : start + added);
            if (!backwards)
                delta += added - (end - start);
        }
    }
    e->endUndoAction();
}
