/*
 * Shows the files generated for one site as a two-level list of groups and files, with a context
 * menu to open, copy, delete, upload and inspect them. The constructor builds the widgets, fills
 * the hooks the caller left empty and loads the model from the site's Generator. Menu states are
 * worked out from the selection and the focused row, and most commands check their conditions
 * again when they run. Actions that leave the dialog, such as questions, starting programs and
 * running other dialogs, mostly go through m_hooks, so they can be replaced. A second, small
 * dialog reads the properties of a single file once and shows them as selectable text.
 */
#include "SiteMapListGeneratedFilesForm.h"

#include "SiteMapWidgetNames_p.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/ui/components/FileRun.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SitemapStrings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Builds the nine-character form known from Unix listings, owner first, then group, then others. A
// file its owner may read and write and everybody else may read gives "rw-r--r--". The order of
// the table is the order of the output.
QString permissionsText(QFile::Permissions p)
{
    const struct {
        QFile::Permission bit;
        char c;
    } bits[] = {{QFile::ReadOwner, 'r'}, {QFile::WriteOwner, 'w'}, {QFile::ExeOwner, 'x'},
                {QFile::ReadGroup, 'r'}, {QFile::WriteGroup, 'w'}, {QFile::ExeGroup, 'x'},
                {QFile::ReadOther, 'r'}, {QFile::WriteOther, 'w'}, {QFile::ExeOther, 'x'}};
    QString out;
    for (const auto &b : bits)
        out += p.testFlag(b.bit) ? QLatin1Char(b.c) : QLatin1Char('-');
    return out;
}
} // namespace

// The site may be null: the list then stays empty and uploading stays disabled. Hooks passed in
// are kept, and the missing ones get defaults before any widget can call them.
TSiteMapListGeneratedFilesForm::TSiteMapListGeneratedFilesForm(TSiteMapItemNew *site, QWidget *parent, THooks hooks)
    : QDialog(parent), m_site(site), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TSiteMapListGeneratedFilesForm"));
    setWindowTitle(QStringLiteral("Сгенерированные файлы сайта"));
    m_hooks.FillDefaults(this);
    if (!m_hooks.open)
        m_hooks.open = [this](const QString &path) { (void)qx::OpenFileOrSay(this, path); };
    if (!m_hooks.openWith)
        m_hooks.openWith = [](const qx::OpenWithEntry &entry, const QString &path) { return qx::StartOpenWith(entry, path); };
    if (!m_hooks.runProgram)
        m_hooks.runProgram = [](const QString &program, const QString &path) {
            return qx::StartProgramOnFile(program, path);
        };
    if (!m_hooks.chooseProgram)
        m_hooks.chooseProgram = [this] { return QFileDialog::getOpenFileName(this); };

    auto *root = new QVBoxLayout(this);
    m_model = new TSiteMapGeneratedFilesModel(this);
    // Set before Load further down, so the model can ask for icons as soon as it has rows.
    m_model->IconFor = [this](const TListNodeDataFile &node) { return iconFor(node); };
    uList = qx::WithName(new QTreeView, "uList");
    uList->setModel(m_model);
    uList->setUniformRowHeights(true);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    uList->header()->setSectionsClickable(true);
    uList->header()->setSortIndicatorShown(true);
    // Column -1 means no arrow is shown until a header is clicked; the rows start in the order the
    // model loaded them.
    uList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    uList->setColumnWidth(0, 320);
    uList->setColumnWidth(1, 90);
    root->addWidget(uList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = qx::WithName(new QPushButton(QStringLiteral("&Закрыть")), "Button1");
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    PopupMenu1 = qx::WithName(new QMenu(this), "PopupMenu1");
    OpenFile = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Открыть файл")), "N1");
    OpenWithMenu = qx::WithName(new QMenu(QStringLiteral("&Открыть с помощью"), PopupMenu1), "N2");
    OpenWith = OpenWithMenu->menuAction();
    OpenWith->setObjectName(QStringLiteral("N2Action"));
    PopupMenu1->addMenu(OpenWithMenu);
    PopupMenu1->addSeparator();
    CopyFiles = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Копировать файл (ы) в буфер обмена")), "N3");
    DeleteFiles = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Удалить файл (ы)")), "N4");
    PopupMenu1->addSeparator();
    SelectAll = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Выделить все")), "N5");
    InvertSelection = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Инверсия выделенного")), "N6");
    PopupMenu1->addSeparator();
    UploadFiles = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Загрузить выделенные файлы на сервер")), "N7");
    PopupMenu1->addSeparator();
    FileProperties = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Свойства файла")), "N8");
    connect(OpenFile, &QAction::triggered, this, [this] { OpenFileExecute(); });
    connect(CopyFiles, &QAction::triggered, this, [this] { CopyFilesExecute(); });
    connect(DeleteFiles, &QAction::triggered, this, [this] { DeleteFilesExecute(); });
    connect(SelectAll, &QAction::triggered, this, [this] { SelectAllExecute(); });
    connect(InvertSelection, &QAction::triggered, this, [this] { InvertSelectionExecute(); });
    connect(UploadFiles, &QAction::triggered, this, [this] { UploadFilesExecute(); });
    connect(FileProperties, &QAction::triggered, this, [this] { PropertiesExecute(); });
    qx::BindViewMenu(uList, PopupMenu1, [this] { UpdateMenu(); }, &m_hooks.popup, OpenFile);
    // The Delete key deletes as the menu item does: the item's state follows the selection.
    DeleteFiles->setShortcut(QKeySequence::Delete);
    // The shortcut works while the list or a child of it has the focus, and for that the action
    // must also be added to the list itself, not just to the menu.
    DeleteFiles->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    uList->addAction(DeleteFiles);
    // A disabled action ignores its shortcut, so this state has to be right at all times and not
    // merely when the menu opens. It uses the same condition as UpdateMenu; change both together.
    const auto deleteState = [this] {
        DeleteFiles->setEnabled(!uList->selectionModel()->selectedRows(0).isEmpty() && m_model->IsFile(focusedRow()));
    };
    // Both signals are needed because the condition reads both the selection and the focused row,
    // and either can change without the other. The selection model exists since setModel above;
    // setting another model would replace it and lose these connections.
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this, deleteState);
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this, deleteState);
    // No signal has fired yet, so the first state is set by hand.
    deleteState();
    // The view's own sorting is not switched on; header clicks are sorted through SortByColumn
    // alone.
    connect(uList->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });

    LoadFormLanguage(this);
    resize(620, 420);
    qx::LoadFormPositionAction(this, QStringLiteral("SMListFilesCollectorWND"), 0);
    // Comes after LoadFormLanguage, so the site's URL is appended to whatever title is in place by
    // then. expandAll has to follow Load, since it opens the rows that exist at that moment.
    if (m_site) {
        m_model->Load(m_site->Generator);
        uList->expandAll();
        setWindowTitle(windowTitle() + QStringLiteral(" [") + m_site->URL + QLatin1Char(']'));
    }
}

TSiteMapListGeneratedFilesForm::~TSiteMapListGeneratedFilesForm() = default;

// Looks an icon up once per group and keeps it, so the first file asked about decides the icon for
// its whole group. This spares a lookup for each row in a long list.
QVariant TSiteMapListGeneratedFilesForm::iconFor(const TListNodeDataFile &node)
{
    auto it = m_icons.find(node.Group);
    if (it == m_icons.end())
        it = m_icons.insert(node.Group, QFileIconProvider().icon(QFileInfo(node.Path)));
    return *it;
}

// Callers use Node() on these indexes without a null test, so InListOrder has to return rows that
// have a node.
QModelIndexList TSiteMapListGeneratedFilesForm::selectedFiles() const
{
    return m_model->InListOrder(uList->selectionModel()->selectedRows(0));
}

// The focused cell can be in any column, while the selection is read by column 0; moving to column
// 0 makes the two comparable. Gives an invalid index when nothing is focused.
QModelIndex TSiteMapListGeneratedFilesForm::focusedRow() const
{
    const QModelIndex current = uList->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

// Returns the path when exactly one row is selected and the focused row is a file (Kind 1) present
// on disk, otherwise an empty string, which callers take as "nothing to do". The disk is asked on
// each call, so a file that vanished after the menu was shown is not opened.
QString TSiteMapListGeneratedFilesForm::singleExistingFile() const
{
    if (uList->selectionModel()->selectedRows(0).size() != 1)
        return QString();
    const TListNodeDataFile *n = m_model->Node(focusedRow());
    return n && n->Kind == 1 && QFileInfo::exists(n->Path) ? n->Path : QString();
}

// Opening and properties need one existing file, while copying and deleting accept several rows as
// long as the focused one is a file. Uploading further needs an idle site with FTP switched on and
// not busy. The "open with" submenu is rebuilt here too, because it depends on the focused file's
// type.
void TSiteMapListGeneratedFilesForm::UpdateMenu()
{
    const int selected = int(uList->selectionModel()->selectedRows(0).size());
    const bool fileFocused = m_model->IsFile(focusedRow());
    const bool single = !singleExistingFile().isEmpty();
    OpenFile->setEnabled(single);
    FileProperties->setEnabled(single);
    CopyFiles->setEnabled(selected >= 1 && fileFocused);
    DeleteFiles->setEnabled(selected >= 1 && fileFocused);
    UploadFiles->setEnabled(selected >= 1 && fileFocused && m_site && !m_site->FInProcess() &&
                            m_site->FTPInfo.UseFTP && !m_site->FTPInfo.Busy);
    CreateMenuOpenWith();
}

void TSiteMapListGeneratedFilesForm::CreateMenuOpenWith()
{
    // Clearing also deletes the old actions that the menu owns, and their connections go with
    // them, so repeated rebuilding does not pile up handlers.
    OpenWithMenu->clear();
    const TListNodeDataFile *n = m_model->Node(focusedRow());
    if (uList->selectionModel()->selectedRows(0).size() != 1 || !n || n->Kind != 1) {
        OpenWith->setEnabled(false);
        OpenWithMenu->addSeparator();
        return;
    }
    OpenWith->setEnabled(true);
    const QString path = n->Path;
    // From here on the submenu stays enabled and a greyed entry tells the user why no programs are
    // offered.
    if (!QFileInfo::exists(path)) {
        OpenWithMenu->addAction(QStringLiteral("(file not found)"))->setEnabled(false);
        return;
    }
    // The suffix is what follows the last dot: "sitemap.xml.gz" gives "gz", while a name like
    // "robots" has none and ends here.
    if (QFileInfo(path).suffix().isEmpty()) {
        OpenWithMenu->addAction(QStringLiteral("(cant get file type)"))->setEnabled(false);
        return;
    }
    const QList<qx::OpenWithEntry> apps = qx::OpenWithApplications(path);
    for (const qx::OpenWithEntry &app : apps) {
        QAction *a = OpenWithMenu->addAction(app.Name);
        a->setToolTip(app.Program);
        // An entry's icon is either an absolute file path or a name in the desktop's icon theme. A
        // name the theme does not know gives a null icon, and the entry is then left without one.
        const QIcon icon = QDir::isAbsolutePath(app.Icon) ? QIcon(app.Icon) : QIcon::fromTheme(app.Icon);
        if (!icon.isNull())
            a->setIcon(icon);
        // Entry and path are captured by value: the loop variable is gone when the action fires,
        // and the command acts on the file the menu was built for.
        connect(a, &QAction::triggered, this, [this, app, path] { (void)m_hooks.openWith(app, path); });
    }
    if (!apps.isEmpty())
        OpenWithMenu->addSeparator();
    QAction *choose = qx::WithName(OpenWithMenu->addAction(qx::str::smg_choose_program), "ChooseProgram");
    connect(choose, &QAction::triggered, this, [this, path] {
        // An empty answer means the file choice was cancelled.
        const QString program = m_hooks.chooseProgram();
        if (!program.isEmpty())
            (void)m_hooks.runProgram(program, path);
    });
}

void TSiteMapListGeneratedFilesForm::OpenFileExecute()
{
    const QString path = singleExistingFile();
    if (!path.isEmpty())
        m_hooks.open(path);
}

// Files missing on disk are left out, and if none remain the clipboard keeps its present content.
void TSiteMapListGeneratedFilesForm::CopyFilesExecute()
{
    QStringList paths;
    for (const QModelIndex &i : selectedFiles())
        if (QFileInfo::exists(m_model->Node(i)->Path))
            paths << m_model->Node(i)->Path;
    if (!paths.isEmpty())
        qx::CopyFilesToClipboard(paths);
}

// Asks first, naming the file when one row is selected and giving the number of rows otherwise.
// Declining changes nothing.
void TSiteMapListGeneratedFilesForm::DeleteFilesExecute()
{
    const QModelIndexList files = selectedFiles();
    const int selected = int(uList->selectionModel()->selectedRows(0).size());
    if (files.isEmpty())
        return;
    const QString question = selected == 1
                                 ? qx::SmFormat(qx::str::smg_ask_delete_one, {m_model->Node(files.first())->Path})
                                 : qx::SmFormat(qx::str::smg_ask_delete_many, {QString::number(selected)});
    if (!m_hooks.message(question, true))
        return;
    // Indexes are collected and removed together after the loop, because taking rows out of the
    // model on the way would make the remaining indexes stale. A file that could not be removed
    // keeps its row.
    QModelIndexList gone;
    for (const QModelIndex &i : files) {
        const QString path = m_model->Node(i)->Path;
        if (QFileInfo::exists(path) && QFile::remove(path))
            gone << i;
    }
    m_model->RemoveFiles(gone);
}

void TSiteMapListGeneratedFilesForm::SelectAllExecute() { uList->selectAll(); }

// Inverts groups and files independently of each other, including files inside closed groups. In a
// selected group of three files with the first one selected, the result is the second and third
// file without the group row.
void TSiteMapListGeneratedFilesForm::InvertSelectionExecute()
{
    // The old selection is captured before anything changes and is then asked row by row.
    const qx::SelectedRowMask selected(uList);
    QList<int> groups;
    QItemSelection inverted;
    for (int g = 0; g < m_model->rowCount(); ++g) {
        const QModelIndex group = m_model->index(g, 0);
        if (!selected.Has(g))
            groups << g;
        QList<int> files;
        for (int f = 0; f < m_model->rowCount(group); ++f)
            if (!selected.Has(f, group))
                files << f;
        inverted.append(qx::RowsSelection(m_model, files, group));
    }
    inverted.append(qx::RowsSelection(m_model, groups));
    // One call replaces the whole selection, so the views and the delete state are not updated for
    // each row.
    uList->selectionModel()->select(inverted, QItemSelectionModel::ClearAndSelect);
}

// Checks the site again, since a job may have begun after the menu state was worked out. An empty
// set of lines starts nothing.
void TSiteMapListGeneratedFilesForm::UploadFilesExecute()
{
    if (!m_site || m_site->FInProcess() || !m_site->FTPInfo.UseFTP)
        return;
    const QStringList lines = m_model->UploadLines(selectedFiles());
    if (lines.isEmpty())
        return;
    // The dialog closes if the upload was started and otherwise stays open with its selection. The
    // lines are a local list passed by address, so StartUpload must not hold on to the pointer
    // after it returns.
    if (m_site->FTPInfo.StartUpload(&lines, false))
        close();
}

void TSiteMapListGeneratedFilesForm::PropertiesExecute()
{
    const QString path = singleExistingFile();
    if (path.isEmpty())
        return;
    // The dialog lives on the stack, so the execDialog hook has to be finished with it when it
    // returns.
    TSiteMapFilePropertiesForm dialog(path, this);
    (void)m_hooks.execDialog(&dialog);
}

// A click on the column already sorted ascending turns it descending; any other click sorts
// ascending. Three clicks on column 1 thus give ascending, descending, ascending.
void TSiteMapListGeneratedFilesForm::SortByColumn(int column)
{
    const Qt::SortOrder order = column == m_model->SortColumn() && m_model->SortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    m_model->sort(column, order);
    // Set explicitly after the sort, so that the arrow agrees with the order the model was given.
    uList->header()->setSortIndicator(column, order);
}

// Saves under the same key the constructor loads the position with; the two strings must stay
// equal.
void TSiteMapListGeneratedFilesForm::closeEvent(QCloseEvent *event)
{
    (void)qx::SaveFormPositionAction(this, QStringLiteral("SMListFilesCollectorWND"));
    QDialog::closeEvent(event);
}

// Takes its data from the file when constructed and does not follow later changes.
TSiteMapFilePropertiesForm::TSiteMapFilePropertiesForm(const QString &path, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSiteMapFilePropertiesForm"));
    setWindowTitle(QStringLiteral("Свойства файла"));
    const QFileInfo info(path);
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Values and captions are parallel arrays matched by position, so a new row needs an entry at
    // the same place in both and a higher loop limit. The size appears in readable form followed
    // by the exact number of bytes in brackets.
    const QString values[] = {info.fileName(),
                              QDir::toNativeSeparators(info.absolutePath()),
                              qx::BytesToText(info.size()) + QStringLiteral(" (") + QString::number(info.size()) + QLatin1Char(')'),
                              info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                              QMimeDatabase().mimeTypeForFile(info).name(),
                              permissionsText(info.permissions())};
    static const char16_t *const captions[] = {u"Имя:", u"Папка:", u"Размер:", u"Изменен:", u"Тип MIME:", u"Права доступа:"};
    for (int i = 0; i < 6; ++i) {
        auto *caption = new QLabel(QString::fromUtf16(captions[i]));
        // Names count from 1, giving Label1 and Value1 up to Label6 and Value6.
        caption->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto *value = new QLabel(values[i]);
        value->setObjectName(QStringLiteral("Value%1").arg(i + 1));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Values << value;
        form->addRow(caption, value);
    }
    root->addLayout(form);
    auto *close = new QPushButton(QStringLiteral("&Закрыть"));
    close->setObjectName(QStringLiteral("Button1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    root->addLayout(row);
    // Called last, when the captions and object names of all child widgets are in place.
    LoadFormLanguage(this);
}
