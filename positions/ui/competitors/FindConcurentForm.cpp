/*
 * Runs the window that checks where the user's site stands in a list of search engines and shows
 * the competitors found there. The constructor builds the controls and menu, restores saved
 * settings and starts a loader that fills the tree model; a run started later fills the same model
 * with result rows, and both report back through callbacks on this window. One state (idle,
 * loading or running) decides what is enabled, and the handlers that change engines do nothing
 * unless it is idle. Closing goes through TearDown, which ends the loader and the run before it
 * saves checks, histories and options.
 */
#include "FindConcurentForm.h"

#include "AddEnginePositionForm.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/TextCodec.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/KeepAnswering.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "positions/competitors/CompetitorStrings.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/ui/regionpick/RegionPickers.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/FormatExportForm.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/proxy/ProxySwitcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace qx::str {
QX_PROGRAM_STRING(fcw_caption, u"Поиск конкурентов сайта\\ Проверка позиций");
QX_PROGRAM_STRING(fcw_need_site, u"Укажите URL сайта (с http://)");
QX_PROGRAM_STRING(fcw_need_query, u"Укажите корректный поисковый запрос! (минимальная длина запроса - 3 символа)");
QX_PROGRAM_STRING(fcw_ask_delete, u"Вы действительно хотите удалить поисковик [%s]?\r\nПродолжить?");
// Takes the count first and the joined names second, so N15Click must pass its arguments in that
// order; the single-engine question above takes a name alone.
QX_PROGRAM_STRING(fcw_ask_delete_many, u"Вы действительно хотите удалить выделенные поисковики (%d): [%s]?\r\nПродолжить?");
QX_PROGRAM_STRING(fcw_file_exists, u"Файл [%s] существует!\r\nЗаменить?");
// The three answers map to N31Click: Yes passes overwrite as true to the reader, No passes false,
// and Cancel leaves before the file is read.
QX_PROGRAM_STRING(fcw_ask_import,
                  u"Вы хотите при импорте поисковиков перезаписать уже существующие, если их имена совпадают?\r\nПри "
                  u"перезаписи совпавших поисковиков будут перезаписаны все данные, вплоть до иконки "
                  u"поисковика.\r\nПродолжить?\r\n\r\nДа - начать и перезаписать\r\nНет - начать и не перезаписывать уже "
                  u"существующие\r\nОтмена - отказаться от импорта поисковиков");
QX_PROGRAM_STRING(fcw_file_failed, u"Не удалось записать файл [%s]: %s");
QX_PROGRAM_STRING(fcw_engine_failed, u"Не удалось сохранить поисковик [%s]: %s");
QX_PROGRAM_STRING(fcw_link_refused, u"Ссылка не открыта: [%s]");
QX_PROGRAM_STRING(fcw_information, u"Информация");
} // namespace qx::str

namespace {

// States for setControls. Idle enables the inputs and the start button, running enables the cancel
// button alone, and loading disables both buttons, so a load cannot be stopped from this window's
// own cancel button.
constexpr int kIdle = 0, kLoading = 1, kRunning = 2;

// One set of dialog hooks for the whole process, created on first use. The helpers test a hook
// before calling it and open the real dialog when it is empty.
qx::CompetitorWindowDialogs &dialogs()
{
    static qx::CompetitorWindowDialogs d;
    return d;
}

// Gives null when no shell instance exists; the constructor hands that on to EnginesLoadStatus as
// it is.
qx::TLoadStatusSink *loadStatusSink()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? shell->LoadStatus() : nullptr;
}

// Returns the address of the shell's own flag, not a copy, so LoadParamsService writes and
// SaveParamsService reads the same option the rest of the shell sees. Null means there is no
// shell, and callers then treat the proxy option as off.
std::atomic<bool> *useProxyOption()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? &shell->MenuOptions().N183 : nullptr;
}

// Asks for a path to save or open. A hook receives the filter in its full Windows form, while Qt's
// dialog gets just the part before the bar. Callers treat an empty result as a cancelled dialog.
QString fileDialog(QWidget *owner, bool save, const QString &filter, const QString &name)
{
    if (dialogs().file)
        return dialogs().file(owner, save, filter, name);
    // The Windows filter "Text (*.x)|*.x" becomes Qt's "Text (*.x)".
    const QString qtFilter = filter.section(u'|', 0, 0);
    return save ? QFileDialog::getSaveFileName(owner, QString(), name, qtFilter)
                : QFileDialog::getOpenFileName(owner, QString(), name, qtFilter);
}

// The site box's text as a URL: its host, and its scheme when one was typed.
QUrl siteUrl(const QString &text)
{
    QString t = text.trimmed().toLower();
    QUrl url(t.contains(QStringLiteral("://")) ? t : QStringLiteral("http://") + t);
    return url;
}

// Paints the engine rows (bold name in dark blue, the selected region in olive behind it) and the
// result rows (number in blue, citation index and PageRank in grey, a message in red, the user's own
// site on a light background).
class EngineRowDelegate : public QStyledItemDelegate {
public:
    EngineRowDelegate(qx::EngineTreeModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // The tree has two levels: a top-level index is an engine, and a child index is a result found
    // by its own row under its parent's row. Null for an invalid index, which both painting
    // methods must check.
    const TEngineListItem *itemOf(const QModelIndex &index) const
    {
        if (!index.isValid())
            return nullptr;
        if (!index.parent().isValid())
            return m_model->EngineRow(index.row());
        return m_model->Result(index.parent().row(), index.row());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option from the model first; the changes below would be
        // overwritten if they came before it.
        QStyledItemDelegate::initStyleOption(option, index);
        const TEngineListItem *item = itemOf(index);
        if (!item)
            return;
        const int column = index.column();
        if (!index.parent().isValid()) {
            if (column == qx::EngineTreeModel::NameColumn) {
                option->font.setBold(true);
                option->palette.setColor(QPalette::Text, QColor(0, 64, 128));
            }
            return;
        }
        // This does not return, so the column colours further down still apply to the user's own
        // row: its number stays blue and its citation index stays grey on the light background.
        if (item->IsMyItem) {
            // The user's own site stands out by its background alone.
            option->backgroundBrush = QColor(186, 215, 220);
            option->palette.setColor(QPalette::Text, QPalette().color(QPalette::Text));
        }
        // A result without a URL carries a message instead of a site. It turns red in the first
        // column and leaves here, so no position number replaces its text.
        if (item->URL.isEmpty()) {
            if (column == qx::EngineTreeModel::NameColumn)
                option->palette.setColor(QPalette::Text, Qt::red);
            return;
        }
        if (column == qx::EngineTreeModel::NameColumn) {
            option->text = QStringLiteral("№") + QString::number(item->Position);
            option->palette.setColor(QPalette::Text, Qt::blue);
        } else if (column == qx::EngineTreeModel::CyColumn || column == qx::EngineTreeModel::PrColumn) {
            option->palette.setColor(QPalette::Text, Qt::gray);
        }
    }

    // Draws the cell as usual, then adds the selected region in brackets after the engine's name.
    // Result rows, other columns and engines with no region selected keep the plain cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const TEngineListItem *item = itemOf(index);
        if (!item || index.parent().isValid() || index.column() != qx::EngineTreeModel::NameColumn || !item->Engine ||
            !item->Engine->fSelectedRegion)
            return;
        // The option passed in does not yet hold the cell's text, icon or bold font, so a copy is
        // filled again; measuring with the plain font would make the region overlap the name.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Width taken by the name: the bold text plus 4 pixels, or plus the icon's width and 10
        // when there is one. With a 60 pixel name and a 16 pixel icon this is 86, and the region
        // starts 4 further, at 90 from the cell's left edge.
        const int used = QFontMetrics(o.font).horizontalAdvance(o.text) + (o.icon.isNull() ? 4 : o.decorationSize.width() + 10);
        QRect r = option.rect.adjusted(used + 4, 0, 0, 0);
        // In a column too narrow for anything after the name, the region is left out.
        if (r.width() <= 0)
            return;
        // The same painter goes on to draw other cells, so the olive pen must be undone by the
        // restore below.
        painter->save();
        painter->setPen(QColor(128, 128, 0));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                          QStringLiteral("[") + item->Engine->fSelectedRegion->FText + QStringLiteral("]"));
        painter->restore();
    }

private:
    qx::EngineTreeModel *m_model;
};

// Reads one history file, one entry per line. A missing or unreadable file gives an empty list
// with no message, which is the normal case on a first start.
QStringList readHistory(const QString &path)
{
    QByteArray bytes;
    if (!QFileInfo::exists(path) || !qx::ReadWholeFile(path, bytes))
        return {};
    QStringList out;
    for (const QString &line : qx::DecodeText(bytes).split(u'\n')) {
        const QString t = QString(line).remove(u'\r');
        // Blank lines are dropped without counting towards the limit of 14 entries. The last line
        // break that saveHistories writes leaves such a blank line.
        if (!t.isEmpty() && out.size() < 14)
            out << t;
    }
    return out;
}

} // namespace

// Shows a message box and returns the code of the pressed button, to be compared with the mr
// constants. A hook, when set, answers in its place and no box is built.
int qx::CompetitorMessage(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons)
{
    if (dialogs().message)
        return dialogs().message(owner, text, buttons);
    TDefaultMessageBox box(owner);
    box.setObjectName(QStringLiteral("mess1"));
    box.SetCaption(qx::str::fcw_information.Text());
    box.SetText(text);
    box.setbutton(buttons);
    // A box with just an OK button informs; any other set of buttons asks for a decision and gets
    // the question sound.
    box.setsound(buttons == TDefaultMessageBox::mOK ? TDefaultMessageBox::mInformation : TDefaultMessageBox::mQuestion);
    return box.Execute();
}

int qx::CompetitorModal(QDialog &dialog)
{
    if (dialogs().modal)
        return dialogs().modal(dialog);
    return dialog.exec();
}

// Replaces the whole set at once, so a hook left empty in the new set brings the built-in dialog
// back for that kind.
void qx::SetCompetitorWindowDialogs(CompetitorWindowDialogs d)
{
    dialogs() = std::move(d);
}

// The order matters. The tree view needs the model, the language is applied once controls and menu
// exist, the histories need the combo boxes, and LoadParamsService needs the N33 menu item. The
// loader comes last because its callbacks use all of these.
TFindConcurentForm::TFindConcurentForm(QWidget *parent) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TFindConcurentForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qx::str::fcw_caption.Text());
    m_model = new qx::EngineTreeModel(this);
    m_model->SetHeaders({QStringLiteral("Позиция"), QStringLiteral("Сайт"), QStringLiteral("Текст ссылки"),
                         QStringLiteral("ТиЦ"), QStringLiteral("PR")});
    buildControls();
    buildMenu();
    LoadFormLanguage(this);

    // A first start has no engines folder yet: the engines file and its icons go there.
    QDir().mkpath(qx::EnginesFolder());
    QDir().mkpath(qx::DataPath(QStringLiteral("projects/list/")));
    FProxyList = std::make_unique<TProxySwitcherList>(qx::DataPath(QStringLiteral("projects/list/fcfs_px_list_fsut.ini")));
    loadHistories();
    LoadParamsService();
    // Must exist before the loader starts, since PrepereToLoad and DoShowStatus use it without a
    // null check. The stop callback does check FLoader, because a stop can be asked for when no
    // loader is held.
    m_loadStatus = std::make_unique<qx::EnginesLoadStatus>(loadStatusSink(), [this] {
        if (FLoader)
            FLoader->ActionStop();
    });
    // The loading state is set before ProcessLoad, so that FinishedLoad has the last word on the
    // controls however soon it comes.
    setControls(kLoading);
    SetLoadState(Loading);
    FLoader = std::make_unique<TEnginesListLoader>(m_model, FProxyList.get(), this);
    FLoader->ProcessLoad();
}

TFindConcurentForm::~TFindConcurentForm()
{
    // Covers a window destroyed without being closed. After a normal close this call returns at
    // once, because the first TearDown set its flag.
    TearDown();
}

int TFindConcurentForm::ServiceType() const
{
    return qx::kServiceFindConcurent;
}

void TFindConcurentForm::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    m_group = new QGroupBox(QStringLiteral("Параметры"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(m_group);
    auto *siteLabel = new QLabel(QStringLiteral("Адрес вашего сайта"), m_group);
    siteLabel->setObjectName(QStringLiteral("Label2"));
    auto *queryLabel = new QLabel(QStringLiteral("Поисковый запрос"), m_group);
    queryLabel->setObjectName(QStringLiteral("Label1"));
    m_site = new QComboBox(m_group);
    m_site->setObjectName(QStringLiteral("ComboBox2"));
    m_site->setEditable(true);
    m_query = new QComboBox(m_group);
    m_query->setObjectName(QStringLiteral("ComboBox1"));
    m_query->setEditable(true);
    m_onlyPosition = new QCheckBox(QStringLiteral("Проверить только позицию сайта в выдаче поисковиков"), m_group);
    m_onlyPosition->setObjectName(QStringLiteral("CheckBox1"));
    m_execute = new QPushButton(QStringLiteral("&Выполнить"), m_group);
    m_execute->setObjectName(QStringLiteral("Button2"));
    m_cancel = new QPushButton(QStringLiteral("&Отмена"), m_group);
    m_cancel->setObjectName(QStringLiteral("Button1"));
    // Keeps the button off until setControls first runs, as there is nothing to cancel while the
    // window is being built.
    m_cancel->setEnabled(false);
    m_status = new QLabel(m_group);
    m_status->setObjectName(QStringLiteral("Label8"));
    grid->addWidget(siteLabel, 0, 0);
    grid->addWidget(m_site, 0, 1);
    grid->addWidget(queryLabel, 1, 0);
    grid->addWidget(m_query, 1, 1);
    grid->addWidget(m_onlyPosition, 2, 1);
    grid->addWidget(m_execute, 0, 2);
    grid->addWidget(m_cancel, 1, 2);
    grid->addWidget(m_status, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(m_group);

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("URLLIST"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new EngineRowDelegate(m_model, m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformRowHeights(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The link text stands last, as the columns read: position, site, citation index, PageRank, text.
    m_list->header()->moveSection(qx::EngineTreeModel::TitleColumn, qx::EngineTreeModel::ColumnCount - 1);
    // Sections are named by their logical column, so moving the title column above changes where
    // it is seen but not which column these sizes, the model or the delegate mean.
    m_list->header()->resizeSection(qx::EngineTreeModel::NameColumn, 220);
    m_list->header()->resizeSection(qx::EngineTreeModel::UrlColumn, 260);
    m_list->header()->resizeSection(qx::EngineTreeModel::CyColumn, 60);
    m_list->header()->resizeSection(qx::EngineTreeModel::PrColumn, 50);
    layout->addWidget(m_list, 1);

    connect(m_execute, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_site->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBox2Exit(); });
    connect(m_list, &QTreeView::doubleClicked, this, [this] { URLLISTDblClick(); });
    // The item states are worked out before the menu opens, and the position is mapped from the
    // viewport, the coordinates a scroll area such as the tree uses for this signal.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu1Popup();
        m_popup->popup(m_list->viewport()->mapToGlobal(p));
    });
    // setModel gives the view a new selection model, so this connection has to come after it. It
    // keeps the command states in step with the selection even when the menu is closed.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RefreshCommandStates(QStringLiteral("PopupMenu1Popup")); });
}

void TFindConcurentForm::buildMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds one item and registers it with HoldCommand under its object name, the key by which Item
    // and applyMenuStates find it later. The tag is kept as the action's data and read back on
    // each trigger, so several items can share one handler. Items that open a submenu, or whose
    // check mark is read or handled elsewhere, pass no handler.
    auto add = [this](QMenu *menu, const char *name, const char16_t *caption, int tag, std::function<void(int)> handler) {
        auto *a = menu->addAction(QString::fromUtf16(caption));
        a->setObjectName(QLatin1String(name));
        a->setData(tag);
        if (handler)
            connect(a, &QAction::triggered, this, [a, handler] { handler(a->data().toInt()); });
        return HoldCommand(a);
    };
    add(m_popup, "N1", u"&Добавить новый поисковик", 0, [this](int) { N1Click(); });
    m_popup->addSeparator();
    add(m_popup, "N16", u"&Установить регион поиска", 0, [this](int) { N16Click(); });
    // Has no handler: the action's own check mark is the setting. URLLISTDblClick reads it, and
    // the two params methods load and store it.
    QAction *n33 = add(m_popup, "N33", u"&Выбирать регион по двойному клику мыши", 0, nullptr);
    n33->setCheckable(true);
    m_popup->addSeparator();
    QAction *n4 = add(m_popup, "N4", u"&Параметры поиска сайта", 0, nullptr);
    auto *sub4 = new QMenu(m_popup);
    sub4->setObjectName(QStringLiteral("N4Menu"));
    n4->setMenu(sub4);
    QAction *n5 = add(sub4, "N5", u"&Лимит просмотра результатов", 0, nullptr);
    auto *sub5 = new QMenu(sub4);
    n5->setMenu(sub5);
    // Numbers the items N51_0 to N51_10 for the eleven limits; applyMenuStates relies on the N51_
    // prefix, while the limit itself travels in the tag. The caption is set afterwards from the
    // number.
    int i = 0;
    for (int tag : {5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 150}) {
        QAction *a = add(sub5, qPrintable(QStringLiteral("N51_%1").arg(i++)), u"", tag, [this](int t) { N51Click(t); });
        a->setText(QString::number(tag));
        a->setCheckable(true);
    }
    QAction *n6 = add(sub4, "N6", u"&Выводить конкурентов", 0, nullptr);
    auto *sub6 = new QMenu(sub4);
    n6->setMenu(sub6);
    // Starts again at 0, so the items of this submenu are named N52_0 to N52_6.
    i = 0;
    for (int tag : {5, 10, 15, 20, 30, 40, 50}) {
        QAction *a = add(sub6, qPrintable(QStringLiteral("N52_%1").arg(i++)), u"", tag, [this](int t) { N52Click(t); });
        a->setText(QString::number(tag));
        a->setCheckable(true);
    }
    QAction *n7 = add(sub4, "N7", u"&Брать конкурентов от", 0, nullptr);
    auto *sub7 = new QMenu(sub4);
    n7->setMenu(sub7);
    // The tags 0, 1 and 2 of these three items are the very values N8Click stores in
    // fGetConcurentsFrom, so changing a tag changes what is saved with the engine.
    add(sub7, "N8", u"&Первых в списке", 0, [this](int t) { N8Click(t); })->setCheckable(true);
    add(sub7, "N9", u"&Стоящих перед позицией сайта", 1, [this](int t) { N8Click(t); })->setCheckable(true);
    add(sub7, "N10", u"&Стоящих после позиции сайта", 2, [this](int t) { N8Click(t); })->setCheckable(true);
    QAction *n12 = add(sub4, "N12", u"Учитывать только ссылки на главную страницу сайтов", 0, nullptr);
    n12->setCheckable(true);
    // Connected directly and not through the add helper, because the handler needs the new check
    // state and the helper passes the tag.
    connect(n12, &QAction::triggered, this, [this](bool checked) { N12Click(checked); });
    QAction *n18 = add(m_popup, "N18", u"Проверка вручную", 0, nullptr);
    auto *sub18 = new QMenu(m_popup);
    n18->setMenu(sub18);
    add(sub18, "N19", u"&Открыть результаты запроса в браузере", 0, [this](int t) { N19Click(t); });
    add(sub18, "N20", u"&Копировать ссылку запроса в буфер обмена", 1, [this](int t) { N19Click(t); });
    m_popup->addSeparator();
    add(m_popup, "N15", u"&Удалить поисковик", 0, [this](int) { N15Click(); });
    m_popup->addSeparator();
    add(m_popup, "N22", u"&Выбрать все поисковики", 1, [this](int t) { N22Click(t); });
    add(m_popup, "N23", u"&Снять выбор всех поисковиков", 0, [this](int t) { N22Click(t); });
    m_popup->addSeparator();
    add(m_popup, "N25", u"&Переместить вверх", 1, [this](int t) { N25Click(t); });
    add(m_popup, "N26", u"&Переместить вниз", 0, [this](int t) { N25Click(t); });
    m_popup->addSeparator();
    add(m_popup, "N28", u"&Копировать сайт(ы) в буфер обмена", 0, [this](int) { N28Click(); });
    add(m_popup, "N29", u"&Экспортировать выбранные результаты в файл", 0, [this](int) { N29Click(); });
    m_popup->addSeparator();
    add(m_popup, "N31", u"&Импортировать список поисковиков", 0, [this](int) { N31Click(); });
    add(m_popup, "N32", u"&Экспортировать список поисковиков", 0, [this](int) { N32Click(); });
    m_popup->addSeparator();
    add(m_popup, "N34", u"&Управление списком прокси серверов", 0, [this](int) { N34Click(); });
    m_popup->addSeparator();
    add(m_popup, "N13", u"&Свойства поисковика", 0, [this](int) { N13Click(); });
    // Has to stay last: it walks the registered commands, and an item added after it would keep
    // its default state until the next refresh.
    applyMenuStates();
}

QAction *TFindConcurentForm::Item(const QString &name) const
{
    return OwnAction(name);
}

// Moves the window between its three states. The site, query and position-only inputs follow the
// start button, so they cannot be edited while a load or a run is under way.
void TFindConcurentForm::setControls(int state)
{
    m_running = state == kRunning;
    m_execute->setEnabled(state == kIdle);
    m_cancel->setEnabled(state == kRunning);
    m_site->setEnabled(state == kIdle);
    m_query->setEnabled(state == kIdle);
    m_onlyPosition->setEnabled(state == kIdle);
    // Comes after the buttons are set, since the menu states depend on Idle, which reads the start
    // button.
    RefreshCommandStates(QStringLiteral("PopupMenu1Popup"));
}

bool TFindConcurentForm::Idle() const
{
    // The start button's enabled state is itself the idle flag, so code that disables the button
    // for another reason also blocks the engine commands that test Idle.
    return m_execute->isEnabled();
}

// --- the loader --------------------------------------------------------------------------------------

void TFindConcurentForm::PrepereToLoad(int total)
{
    // TearDown raises this flag after the loader is gone, so steps the loader delivers while it is
    // being ended still pass.
    if (!m_tearingDown)
        m_loadStatus->PrepereToLoad(total);
}

void TFindConcurentForm::DoShowStatus(const QString &text, int position)
{
    if (!m_tearingDown)
        m_loadStatus->DoShowStatus(text, position);
}

void TFindConcurentForm::AddNewEngine(int)
{
}

void TFindConcurentForm::FinishedLoad(int total)
{
    // Ends the load: the status is closed, the controls open up and the load state becomes Loaded.
    // TearDown looks at that state to tell whether the status still has to be closed.
    if (m_tearingDown)
        return;
    m_loadStatus->FinishedLoad(total);
    setControls(kIdle);
    SetLoadState(Loaded);
}

// --- the run -----------------------------------------------------------------------------------------

void TFindConcurentForm::Button2Click()
{
    if (!Idle())
        return;
    const QString site = m_site->currentText().trimmed().toLower();
    if (site.isEmpty() || siteUrl(site).host() == u"localhost") {
        qx::CompetitorMessage(this, qx::str::fcw_need_site, TDefaultMessageBox::mOK);
        m_site->setFocus();
        return;
    }
    // The length is taken after trimming, so "ab " counts as 2 and is refused, while "abc" passes.
    if (m_query->currentText().trimmed().size() < 3) {
        qx::CompetitorMessage(this, qx::str::fcw_need_query, TDefaultMessageBox::mOK);
        m_query->setFocus();
        return;
    }
    std::atomic<bool> *useProxy = useProxyOption();
    // Read once into a local, so the question about missing proxies and the poster below work from
    // the same value even if the option changes while the question is open.
    const bool proxies = useProxy && useProxy->load();
    if (qx::ProxiesMissing(proxies, FProxyList.get()) &&
        qx::CompetitorMessage(this, qx::NoProxiesQuestion(), TDefaultMessageBox::mYesNo) != TDefaultMessageBox::mrYes)
        return;
    // The poster of the last run lives on until here. It is destroyed before the new one is made,
    // so two posters never hold the model and this window together. As with the loader, the state
    // changes before the work starts.
    FPoster.reset();
    setControls(kRunning);
    FPoster = std::make_unique<TEnginePosterClass>(m_model, proxies ? FProxyList.get() : nullptr, this);
    FPoster->ProcessPost();
}

void TFindConcurentForm::Button1Click()
{
    // Asks the run to stop and leaves the controls alone; they return to idle in
    // FinishedPostEngines. Before the first run there is no poster and nothing happens.
    if (FPoster)
        FPoster->ActionStop();
}

// Collects what the run needs from the controls and records the site and the query in their
// histories. The values handed over are trimmed, while the boxes keep the text as typed.
qx::CompetitorRunInputs TFindConcurentForm::PrepereToPostEngines()
{
    qx::CompetitorRunInputs in{m_site->currentText().trimmed(), m_query->currentText().trimmed(), m_onlyPosition->isChecked()};
    qx::PushComboHistory(m_siteHistory, in.site);
    qx::PushComboHistory(m_queryHistory, in.query);
    for (auto [box, history] : {std::pair{m_site, &m_siteHistory}, std::pair{m_query, &m_queryHistory}}) {
        // Clearing an editable combo box also wipes its edit line, so the text is saved first and
        // put back after the new list is in.
        const QString text = box->currentText();
        box->clear();
        box->addItems(*history);
        box->setCurrentText(text);
    }
    return in;
}

qx::TrustAnswer TFindConcurentForm::AskTrust(const QString &question, const QStringList &)
{
    switch (qx::CompetitorMessage(this, question, TDefaultMessageBox::mYesNoCancel)) {
    case TDefaultMessageBox::mrYes: return qx::TrustAnswer::Yes;
    case TDefaultMessageBox::mrNo: return qx::TrustAnswer::No;
    // Whatever is neither Yes nor No, such as a box closed without a choice, counts as Cancel.
    default: return qx::TrustAnswer::Cancel;
    }
}

void TFindConcurentForm::DoShowStatus(const QString &text)
{
    if (!m_tearingDown)
        m_status->setText(text);
}

void TFindConcurentForm::PDoOnGetURL(int engineRow, int)
{
    // The engine's results show as they come.
    if (!m_tearingDown)
        m_list->expand(m_model->index(engineRow, 0));
}

// Shows the closing status and makes the window idle again. The poster object is kept until the
// next run or TearDown, so it still exists while it calls this.
void TFindConcurentForm::FinishedPostEngines(const QString &status)
{
    if (m_tearingDown)
        return;
    m_status->setText(status);
    setControls(kIdle);
}

void TFindConcurentForm::ComboBox2Exit()
{
    const QString text = m_site->currentText().trimmed().toLower();
    if (text.isEmpty())
        return;
    const QUrl url = siteUrl(text);
    if (url.host() == u"localhost")
        return;
    const QString scheme = text.contains(QStringLiteral("://")) ? text.section(QStringLiteral("://"), 0, 0) : QStringLiteral("http");
    const QString prefix = scheme + QStringLiteral("://");
    m_site->setCurrentText(text.startsWith(prefix) ? text : prefix + text);
}

// --- the menu ----------------------------------------------------------------------------------------

int TFindConcurentForm::FocusedEngine() const
{
    const QModelIndex current = m_list->currentIndex();
    // Gives -1 when nothing is focused and also when the focus is on a result row; that result's
    // parent engine does not count as focused.
    return current.isValid() && !current.parent().isValid() ? current.row() : -1;
}

TEngineListItem *TFindConcurentForm::focusedEngineRow() const
{
    return m_model->EngineRow(FocusedEngine());
}

void TFindConcurentForm::FocusEngine(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    // Selects the whole row and drops the rest of the selection, so exactly one row is selected
    // and commands that ask for a single selected row work straight after.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

QModelIndexList TFindConcurentForm::SortedSelection() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows(0);
    // Orders rows as they stand in the tree, because the selection model may return them in
    // another order. Engine 2 gets the key (2, -1) and its results (2, 0) and (2, 1), so an engine
    // comes before its own results and after those of engine 1.
    auto key = [](const QModelIndex &i) {
        return i.parent().isValid() ? std::pair{i.parent().row(), i.row()} : std::pair{i.row(), -1};
    };
    std::sort(rows.begin(), rows.end(), [&](const QModelIndex &a, const QModelIndex &b) { return key(a) < key(b); });
    return rows;
}

// Compares names exactly, including case, and gives the first match or -1; the import in N31Click
// matches without regard to case.
int TFindConcurentForm::RowOfName(const QString &name) const
{
    for (int r = 0; r < m_model->EngineCount(); ++r)
        if (m_model->Engine(r) && m_model->Engine(r)->fName == name)
            return r;
    return -1;
}

int TFindConcurentForm::GetNextPrevNode(int row, bool up) const
{
    // Engine rows are the top level: the nearest one above or below, result rows being children.
    const int next = up ? row - 1 : row + 1;
    // With three engines, going down from row 2 gives 3, which is outside the list, so the answer
    // is -1; going up from it gives 1.
    return next >= 0 && next < m_model->EngineCount() ? next : -1;
}

// Takes a snapshot of focus, selection and idle state, from which CompetitorMenuStates decides
// what is enabled. Focus and selection are read apart because they can differ: a row can have the
// focus without being selected.
qx::CompetitorMenuInput TFindConcurentForm::MenuInput() const
{
    qx::CompetitorMenuInput in;
    in.idle = Idle();
    const QModelIndex current = m_list->currentIndex();
    in.focused = !current.isValid() ? qx::CompetitorRowKind::None
                 : current.parent().isValid() ? qx::CompetitorRowKind::Result
                                              : qx::CompetitorRowKind::Engine;
    const QModelIndexList selected = m_list->selectionModel()->selectedRows(0);
    in.selectedCount = int(selected.size());
    bool engines = false, results = false;
    // The conditional picks which of the two flags is set, so one pass finds whether engines,
    // results or both are selected.
    for (const QModelIndex &i : selected)
        (i.parent().isValid() ? results : engines) = true;
    in.selection = engines && results ? qx::CompetitorSelection::Mixed
                   : engines          ? qx::CompetitorSelection::OnlyEngines
                   : results          ? qx::CompetitorSelection::OnlyResults
                                      : qx::CompetitorSelection::Empty;
    const int row = FocusedEngine();
    in.engineAbove = row >= 0 && GetNextPrevNode(row, true) >= 0;
    in.engineBelow = row >= 0 && GetNextPrevNode(row, false) >= 0;
    const TEngineElementItem *engine = m_model->Engine(row);
    in.queryLinkEmpty = !engine || engine->fCurrentQueryLink.isEmpty();
    return in;
}

// First enables or disables the items by name, skipping names with no action, then shows the
// focused engine's settings as check marks. With no engine focused, the setting marks are all
// cleared.
void TFindConcurentForm::applyMenuStates()
{
    const QHash<QString, bool> states = qx::CompetitorMenuStates(MenuInput());
    for (auto it = states.begin(); it != states.end(); ++it)
        if (QAction *a = Item(it.key()))
            a->setEnabled(it.value());
    // The focused engine's settings as check marks.
    const TEngineElementItem *engine = m_model->Engine(FocusedEngine());
    // setChecked does not emit triggered, the signal the handlers are connected to, so showing the
    // marks does not store anything back into the engine.
    for (const QString &name : OwnCommands().Names()) {
        QAction *a = OwnAction(name);
        if (!a)
            continue;
        if (name.startsWith(QStringLiteral("N51_")))
            a->setChecked(engine && engine->fLimitLookSites == a->data().toInt());
        else if (name.startsWith(QStringLiteral("N52_")))
            a->setChecked(engine && engine->fCountOfReturnConcurents == a->data().toInt());
        else if (name == u"N8" || name == u"N9" || name == u"N10")
            a->setChecked(engine && engine->fGetConcurentsFrom == a->data().toInt());
        else if (name == u"N12")
            a->setChecked(engine && engine->fUseOnlyHosts);
    }
}

void TFindConcurentForm::PopupMenu1Popup()
{
    RefreshCommandStates(QStringLiteral("PopupMenu1Popup"));
}

void TFindConcurentForm::RefreshCommandStates(const QString &step)
{
    // Selection changes and setControls can ask for a refresh before buildMenu has made the menu,
    // so a null menu is skipped.
    if (step == u"PopupMenu1Popup" && m_popup)
        applyMenuStates();
}

// Runs a menu command by its method name. False tells the caller that the name is not one of those
// handled here; true means the handler was called, even if it did nothing because the window was
// not idle.
bool TFindConcurentForm::RunCommand(const QString &method, int)
{
    if (method == u"N1Click")
        N1Click();
    else if (method == u"N13Click")
        N13Click();
    else if (method == u"N15Click")
        N15Click();
    else if (method == u"N31Click")
        N31Click();
    else if (method == u"N32Click")
        N32Click();
    else if (method == u"N34Click")
        N34Click();
    else
        return false;
    return true;
}

// Writes one engine to its storage right after a setting was changed from the menu. A failure is
// reported to the user, and the new value stays in the engine object.
void TFindConcurentForm::saveEngineNow(TEngineElementItem *engine)
{
    QString error;
    if (!engine->SaveEngine(QString(), &error))
        qx::CompetitorMessage(this, qx::Format(qx::str::fcw_engine_failed, {qx::FormatArg::fromStr(engine->fName),
                                                                           qx::FormatArg::fromStr(error)}),
                              TDefaultMessageBox::mOK);
}

void TFindConcurentForm::N1Click()
{
    if (!Idle())
        return;
    // The null row stands for a new engine; N13Click passes an existing row to the same form to
    // edit it.
    TAddEnginePositionForm form(nullptr, this);
    qx::CompetitorModal(form);
    RefreshCommandStates(QStringLiteral("PopupMenu1Popup"));
}

void TFindConcurentForm::N13Click()
{
    TEngineListItem *row = focusedEngineRow();
    // The form works on the focused engine, so a selection of several rows is refused, as it would
    // not be clear which of them is meant.
    if (!row || !Idle() || m_list->selectionModel()->selectedRows().size() != 1)
        return;
    TAddEnginePositionForm form(row, this);
    qx::CompetitorModal(form);
    // Refreshes the row whether the dialog was accepted or not. The row number is asked for again
    // here, after the dialog has closed.
    m_model->EngineChanged(FocusedEngine());
}

void TFindConcurentForm::N15Click()
{
    if (!Idle())
        return;
    // The selected engines (a single focused one when the selection holds no engine).
    std::vector<int> rows;
    QStringList names;
    for (const QModelIndex &i : SortedSelection())
        if (!i.parent().isValid() && m_model->Engine(i.row())) {
            rows.push_back(i.row());
            names << m_model->Engine(i.row())->fName;
        }
    // Used when the selection held no engine rows. A focused result row does not count, so with no
    // engine focused either the command ends below.
    if (rows.empty() && m_model->Engine(FocusedEngine())) {
        rows.push_back(FocusedEngine());
        names << m_model->Engine(rows.front())->fName;
    }
    if (rows.empty())
        return;
    constexpr qsizetype kNamedEngines = 20;
    const QString question =
        rows.size() == 1 ? qx::Format(qx::str::fcw_ask_delete, {qx::FormatArg::fromStr(names.front())})
                         : qx::Format(qx::str::fcw_ask_delete_many,
                                      {qx::FormatArg::fromInt(int(rows.size())),
                                       qx::FormatArg::fromStr(qx::NameSome(names, kNamedEngines, QStringLiteral(", ")))});
    if (qx::CompetitorMessage(this, question, TDefaultMessageBox::mYesNo) != TDefaultMessageBox::mrYes)
        return;
    QString error;
    bool deleted = false;
    {
        // The inner block ends the busy cursor before a failure message can open.
        qx::BusyCursor busy;
        // All names go in a single call against the first engine's file, while the rows are still
        // in the model to supply that file name.
        deleted = qx::DeleteEngines(names, m_model->Engine(rows.front())->fFileName, &error);
    }
    if (!deleted) {
        qx::CompetitorMessage(this, qx::Format(qx::str::fcw_engine_failed, {qx::FormatArg::fromStr(names.front()),
                                                                           qx::FormatArg::fromStr(error)}),
                              TDefaultMessageBox::mOK);
        return;
    }
    // The rows go after the file was changed, so a failed deletion leaves the list as it was. The
    // vector is moved from and must not be used after this.
    m_model->RemoveEngines(std::move(rows));
}

void TFindConcurentForm::N16Click()
{
    TEngineListItem *row = focusedEngineRow();
    if (!row || !Idle() || m_list->selectionModel()->selectedRows().size() != 1)
        return;
    // The picker gets the focused row and a callback for errors, so its failures appear as message
    // boxes owned by this window.
    auto picker = qx::MakeEngineRegionPicker(this, row, [this](const QString &error) {
        qx::CompetitorMessage(this, error, TDefaultMessageBox::mOK);
    });
    qx::CompetitorModal(*picker);
    m_model->EngineChanged(FocusedEngine());
}

void TFindConcurentForm::URLLISTDblClick()
{
    // A double click does nothing unless N33 is checked. The conditions of N16Click still apply,
    // so a double click on a result row has no effect.
    if (QAction *n33 = Item(QStringLiteral("N33")); n33 && n33->isChecked())
        N16Click();
}

void TFindConcurentForm::N51Click(int tag)
{
    if (TEngineElementItem *e = m_model->Engine(FocusedEngine()); e && Idle()) {
        e->fLimitLookSites = tag;
        saveEngineNow(e);
    }
}

void TFindConcurentForm::N52Click(int tag)
{
    if (TEngineElementItem *e = m_model->Engine(FocusedEngine()); e && Idle()) {
        e->fCountOfReturnConcurents = tag;
        saveEngineNow(e);
    }
}

void TFindConcurentForm::N8Click(int tag)
{
    // The tag is checked before it is narrowed to uint8_t, since a value such as 257 would
    // otherwise wrap to 1 and be saved as a valid choice.
    if (tag < 0 || tag > 2)
        return;
    if (TEngineElementItem *e = m_model->Engine(FocusedEngine()); e && Idle()) {
        e->fGetConcurentsFrom = uint8_t(tag);
        saveEngineNow(e);
    }
}

void TFindConcurentForm::N12Click(bool checked)
{
    if (TEngineElementItem *e = m_model->Engine(FocusedEngine()); e && Idle()) {
        e->fUseOnlyHosts = checked;
        saveEngineNow(e);
    }
}

// Works on the query link stored in the focused engine: tag 1 copies it, any other tag opens it in
// the browser. It changes nothing in the engine, so it does not ask for the idle state.
void TFindConcurentForm::N19Click(int tag)
{
    const TEngineElementItem *e = m_model->Engine(FocusedEngine());
    if (!e || e->fCurrentQueryLink.isEmpty())
        return;
    if (tag == 1) {
        QApplication::clipboard()->setText(e->fCurrentQueryLink);
        return;
    }
    // Just http and https links are handed to the shell. A link with another scheme, or a missing
    // shell, is answered with a message that shows the link.
    const QString scheme = QUrl(e->fCurrentQueryLink).scheme().toLower();
    qx::TShellServices *shell = qx::TShellServices::Instance();
    // A link the desktop cannot open is reported by GoToWebPage itself.
    if ((scheme != u"http" && scheme != u"https") || !shell)
        qx::CompetitorMessage(this, qx::Format(qx::str::fcw_link_refused, {qx::FormatArg::fromStr(e->fCurrentQueryLink)}),
                              TDefaultMessageBox::mOK);
    else
        (void)shell->GoToWebPage(e->fCurrentQueryLink);
}

void TFindConcurentForm::SelectAllDeselect(bool check)
{
    if (!Idle())
        return;
    m_model->SetAllChecked(check);
}

void TFindConcurentForm::MoveEngine(bool up)
{
    const int row = FocusedEngine();
    if (row < 0 || !Idle() || m_list->selectionModel()->selectedRows().size() != 1)
        return;
    const int target = GetNextPrevNode(row, up);
    if (target < 0)
        return;
    // The focus then follows the engine to its new row, so the same command can be repeated to
    // move it further: from row 3 up to 2, then to 1.
    m_model->MoveEngine(row, target);
    FocusEngine(target);
}

// Builds one line per selected result, in tree order, with the formatter given by the caller. A
// single engine row in the selection cancels the whole text and sets engineSeen, so callers can
// tell this from an empty selection.
QString TFindConcurentForm::selectedResultsText(const std::function<QString(const TEngineListItem &)> &line,
                                                bool *engineSeen) const
{
    QStringList lines;
    *engineSeen = false;
    for (const QModelIndex &i : SortedSelection()) {
        if (!i.parent().isValid()) {
            *engineSeen = true;
            return {};
        }
        if (const TEngineListItem *r = m_model->Result(i.parent().row(), i.row()))
            lines << line(*r);
    }
    // Trimming removes blank lines at both ends, so a selection made up of message rows with no
    // URL gives an empty text when the formatter returns just the URL.
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

void TFindConcurentForm::N28Click()
{
    bool engine = false;
    const QString text = selectedResultsText([](const TEngineListItem &r) { return r.URL; }, &engine);
    // The clipboard keeps its former content when the selection contains an engine or yields no
    // address.
    if (!engine && !text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TFindConcurentForm::N29Click()
{
    TFormatExportForm format(this);
    qx::CompetitorModal(format);
    // Any tag other than 1 ends the export before a file name is asked for.
    if (format.Tag() != 1)
        return;
    QString pattern = format.TemplateText();
    // The template is flattened to one line, so each result takes exactly one line in the file.
    pattern.remove(u'\r').remove(u'\n');
    bool engine = false;
    const QString text = selectedResultsText(
        [&pattern](const TEngineListItem &r) {
            QString l = pattern;
            l.replace(QStringLiteral("[urlsite]"), r.URL)
                .replace(QStringLiteral("[urltitle]"), r.Title)
                .replace(QStringLiteral("[position]"), QString::number(r.Position))
                .replace(QStringLiteral("[cyurl]"), QString::number(r.CY))
                .replace(QStringLiteral("[prurl]"), QString::number(r.PR));
            // Values put in, such as a title, can bring line breaks of their own, so these are
            // removed again after the replacement.
            return l.trimmed().remove(u'\r').remove(u'\n');
        },
        &engine);
    if (engine || text.isEmpty())
        return;
    const QString path = fileDialog(this, true, QStringLiteral("Any files (*.*)|*.*"), QStringLiteral("list.txt"));
    if (path.isEmpty())
        return;
    QString error;
    if (!qx::SaveFileAtomic(path, text.toUtf8(), &error))
        fileFailed(path, error);
}

void TFindConcurentForm::N31Click()
{
    if (!Idle())
        return;
    const QString path = fileDialog(this, false, QStringLiteral("Engine list files (*.engq)|*.engq"), QString());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const int answer = qx::CompetitorMessage(this, qx::str::fcw_ask_import, TDefaultMessageBox::mYesNoCancel);
    // Closing the question counts as Cancel, and neither the engines file nor the list has been
    // touched at this point.
    if (answer != TDefaultMessageBox::mrYes && answer != TDefaultMessageBox::mrNo)
        return;
    qx::EngqImport report;
    const QString enginesFile = qx::EnginesFilePath();
    {
        // This block covers reading the file and updating the list, so the busy cursor is gone
        // before the messages at the end appear.
        qx::BusyCursor busy;
        (void)qx::ReadEngqFile(path, answer == TDefaultMessageBox::mrYes, report, enginesFile);
        // Replaced engines lose their rows; every engine that came in gets a new row at the end, checked,
        // in the order of the file. Section names match ignoring case, so the row of the engine a section
        // replaced does too.
        qx::KeepAnswering answering;
        QSet<QString> replaced;
        for (const QString &name : report.replaced)
            replaced.insert(name.toLower());
        // Goes from the last row to the first because removing a row shifts those after it.
        // Removing row 4 leaves rows 0 to 3 where they were, so none is skipped.
        for (int r = m_model->EngineCount(); r-- > 0;) {
            if (m_model->Engine(r) && replaced.contains(m_model->Engine(r)->fName.toLower()))
                m_model->RemoveEngine(r);
            answering.Step();
        }
        try {
            // The engines file read once, a block at a time: the first record of each name is the engine's.
            QHash<QString, QByteArray> records;
            TbinObjFile::ReadSections(enginesFile, [&](const QString &name, const QByteArray &data) {
                answering.Step();
                // Keys are lowercased to match the lookup below. A later block with the same name
                // is ignored, so the first one in the file wins.
                const QString key = name.toLower();
                if (!records.contains(key))
                    records.insert(key, data);
                return true;
            });
            // Joins added and replaced icons into one set; just these engines have their icon file
            // read below, and the others are added with an empty image.
            QSet<QString> withNewIcon(report.iconsAdded.cbegin(), report.iconsAdded.cend());
            for (const QString &name : report.iconsReplaced)
                withNewIcon.insert(name);
            for (const QString &name : report.imported) {
                answering.Step();
                // Follows the order of the imported file, not of the hash. A name with no record
                // in the engines file gets no row.
                const auto record = records.constFind(name.toLower());
                if (record == records.cend())
                    continue;
                TStreamEx data;
                data.Write(record->constData(), record->size());
                // Writing leaves the stream position at the end, so it is set back to 0 for the
                // engine to be read from the start of its record.
                data.SetPosition(0);
                std::unique_ptr<TEngineElementItem> engine = TEngineElementItem::CreateNewEngineMashine(name, data);
                if (!engine)
                    continue;
                // The engine must know its file: N15Click takes the file name from the engine when
                // it deletes it.
                engine->fFileName = enginesFile;
                QImage icon;
                if (withNewIcon.contains(name)) {
                    QByteArray bytes;
                    if (qx::ReadWholeFile(qx::EngineIconPath(engine->fHost), bytes))
                        icon = qx::DecodeIcon(bytes);
                }
                m_model->AddEngine(std::move(engine), -1, true, icon);
            }
        } catch (const std::exception &e) {
            // An error already noted by the reader is kept, since it came first. Engines added
            // before the exception stay in the list.
            if (report.error.isEmpty())
                report.error = QString::fromStdString(e.what());
        }
    }
    // An error does not replace the count: the user sees the error first and then how many engines
    // the import reports.
    if (!report.error.isEmpty())
        qx::CompetitorMessage(this, report.error, TDefaultMessageBox::mOK);
    qx::CompetitorMessage(this, qx::Format(qx::str::fc_engq_count, {qx::FormatArg::fromInt(report.count)}),
                          TDefaultMessageBox::mOK);
}

void TFindConcurentForm::N32Click()
{
    if (!Idle())
        return;
    std::vector<const TEngineElementItem *> engines;
    for (const QModelIndex &i : SortedSelection()) {
        if (i.parent().isValid())
            break;
        if (const TEngineElementItem *e = m_model->Engine(i.row()))
            engines.push_back(e);
    }
    if (engines.empty())
        return;
    QString path = fileDialog(this, true, QStringLiteral("Engine list files (*.engq)|*.engq"), QString());
    if (path.isEmpty())
        return;
    // Compared without regard to case: "list" becomes "list.engq", while "list.ENGQ" stays.
    if (QFileInfo(path).suffix().toUpper() != u"ENGQ")
        path += QStringLiteral(".engq");
    // Asked after the ending is added, because the dialog knew just the name as typed: choosing
    // "list" may lead to an existing "list.engq" it did not ask about.
    if (QFileInfo::exists(path) &&
        qx::CompetitorMessage(this, qx::Format(qx::str::fcw_file_exists, {qx::FormatArg::fromStr(path)}),
                              TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return;
    QString error;
    if (!qx::WriteEngqFile(path, engines, &error))
        fileFailed(path, error);
}

void TFindConcurentForm::N34Click()
{
    if (FProxyList)
        FProxyList->ShowControllerWindow();
}

// --- settings and closing ----------------------------------------------------------------------------

void TFindConcurentForm::LoadParamsService()
{
    // Restores the two saved options, both off when the file or the key is missing. N33 must
    // already be in the menu, or its setting is not restored.
    const TMemIniFile ini(qx::DataPath(QStringLiteral("dataparam.ini")));
    if (QAction *n33 = Item(QStringLiteral("N33")))
        n33->setChecked(ini.ReadBool(QStringLiteral("PFservSection"), QStringLiteral("selectregionondblcl"), false));
    if (std::atomic<bool> *option = useProxyOption())
        option->store(ini.ReadBool(QStringLiteral("PFservSection"), QStringLiteral("useproxylist"), false));
}

void TFindConcurentForm::SaveParamsService()
{
    TMemIniFile ini(qx::DataPath(QStringLiteral("dataparam.ini")));
    QAction *n33 = Item(QStringLiteral("N33"));
    ini.WriteBool(QStringLiteral("PFservSection"), QStringLiteral("selectregionondblcl"), n33 && n33->isChecked());
    std::atomic<bool> *option = useProxyOption();
    // With no shell there is no option to read, and false is written.
    ini.WriteBool(QStringLiteral("PFservSection"), QStringLiteral("useproxylist"), option && option->load());
    QString error;
    // The file is written when a value differs from what was read, so closing with unchanged
    // options does not touch it.
    if (ini.Modified() && !ini.UpdateFile(&error))
        fileFailed(ini.FileName(), error);
}

void TFindConcurentForm::SaveEnginesChecked()
{
    // Only the place and the check: the trust the run wrote beside them stays.
    const QString path = qx::EngineIndexPath();
    TMemIniFile index(path);
    // Counted apart from the row, so a row without an engine leaves no gap: engines in rows 0, 1
    // and 3 are saved with positions 0, 1 and 2.
    int position = 0;
    for (int r = 0; r < m_model->EngineCount(); ++r) {
        const TEngineElementItem *e = m_model->Engine(r);
        if (!e)
            continue;
        const QString section = qx::EngineSection(e->fName);
        index.WriteBool(section, QStringLiteral("checked"), m_model->IsChecked(r));
        index.WriteInteger(section, QStringLiteral("position"), position++);
    }
    QString error;
    if (index.Modified() && !index.UpdateFile(&error))
        fileFailed(path, error);
}

void TFindConcurentForm::fileFailed(const QString &path, const QString &error)
{
    qx::CompetitorMessage(this, qx::Format(qx::str::fcw_file_failed, {qx::FormatArg::fromStr(path), qx::FormatArg::fromStr(error)}),
                          TDefaultMessageBox::mOK);
}

void TFindConcurentForm::loadHistories()
{
    const QString folder = qx::DataPath(QStringLiteral("projects/list/"));
    m_queryHistory = readHistory(folder + QStringLiteral("qlistposted.inc"));
    m_siteHistory = readHistory(folder + QStringLiteral("ulistposted.inc"));
    m_query->addItems(m_queryHistory);
    m_site->addItems(m_siteHistory);
    // Adding items to an empty combo box makes its first item current, so both boxes are reset to
    // start with no text chosen.
    m_query->setCurrentIndex(-1);
    m_site->setCurrentIndex(-1);
}

void TFindConcurentForm::saveHistories()
{
    const QString folder = qx::DataPath(QStringLiteral("projects/list/"));
    for (auto [name, history] : {std::pair{"qlistposted.inc", &m_queryHistory}, std::pair{"ulistposted.inc", &m_siteHistory}}) {
        const QString path = folder + QLatin1String(name);
        // With nothing to save, no new file is made; an existing file is still rewritten, so an
        // emptied history does not come back on the next start.
        if (history->isEmpty() && !QFileInfo::exists(path))
            continue;
        QString error;
        if (!qx::SaveFileAtomic(path, (history->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), &error))
            fileFailed(path, error);
    }
}

void TFindConcurentForm::closeEvent(QCloseEvent *event)
{
    // The window is deleted on close, so the work is saved here while it is still whole; the later
    // call from the destructor finds it done.
    TearDown();
    event->accept();
}

// Ends and saves everything once, whether called from closing or from the destructor. The model
// and the controls must still be alive, as the saving methods read the check marks and menu items.
void TFindConcurentForm::TearDown()
{
    if (m_tearingDown)
        return;
    qx::BusyCursor busy;
    // The loader and the run first: ending them serves their last steps, so that every engine row they
    // may touch is still there.
    FLoader.reset();
    FPoster.reset();
    // Raised after the loader and the run have ended, so their last callbacks still reach the
    // window; any that came later would be dropped.
    m_tearingDown = true;
    // A load cut short leaves the state at Loading, so its status is closed here. After a load
    // that reported its end, the state is Loaded and this is skipped.
    if (LoadState() == Loading && m_loadStatus)
        m_loadStatus->FinishedLoad(0);
    SaveEnginesChecked();
    saveHistories();
    SaveParamsService();
    // Released after the loader and the poster, which were both given a plain pointer to this
    // list.
    FProxyList.reset();
}

void qx::RegisterFindConcurentWindow()
{
    // Registers a factory that makes a new window without a parent on each call; the window
    // deletes itself when it is closed.
    RegisterServiceFactory(kServiceFindConcurent, [] { return new TFindConcurentForm; });
}
