/*
 * Shows one synonym base as a word list that can be filtered and sorted, beside an editor with the
 * synonyms of the opened word. The list looks at the model through a filter proxy, so rows are
 * translated between shown and model numbers before the model is asked. Commands run through
 * guarded, which turns exceptions into messages, and UpdateButtonState then derives the states of
 * the actions and the synonym panel from the model, the selection and the editor. Loading, import
 * and export run in workers behind a wait window. The base is reached over the engine's open
 * connection or one the window owns; closing the window ends the owned one and detaches the model.
 */
#include "SynonimizerBaseControlForm.h"

#include "SynBaseDialogs.h"
#include "SynBaseUi_p.h"
#include "foundation/core/ValList.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/ui/components/FilterBox.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "web/ui/editor/EditorPopup.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx {
namespace str {
// The %s markers are filled from left to right by fill and %d by fillNumber, so a changed text has
// to keep its markers and their order.
QX_PROGRAM_STRING(sbe_unknownbase, u"Неизвестная база данных [%s]!");
QX_PROGRAM_STRING(sbe_filenotfound, u"Указан неизвестный элемент базы данных! Файл [%s] не найден!");
QX_PROGRAM_STRING(sbe_caption, u"Управление базой [%s - %s]");
QX_PROGRAM_STRING(sbe_active, u"Активная");
QX_PROGRAM_STRING(sbe_noword, u"Слово не выбрано");
QX_PROGRAM_STRING(sbe_openhint, u"Двойной щелчок или Enter открывает синонимы слова");
QX_PROGRAM_STRING(sbe_deletecount, u"Вы действительно хотите удалить [%d] записей?");
QX_PROGRAM_STRING(sbe_deleteall, u"Вы действительно хотите удалить все записи из базы?");
QX_PROGRAM_STRING(sbe_exporttitle, u"Экспорт");
QX_PROGRAM_STRING(sbe_importtitle, u"Импорт");
QX_PROGRAM_STRING(sbe_overwrite, u"Файл %s существует! Файл будет перезаписан. Продолжить?");
} // namespace str

// One shared set. Each window copies it in its constructor, so a change here reaches windows built
// afterwards and not those already open.
SynBaseEditorHooks &DefaultSynBaseEditorHooks()
{
    static SynBaseEditorHooks hooks;
    return hooks;
}

} // namespace qx

namespace {

// Each value replaces the first "%s" still left, two characters long: sbe_caption with "A" and
// "b.db" ends in "[A - b.db]". Surplus values are ignored, and markers without a value stay in the
// text.
QString fill(QString pattern, const QStringList &values)
{
    for (const QString &v : values) {
        const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        pattern.replace(at, 2, v);
    }
    return pattern;
}

// Puts the number at each "%d" of the text; a text without the marker comes back unchanged.
QString fillNumber(QString pattern, qint64 n)
{
    return pattern.replace(QStringLiteral("%d"), QString::number(n));
}

// Counts blue, a zero count red.
class CountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the palette from the index, so it has to run first or it could
        // overwrite the colours set below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == qx::SynBaseEditorModel::CountColumn) {
            const QColor c = index.data(qx::SynBaseEditorModel::ZeroCountRole).toBool() ? Qt::red : Qt::blue;
            option->palette.setColor(QPalette::Text, c);
            // Selected rows are drawn with HighlightedText; without this line the red or blue
            // would vanish on selection.
            option->palette.setColor(QPalette::HighlightedText, c);
        }
    }
};

// The wait window as the workers see it; it points at the wait window of the job in hand.
class WaitWindowView : public qx::SynBaseWaitView {
public:
    // Null while no job runs; the calls below then do nothing. runWorker sets it and puts it back.
    TGraphWaitWindowCreateForm *wait = nullptr;
    void SetPercent(int32_t percent) override
    {
        if (wait)
            wait->SetPercent(percent);
    }
    void SetStatusText(const QString &text) override
    {
        if (wait)
            wait->SetStatusText(text);
    }
    void WorkerPrepared(TThreadObject *worker) override
    {
        if (wait) {
            wait->WorkerPrepared(worker);
            wait->StartCopyTimer();
        }
    }
    void WorkerFinished(const QString &resultText) override
    {
        if (wait)
            wait->WorkerFinished(resultText);
    }
};

// Static, so the address handed to the workers stays good however long they live. All editor
// windows share it, which is why runWorker saves and restores its target.
WaitWindowView &waitView()
{
    static WaitWindowView view;
    return view;
}

// The status bar's middle panel: "Активная" centred in blue.
QLabel *panelLabel(QStatusBar *bar, const char *name, int stretch)
{
    auto *label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    bar->addPermanentWidget(label, stretch);
    return label;
}

// List width in pixels used by LoadOptionsForm when the settings hold none.
constexpr int kDesignedListWidth = 260;
// Saving and loading the window's place both use this name; they have to stay the same for the
// place to be found again.
const QString kPlacement = QStringLiteral("ControlDataBaseSynWND");

} // namespace

TSynonimizerBaseControlForm::TSynonimizerBaseControlForm(TSynonimizer &engine, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_file(fileName)
{
    setObjectName(QStringLiteral("TSynonimizerBaseControlForm"));
    // A copy, taken before any message or dialog can be asked for.
    m_hooks = qx::DefaultSynBaseEditorHooks();
    buildWidgets();
    LoadFormLanguage(this);

    // From here on the constructor can throw: an empty or unlisted file name ends it with a
    // runtime_error, so code that creates the window has to be ready for that.
    const TValList *list = engine.BaseList();
    const TVal *entry = list && !fileName.isEmpty() ? list->GetVal(fileName) : nullptr;
    if (!entry)
        throw std::runtime_error(fill(qx::str::sbe_unknownbase, {fileName}).toStdString());
    const TValList *fields = entry->AsList();
    const TVal *name = fields ? fields->GetVal(QStringLiteral("name")) : nullptr;
    m_title = TSynonimizer::ShownBaseName(fileName, name ? name->AsString() : QString());
    setWindowTitle(fill(qx::str::sbe_caption, {m_title, fileName}));
    m_panels[2]->setText(m_title + QStringLiteral(", ") + fileName);
    m_path = engine.BaseFilePath(fileName);
    // The engine already has this base open, so the window works over that same connection. m_own
    // stays null, and since done and the destructor close just m_own, the engine's connection
    // survives the window.
    if (fileName == engine.CurrentBaseFile && engine.Connection().IsOpen()) {
        m_model.SetConnection(&engine.Connection());
        m_panels[1]->setText(qx::str::sbe_active);
        m_panels[1]->setStyleSheet(QStringLiteral("color: blue;"));
    } else {
        // ReadWrite is used below, not the creating mode, so the file must already be there.
        // Testing first gives a message that names the base entry.
        if (m_path.isEmpty() || !QFileInfo::exists(m_path))
            throw std::runtime_error(fill(qx::str::sbe_filenotfound, {fileName}).toStdString());
        m_own = std::make_unique<qx::SqliteDatabase>();
        m_own->Open(m_path, qx::SqliteDatabase::OpenMode::ReadWrite);
        m_ownConnection = true;
        m_model.SetConnection(m_own.get());
    }
    LoadOptionsForm();
    UpdateButtonState();
}

TSynonimizerBaseControlForm::~TSynonimizerBaseControlForm()
{
    // The list is a child widget and dies in the base class's destructor, after the members
    // m_shown and m_model are gone. Detaching it here keeps it from touching a destroyed model.
    m_list->setModel(nullptr);
    // Covers a window destroyed without passing through done.
    if (m_own)
        m_own->Close();
}

// Makes an action owned by the window and files it in m_actions under its name, where the menus,
// UpdateButtonState and the handlers find it. Triggering it runs the command in guarded and
// refreshes the states afterwards, also when the command failed. An empty key leaves the action
// without a shortcut.
QAction *TSynonimizerBaseControlForm::addCommand(const char *name, const QString &caption, const QKeySequence &key,
                                                 std::function<void()> run)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        guarded(run);
        UpdateButtonState();
    });
    m_actions.insert(QString::fromLatin1(name), a);
    return a;
}

void TSynonimizerBaseControlForm::buildWidgets()
{
    // The commands are made first because the menus, toolbars and popup below pick them out of
    // m_actions. The status panels come last, so UpdateButtonState, which writes to them, must not
    // be called in full while this runs.
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    using K = QKeySequence;

    // Commands.
    addCommand("N2", QStringLiteral("&Экспортировать в .wblist"), K(), [this] { ExportWbList(); });
    addCommand("N3", QStringLiteral("&Импортировать из .wblist"), K(), [this] { ImportWbList(); });
    addCommand("N4", QStringLiteral("&Импортировать из .txt"), K(), [this] { ImportTxt(); });
    addCommand("N5", QStringLiteral("&Закрыть окно управления базой словаря"), K(Qt::ALT | Qt::Key_F4), [this] { close(); });
    QAction *add = addCommand("N7", QStringLiteral("&Добавить слово (а)"), K(Qt::CTRL | Qt::Key_N), [this] { N7Click(); });
    add->setToolTip(QStringLiteral("Добавить слово (а) (Ctrl+N)"));
    // The Del key named in the tip belongs to N18, which has the same handler but answers just to
    // the list; bound here, it could take the key away from the synonym editor.
    QAction *del = addCommand("N9", QStringLiteral("&Удалить выделенные слова"), K(), [this] { N9Click(); });
    del->setToolTip(QStringLiteral("Удалить выделенные слова (Del)"));
    addCommand("N12", QStringLiteral("&Удалить все слова из базы"), K(Qt::SHIFT | Qt::Key_Delete), [this] { N12Click(); });
    addCommand("N13", QStringLiteral("&Выделить всё"), K(), [this] { SelectAll(); });
    QAction *append = addCommand("N15", QStringLiteral("&Добавить выделенные слова к синонимам >>"), K(Qt::CTRL | Qt::Key_Right),
                                 [this] { AppendSelectedAsSynonyms(); });
    append->setToolTip(QStringLiteral("Добавить выделенные слова к синонимам текущего слова (Ctrl+Right)"));
    addCommand("N17", QStringLiteral("&Управление синонимами слова"), K(Qt::Key_Return), [this] { OpenSynonymsOfFocused(); });
    QAction *undo = addCommand("N24", QStringLiteral("&Отменить все добавления синонимов текущему слову"),
                               K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { UndoAdditions(); });
    undo->setToolTip(QStringLiteral("Отменить все добавления в список синонимов (Shift+Ctrl+Z)"));
    QAction *save = addCommand("N25", QStringLiteral("&Сохранить текущий список синонимов к слову"), K(Qt::Key_F2),
                               [this] { N25Click(); });
    save->setToolTip(QStringLiteral("Сохранить текущий список синонимов для выбранного слова (F2)"));
    // The word list's own items (their keys work where the list has the focus).
    QAction *popupDelete = addCommand("N18", QStringLiteral("&Удалить выделенные слова"), K(Qt::Key_Delete), [this] { N9Click(); });
    QAction *popupAppend = addCommand("N19", QStringLiteral("&Добавить к списку синонимов >>"), K(), [this] { AppendSelectedAsSynonyms(); });
    QAction *popupSelectAll = addCommand("N20", QStringLiteral("&Выделить всё"), K(), [this] { SelectAll(); });

    // Menus.
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("N1"));
    file->addActions({m_actions["N2"], m_actions["N3"], m_actions["N4"]});
    file->addSeparator();
    file->addAction(m_actions["N5"]);
    QMenu *words = bar->addMenu(QStringLiteral("&Список слов"));
    words->setObjectName(QStringLiteral("N6"));
    words->addAction(add);
    words->addSeparator();
    words->addActions({del, m_actions["N12"]});
    words->addSeparator();
    words->addActions({m_actions["N13"], append});
    QMenu *synonyms = bar->addMenu(QStringLiteral("&Список синонимов"));
    synonyms->setObjectName(QStringLiteral("N23"));
    synonyms->addActions({undo, save});
    layout->setMenuBar(bar);

    // Icons of the toolbars.
    add->setIcon(qx::ThemeIcon(QStringLiteral("list-add")));
    del->setIcon(qx::ThemeIcon(QStringLiteral("list-remove")));
    append->setIcon(qx::ThemeIcon(QStringLiteral("go-next")));
    undo->setIcon(qx::ThemeIcon(QStringLiteral("edit-undo")));
    save->setIcon(qx::ThemeIcon(QStringLiteral("document-save")));
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->addAction(add);
    toolbar->addAction(del);
    // Typing narrows the list to the words holding the text.
    toolbar->addSeparator();
    m_filterBox = new qx::FilterBox(toolbar);
    m_filterBox->setMaximumWidth(260);
    toolbar->addWidget(m_filterBox);
    layout->addWidget(toolbar);

    // The word list and the synonym panel.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    m_list = new QTreeView(m_splitter);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sits between the model and the view and leaves the model's rows alone. Row
    // numbers from the view are therefore proxy rows, and modelRow and shownIndex convert them.
    m_shown = std::make_unique<QSortFilterProxyModel>();
    m_shown->setSourceModel(&m_model);
    m_shown->setFilterKeyColumn(qx::SynBaseEditorModel::WordColumn);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_shown.get());
    m_list->setItemDelegate(new CountDelegate(m_list));
    // The view's own sorting isn't switched on, as it would sort the proxy. headerClicked sorts
    // the model instead, and the proxy, never sorted itself, shows the model's order.
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_list->header()->resizeSection(0, 160);
    qx::FitSectionsToCaptions(m_list->header());
    qx::KeepCaptionsInView(m_list->header(), 0);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // These keys work while the list has the focus. In the synonym editor Return must still break
    // a line, Delete remove text and Ctrl+Right move by a word.
    for (QAction *a : {popupDelete, m_actions["N17"], append}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(a);
    }
    m_wordPopup = new QMenu(this);
    m_wordPopup->setObjectName(QStringLiteral("PopupMenu1"));
    m_wordPopup->addAction(m_actions["N17"]);
    m_wordPopup->setDefaultAction(m_actions["N17"]);
    m_wordPopup->addSeparator();
    m_wordPopup->addActions({popupAppend, popupDelete});
    m_wordPopup->addSeparator();
    m_wordPopup->addAction(popupSelectAll);
    // The states are refreshed before the menu opens, so its items fit the selection at that
    // moment.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        UpdateButtonState();
        m_wordPopup->popup(m_list->viewport()->mapToGlobal(pos));
    });
    // A double click doesn't go through an action, so it brings its own guarded call and refresh.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] {
        guarded([this] { OpenSynonymsOfFocused(); });
        UpdateButtonState();
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int section) { headerClicked(section); });
    // setModel gives the view a new selection model, so these connections have to come after it.
    // Setting another model later would mean connecting them again.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    // The text is matched literally, so characters such as * or . have no special meaning. Hidden
    // rows can drop out of the selection, hence the refresh.
    connect(m_filterBox, &qx::FilterBox::FilterChanged, this, [this](const QString &text) {
        m_shown->setFilterFixedString(text);
        UpdateButtonState();
    });
    // Connected to the model, not the proxy: the count panel and the command rules go by the whole
    // base, whatever the filter hides.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtonState(); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtonState(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { UpdateButtonState(); });

    m_panel = new QGroupBox(QStringLiteral("Синонимы"), m_splitter);
    m_panel->setObjectName(QStringLiteral("GroupBox1"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    m_caption = new QLabel(m_panel);
    m_caption->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setWordWrap(true);
    panelLayout->addWidget(m_caption);
    auto *synToolbar = new QToolBar(m_panel);
    synToolbar->setObjectName(QStringLiteral("ToolBar2"));
    synToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    synToolbar->addActions({append, undo, save});
    panelLayout->addWidget(synToolbar);
    m_editor = new QsciScintilla(m_panel);
    m_editor->setObjectName(QStringLiteral("SynEdit1"));
    qx::SetupTextEditor(m_editor);
    qx::PassEscapeToWindow(m_editor);
    panelLayout->addWidget(m_editor, 1);
    m_synPopup = new qx::EditorPopup(m_editor, qx::EditorPopup::Tail::DeleteLine, this);
    m_synPopup->setObjectName(QStringLiteral("PopupMenu2"));
    connect(m_synPopup, &QMenu::aboutToShow, this, [this] { UpdateButtonState(); });
    connect(m_synPopup, &qx::EditorPopup::CommandDone, this, [this] { UpdateButtonState(); });
    // Saving depends on the editor's modified flag, so both its change and each text change
    // refresh the commands.
    connect(m_editor, &QsciScintilla::modificationChanged, this, [this] { UpdateButtonState(); });
    connect(m_editor, &QsciScintilla::textChanged, this, [this] { UpdateButtonState(); });
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_panel);
    m_splitter->setStretchFactor(1, 1);
    // A synonym panel dragged narrower than 20 pixels: the list gives up 25 pixels and the panel sits
    // right of it again.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        // With sizes 485 and 15 the total is 500, the list drops to 460 and the panel gets 40.
        // setSizes doesn't send splitterMoved, so this doesn't call itself.
        QList<int> sizes = m_splitter->sizes();
        if (sizes.size() == 2 && sizes[1] < 20) {
            const int total = sizes[0] + sizes[1];
            sizes[0] = qMax(0, sizes[0] - 25);
            sizes[1] = total - sizes[0];
            m_splitter->setSizes(sizes);
        }
    });
    layout->addWidget(m_splitter, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Panel 0 shows the word count, panel 1 marks the active base, and panel 2, three times as
    // wide in stretch, holds the title and file name.
    m_panels[0] = panelLabel(status, "Panel0", 1);
    m_panels[1] = panelLabel(status, "Panel1", 1);
    m_panels[1]->setAlignment(Qt::AlignCenter);
    m_panels[2] = panelLabel(status, "Panel2", 3);
    layout->addWidget(status);
}

// Settings ------------------------------------------------------------------------------------------------

QString TSynonimizerBaseControlForm::OptionsFile() const
{
    // SynFolder is joined without a separator, so it has to end in a slash. The import format
    // dialog keeps its separators in this same file.
    return m_engine.SynFolder + QStringLiteral("dboptions.ini");
}

void TSynonimizerBaseControlForm::LoadOptionsForm()
{
    // The placement is loaded before the split is worked out, because it can change the window's
    // width. The total leaves the panel at least 200 pixels: a list width of 260 in a window of
    // 760 gives 260 and 500, while 700 gives 700 and 200, which the splitter scales to the room it
    // has.
    TMemIniFile ini(OptionsFile());
    const int width = ini.ReadInteger(QStringLiteral("Host"), QStringLiteral("ListWidth"), kDesignedListWidth);
    qx::LoadFormPositionAction(this, kPlacement, 0, &ini);
    const int total = qMax(width + 200, this->width());
    m_splitter->setSizes({qMax(20, width), total - qMax(20, width)});
}

void TSynonimizerBaseControlForm::SaveOptionsForm()
{
    // The file is read first and just this window's values are changed, so the import format kept
    // there survives. The results of the writing calls are dropped: a failure they return doesn't
    // stop the window from closing.
    TMemIniFile ini(OptionsFile());
    ini.WriteInteger(QStringLiteral("Host"), QStringLiteral("ListWidth"), m_list->width());
    (void)qx::SaveFormPositionAction(this, kPlacement, &ini);
    (void)QDir().mkpath(QFileInfo(OptionsFile()).absolutePath());
    (void)ini.UpdateFileOrNote();
}

// Window life ---------------------------------------------------------------------------------------------

void TSynonimizerBaseControlForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag keeps a second show from loading again, even if the first load brought no words.
    if (!m_loadStarted && m_model.RowCount() == 0) {
        m_loadStarted = true;
        // The delay lets the window appear before the wait window covers it. With `this` as the
        // context, the timer is dropped when the window is destroyed.
        QTimer::singleShot(500, this, [this] {
            // The user may have closed the window within the half second, and done has then taken
            // the connection from the model. guarded is needed as this runs from a timer, where no
            // caller could catch an exception.
            if (isVisible() && !m_closed)
                guarded([this] { LoadWords(); });
        });
    }
}

// The close button, N5 and Escape arrive here through reject. m_closed lets the clean-up run once
// even if done is called again.
void TSynonimizerBaseControlForm::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        // Saved before the base class hides the window, while its size and the list's width still
        // stand as the user left them.
        SaveOptionsForm();
        if (m_own)
            m_own->Close();
        // Done for the engine's connection too, so the model holds no connection after closing and
        // the commands see none.
        m_model.SetConnection(nullptr);
    }
    QDialog::done(result);
}

// Exceptions must not run out into Qt's event loop. The text is read as UTF-8, which is how the
// constructor's toStdString calls write it; a thrown type not derived from std::exception isn't
// caught.
void TSynonimizerBaseControlForm::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        message(QString::fromUtf8(e.what()));
    }
}

// A set hook takes the place of the message box; confirm, runDialog and the file choosers follow
// the same pattern.
void TSynonimizerBaseControlForm::message(const QString &text)
{
    if (m_hooks.message)
        m_hooks.message(this, text);
    else
        qx::ShowMessageBox(this, text);
}

// Anything but OK counts as a refusal, including closing the box.
bool TSynonimizerBaseControlForm::confirm(const QString &text)
{
    if (m_hooks.confirm)
        return m_hooks.confirm(this, text);
    return qx::ShowMessageBox(this, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
}

int TSynonimizerBaseControlForm::runDialog(QDialog *dialog)
{
    return m_hooks.runDialog ? m_hooks.runDialog(dialog) : dialog->exec();
}

// Command states ------------------------------------------------------------------------------------------

QList<int> TSynonimizerBaseControlForm::SelectedRows() const
{
    // The view's rows are turned into model rows, which the model's methods expect. If the filter
    // shows model rows 4 and 9 as rows 0 and 1, selecting both gives 4 and 9.
    QList<int> rows = qx::SelectedRowsOf(m_list);
    for (int &row : rows)
        row = modelRow(m_shown->index(row, 0));
    return rows;
}

int TSynonimizerBaseControlForm::modelRow(const QModelIndex &shown) const
{
    // -1 stands for "no row" when the index is invalid.
    return shown.isValid() ? m_shown->mapToSource(shown).row() : -1;
}

QModelIndex TSynonimizerBaseControlForm::shownIndex(int row) const
{
    // Invalid when the filter hides the row; callers have to test for that.
    return m_shown->mapFromSource(m_model.index(row, 0));
}

void TSynonimizerBaseControlForm::UpdateButtonState()
{
    // Signals can arrive before buildWidgets has made the list.
    if (!m_list)
        return;
    qx::SynBaseEditorInputs in;
    in.connection = m_model.Connection() && m_model.Connection()->IsOpen();
    // Counts the whole base, also under a filter. The selection below counts ranges that start in
    // column 0, so a row whose cells lie in two ranges isn't counted twice; a range from row 3 to
    // row 7 adds 5.
    in.rows = m_model.RowCount();
    // The selection's size from its ranges (cheap also when every row is selected).
    for (const QItemSelectionRange &r : m_list->selectionModel()->selection())
        if (r.left() == 0)
            in.selected += r.height();
    // The focused row and the current one differ: the first is where the list's cursor stands, the
    // second is the word whose synonyms are open in the editor.
    in.focused = m_list->selectionModel()->currentIndex().isValid();
    in.current = m_model.CurrentRow() >= 0;
    in.editorModified = m_editor->isModified();
    // The rules themselves are in SynBaseEditorStates; this method gathers their inputs and
    // applies the answers.
    const QHash<QString, bool> states = qx::SynBaseEditorStates(in);
    m_panels[0]->setText(qx::SynBaseEditorCountText(in.rows));
    // From a rule's name to the actions it governs, two where the popup has an action of its own.
    // A name missing from the states reads as false, so a misspelt one leaves its actions off for
    // good.
    const QHash<QString, QStringList> commands = {
        {QStringLiteral("AddWord"), {QStringLiteral("N7")}},
        {QStringLiteral("OpenSynonyms"), {QStringLiteral("N17")}},
        {QStringLiteral("DeleteSelected"), {QStringLiteral("N9"), QStringLiteral("N18")}},
        {QStringLiteral("Export"), {QStringLiteral("N2")}},
        {QStringLiteral("DeleteAll"), {QStringLiteral("N12")}},
        {QStringLiteral("SelectAll"), {QStringLiteral("N13"), QStringLiteral("N20")}},
        {QStringLiteral("ImportWbList"), {QStringLiteral("N3")}},
        {QStringLiteral("ImportTxt"), {QStringLiteral("N4")}},
        {QStringLiteral("AppendSelected"), {QStringLiteral("N15"), QStringLiteral("N19")}},
        {QStringLiteral("SaveSynonyms"), {QStringLiteral("N25")}},
        {QStringLiteral("UndoAdditions"), {QStringLiteral("N24")}},
    };
    for (auto it = commands.begin(); it != commands.end(); ++it)
        for (const QString &name : it.value())
            if (QAction *a = m_actions.value(name))
                a->setEnabled(states.value(it.key()));
    const bool panel = states.value(QStringLiteral("SynonymPanel"));
    if (panel) {
        m_caption->setText(m_model.CurrentWord());
        m_editor->setEnabled(true);
        m_editor->setPaper(Qt::white);
    } else {
        // A word clicked once is only selected (to append it to another word's synonyms): the caption
        // says how to open it rather than that none is selected.
        m_caption->setText(in.selected > 0 ? qx::str::sbe_openhint : qx::str::sbe_noword);
        // The test ends a loop: clear sends textChanged, which comes back into this method and
        // then finds the editor empty.
        if (!m_editor->text().isEmpty()) {
            m_editor->clear();
            // Clearing counts as an edit; without this the empty editor would pass for unsaved
            // work.
            m_editor->setModified(false);
        }
        m_editor->setEnabled(false);
        m_editor->setPaper(QColor(233, 233, 233));
    }
}

// Loading and the workers ---------------------------------------------------------------------------------

void TSynonimizerBaseControlForm::runWorker(TSynonimizerBaseWorker *worker)
{
    // Blocks until the worker is done. The wait window lives on this stack frame while the shared
    // view points at it, so the order below matters: wait for the worker first, then give the view
    // its earlier target back.
    TGraphWaitWindowCreateForm wait(this);
    WaitWindowView &view = waitView();
    // A job may start while another one's wait window is open; its window is put back at the end,
    // or null if there was none.
    TGraphWaitWindowCreateForm *outer = view.wait;
    view.wait = &wait;
    wait.SetWorker(worker);
    wait.exec();
    // The wait window closes only when the worker has finished; anything else stops it here.
    if (!worker->Ended())
        worker->Stop(false);
    // After this the worker sends nothing more, so the wait window can go and the caller can free
    // the worker.
    worker->WaitFor();
    view.wait = outer;
}

void TSynonimizerBaseControlForm::LoadWords()
{
    // runWorker returns once the loader has ended, so the worker can be freed and the states
    // refreshed straight after it.
    auto loader = qx::MakeWorker<TSynonimizerDataBaseLoader>(&waitView(), &m_model, m_path);
    runWorker(loader.get());
    loader.reset();
    m_loaded = true;
    UpdateButtonState();
}

void TSynonimizerBaseControlForm::runExporter(int mode, const QString &file, const QString &wordSeparator,
                                              const QString &synonymSeparator)
{
    auto worker = qx::MakeWorker<TSynonimizerDataBaseExporter>(&waitView(), &m_model, m_path);
    // The mode decides which other fields are filled: separators for a text import, the selection
    // for a .wblist export.
    worker->Mode = mode;
    worker->FileName = file;
    if (mode == TSynonimizerDataBaseExporter::ModeImportText) {
        worker->WordSeparator = wordSeparator;
        worker->SynonymSeparator = synonymSeparator;
    }
    if (mode == TSynonimizerDataBaseExporter::ModeExportWbList)
        worker->Selection = SelectedRows();
    // Imported rows are selected as they come; earlier selections stay.
    worker->OnRowsAdded = [this](const QList<int> &rows) { selectRows(rows, true); };
    runWorker(worker.get());
    // The beep marks the end of each kind of job, while the closing message is shown for imports
    // alone. It is read from the worker, which therefore has to live until then.
    QApplication::beep();
    if (worker->IsImport())
        message(worker->EndMessage());
}

void TSynonimizerBaseControlForm::selectRows(const QList<int> &rows, bool keep)
{
    // Takes model rows and leaves out those the filter hides, as the view has no row to select for
    // them. With `keep` the rows join the selection, otherwise they replace it.
    QList<int> shown;
    shown.reserve(rows.size());
    for (int row : rows)
        if (const QModelIndex index = shownIndex(row); index.isValid())
            shown << index.row();
    qx::SelectRowsOf(m_list, shown, keep ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

// Commands ------------------------------------------------------------------------------------------------

int TSynonimizerBaseControlForm::AddNewWordInBase(const QString &text, bool scroll, QString *error)
{
    // A negative row means the word wasn't added, and the list and filter are then left alone. On
    // success the result is the model's row, not the one shown.
    const int row = m_model.AddNewWordInBase(text, error);
    if (row < 0)
        return row;
    QModelIndex index = shownIndex(row);
    if (!index.isValid()) {
        // A word the filter hides: the whole list again, for the user to see it.
        m_filterBox->clear();
        // The proxy is reset directly as well, so the lookup on the next line finds the row
        // whether or not the box has sent its signal by then.
        m_shown->setFilterFixedString(QString());
        index = shownIndex(row);
    }
    // The new word becomes the single selected row, so after several additions the last one stays
    // selected.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (scroll)
        m_list->scrollTo(index, QAbstractItemView::PositionAtTop);
    return row;
}

void TSynonimizerBaseControlForm::N7Click()
{
    // The handlers test their action themselves because they can also be called directly, past the
    // disabled menu item.
    if (!m_actions["N7"]->isEnabled())
        return;
    // A null morphology leaves the dialog's two links off.
    TAddNewWordInDataBaseForm dialog(this, m_engine.UseMorphology ? m_engine.GetMorphy() : nullptr);
    if (runDialog(&dialog) != QDialog::Accepted)
        return;
    int added = 0;
    QString error;
    if (AddNewWordInBase(dialog.Word(), true, &error) >= 0)
        ++added;
    const QStringList lines = dialog.Words();
    // The list is scrolled for the word and the first further line, not for each one, so a long
    // list of words doesn't make it jump.
    for (int i = 0; i < lines.size(); ++i) {
        QString lineError;
        if (AddNewWordInBase(lines[i], i == 0, &lineError) >= 0)
            ++added;
        // Keeps the first error text and lets the loop go on. If the second of three lines fails,
        // the word and two lines are added: the error is shown once, then the count 3.
        if (error.isEmpty())
            error = lineError;
    }
    // A failing statement is told once, with SQLite's words.
    if (!error.isEmpty())
        message(error);
    message(fillNumber(qx::str::wblistaddedwords, added));
    if (added > 0)
        m_changed = true;
}

void TSynonimizerBaseControlForm::N9Click()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_actions["N9"]->isEnabled())
        return;
    // Compared with the whole base, not the shown rows. With 1000 words and a filter showing 12,
    // selecting all 12 deletes those 12; when the selection is the whole base, N12Click asks its
    // own question instead.
    if (rows.size() == m_model.RowCount()) {
        N12Click();
        return;
    }
    if (!confirm(fillNumber(qx::str::sbe_deletecount, rows.size())))
        return;
    // Set before deleting, so a deletion that throws halfway still counts as a change.
    m_changed = true;
    m_model.DeleteRows(rows);
}

void TSynonimizerBaseControlForm::N12Click()
{
    // The question is asked just when the command is enabled. DeleteAll works on the model, so
    // words hidden by the filter go too.
    if (!m_actions["N12"]->isEnabled() || !confirm(qx::str::sbe_deleteall))
        return;
    m_changed = true;
    m_model.DeleteAll();
}

void TSynonimizerBaseControlForm::SelectAll()
{
    // Goes through the view, so under a filter it selects the shown words and no others.
    if (m_model.RowCount() > 0)
        m_list->selectAll();
}

QStringList TSynonimizerBaseControlForm::synonymLines() const
{
    return qx::synbaseui::EditorLines(m_editor);
}

void TSynonimizerBaseControlForm::setSynonymLines(const QStringList &lines)
{
    m_editor->setText(lines.join(QStringLiteral("\r\n")));
    // The text just set is the starting state; clearing the flag keeps it from counting as an edit
    // to be saved.
    m_editor->setModified(false);
}

void TSynonimizerBaseControlForm::OpenSynonymsOfFocused()
{
    // A double click arrives without a refresh before it, so the enabled test below would
    // otherwise read an old state.
    UpdateButtonState();
    if (!m_actions["N17"]->isEnabled())
        return;
    const QModelIndex focused = m_list->selectionModel()->currentIndex();
    if (!focused.isValid())
        return;
    // The focused index belongs to the proxy, while OpenSynonyms wants a model row.
    const QStringList lines = m_model.OpenSynonyms(modelRow(focused));
    // The model now has a current word, so this switches the panel on and sets its caption before
    // the lines go in.
    UpdateButtonState();
    setSynonymLines(lines);
}

void TSynonimizerBaseControlForm::UndoAdditions()
{
    const int row = m_model.CurrentRow();
    if (row < 0 || !m_actions["N24"]->isEnabled())
        return;
    // There is no step-by-step undo: the whole text is replaced by what OpenSynonyms returns for
    // the current word, so typed changes go along with the appended ones.
    setSynonymLines(m_model.OpenSynonyms(row));
}

void TSynonimizerBaseControlForm::AppendSelectedAsSynonyms()
{
    if (!m_actions["N15"]->isEnabled())
        return;
    // The lines are taken before the call because their count marks where the new ones begin in
    // the result.
    const QStringList lines = synonymLines();
    int added = 0;
    const QStringList out = m_model.AppendAsSynonyms(lines, SelectedRows(), &added);
    message(fillNumber(qx::str::wblistaddedwords, added));
    if (added <= 0)
        return;
    // Finds out whether a line break is missing before the new lines. With "дом" in the editor and
    // "изба" to add, the text becomes "дом" plus a break; the part beyond the old length is that
    // break, so break and "изба" are appended. An empty text, or one already ending in a break,
    // gets none.
    QString text = m_editor->text();
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += QStringLiteral("\r\n");
    m_editor->append(text.mid(m_editor->text().size()) + out.mid(lines.size()).join(QStringLiteral("\r\n")));
    m_editor->setModified(true);
    // In a longer text the new lines may be out of sight; moving the cursor to the last line,
    // counted from 0, scrolls there.
    if (m_editor->lines() > 10)
        m_editor->setCursorPosition(m_editor->lines() - 1, 0);
}

void TSynonimizerBaseControlForm::N25Click()
{
    if (!m_actions["N25"]->isEnabled())
        return;
    try {
        // The editor shows what SaveSynonyms returns, which need not be the typed lines, and
        // counts as unmodified again.
        setSynonymLines(m_model.SaveSynonyms(synonymLines()));
    } catch (...) {
        // When saving throws, the typed text and its modified flag stay, so the user can try
        // again. The states are refreshed before the exception goes on to guarded, which shows its
        // message.
        UpdateButtonState();
        throw;
    }
}

void TSynonimizerBaseControlForm::headerClicked(int section)
{
    // A second click on a column turns its order round; another column takes over the order in
    // force. From column 0 ascending, a click on 1 sorts it ascending and the next one descending.
    if (section == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortColumn = section;
    m_list->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    // Sorting moves the model's own rows, so a row number kept from before must not be used after
    // it.
    m_model.sort(m_sortColumn, m_sortOrder);
}

// The three file commands ---------------------------------------------------------------------------------

void TSynonimizerBaseControlForm::ExportWbList()
{
    if (!m_actions["N2"]->isEnabled())
        return;
    const QString filter = QStringLiteral(".wblist (*.wblist)");
    // The file dialog's own overwrite question is switched off because it would come before the
    // extension is added; the one below asks about the final name.
    QString file = m_hooks.saveFileName
                       ? m_hooks.saveFileName(this, qx::str::sbe_exporttitle, filter)
                       : QFileDialog::getSaveFileName(this, qx::str::sbe_exporttitle, QString(), filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    // A new name "words" becomes "words.wblist", and "words.WBLIST" stays as it is. An existing
    // file picked under another extension keeps its name.
    if (!QFileInfo::exists(file) && QFileInfo(file).suffix().compare(QStringLiteral("wblist"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".wblist");
    // Asked also when the name got its extension only now: an existing file is never replaced unasked.
    if (QFileInfo::exists(file) && !confirm(fill(qx::str::sbe_overwrite, {file})))
        return;
    runExporter(TSynonimizerDataBaseExporter::ModeExportWbList, file);
}

QString TSynonimizerBaseControlForm::openFile(const QString &filter)
{
    // An empty string means the choice was cancelled; both imports stop on it.
    return m_hooks.openFileName ? m_hooks.openFileName(this, qx::str::sbe_importtitle, filter)
                                : QFileDialog::getOpenFileName(this, qx::str::sbe_importtitle, QString(), filter);
}

void TSynonimizerBaseControlForm::ImportWbList()
{
    if (!m_actions["N3"]->isEnabled())
        return;
    const QString file = openFile(QStringLiteral(".wblist (*.wblist)"));
    if (file.isEmpty())
        return;
    // Set before the job, so words added by an import that stops early still count as a change.
    m_changed = true;
    runExporter(TSynonimizerDataBaseExporter::ModeImportWbList, file);
}

void TSynonimizerBaseControlForm::ImportTxt()
{
    if (!m_actions["N4"]->isEnabled())
        return;
    const QString file = openFile(QStringLiteral(".txt (*.txt)"));
    if (file.isEmpty())
        return;
    // Reads and saves its separators in the window's own settings file, and stays alive until they
    // are handed to the exporter.
    TGetFormatImportDataBaseForm format(this, OptionsFile());
    m_changed = true;
    if (runDialog(&format) != QDialog::Accepted)
        return;
    runExporter(TSynonimizerDataBaseExporter::ModeImportText, file, format.WordSeparator(), format.SynonymSeparator());
}

// Registration --------------------------------------------------------------------------------------------

namespace {

// What a catalog copy of the editor keeps alive: an engine over an empty base of its own.
class CatalogKeeper : public QObject {
public:
    // Declared before the engine, so it is destroyed after it: the folder is removed once the
    // engine is gone.
    QTemporaryDir dir;
    std::unique_ptr<TSynonimizer> engine;
};

QWidget *catalogEditor(QWidget *parent)
{
    // Held by a unique_ptr until the editor exists, so the engine and the folder are freed if the
    // editor's constructor throws.
    auto keeper = std::make_unique<CatalogKeeper>();
    keeper->engine = std::make_unique<TSynonimizer>(nullptr);
    keeper->engine->SynFolder = keeper->dir.path() + u'/';
    // The editor looks its file name up in the engine's list, so the list has to be loaded before
    // the editor is built.
    keeper->engine->LoadDataBasesList();
    const QString path = keeper->engine->BaseFilePath(TSynonimizer::MainBaseFile());
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The block closes the creating connection before the editor is built. The file has to be
        // made here because the editor opens a base without creating it.
        qx::SqliteDatabase db;
        db.Open(path, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(db);
    }
    auto *editor = new TSynonimizerBaseControlForm(*keeper->engine, TSynonimizer::MainBaseFile(), parent);
    // Freed after the editor's own end (children go after the window's destructor).
    keeper.release()->setParent(editor);
    return editor;
}

} // namespace

void qx::RegisterSynBaseControlWindow()
{
    // Runs the editor modally and returns when it closes, telling whether the base was changed. An
    // exception from the constructor, such as for an unknown base, goes on to the caller.
    SynonimizerPlugins().baseController = [](TSynonimizerTextForm *window, const QString &baseFile) {
        TSynonimizerBaseControlForm editor(window->Model().Engine(), baseFile, window);
        editor.exec();
        return editor.Changed();
    };
    RegisterCatalogWindow({QStringLiteral("TSynonimizerBaseControlForm"), catalogEditor, QString()});
    RegisterCatalogWindow({QStringLiteral("TAddNewWordInDataBaseForm"),
                           [](QWidget *parent) -> QWidget * { return new TAddNewWordInDataBaseForm(parent, nullptr); },
                           QStringLiteral("Button1")});
    RegisterCatalogWindow({QStringLiteral("TGetFormatImportDataBaseForm"),
                           [](QWidget *parent) -> QWidget * {
                               // A path in the temporary folder, so the catalog copy neither reads
                               // nor writes the settings of a real base folder.
                               return new TGetFormatImportDataBaseForm(parent, QDir::temp().filePath(
                                                                                   QStringLiteral("qx-unused-dboptions.ini")));
                           },
                           QStringLiteral("Button1")});
}
