/*
 * Keeps a list of search engines, announces a site's sitemap to them through a background worker,
 * and lets the user add, edit or delete entries. The engine list and the table model run in
 * parallel, row i showing engine i, so each change to one must be matched in the other. A run is
 * opened by UpdateEnginesStatus, reported row by row through EngineChanged and closed by
 * CompliteProcessing, and the list commands are disabled in between. The engine dialog changes
 * nothing itself: it checks the input, has a second worker contact a new engine's host, and then
 * goes through its owner's FindEngine, AppendEngine and ReplaceEngine.
 */
#include "SiteMapPosterForm.h"

#include "SiteMapListGeneratedFilesForm.h"

#include "SiteMapWidgetNames_p.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/ClickLabel.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/lib/sitemap_lib.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Item data role for the engine's index, taken from the range Qt leaves to applications.
constexpr int kEngineRole = Qt::UserRole + 1;

// Waiting and any unlisted value fall through to black.
QColor stateColor(int state)
{
    switch (state) {
    case TEngineItem::Sending:
        return QColor(Qt::blue);
    case TEngineItem::Failed:
        return QColor(Qt::red);
    case TEngineItem::NotDetermined:
        return QColor(128, 128, 0);
    case TEngineItem::Sent:
        return QColor(0, 128, 0);
    default:
        return QColor(Qt::black);
    }
}

// The fixed address is used both when there is no settings store and when the store has no entry
// for the console.
QString consoleAddress()
{
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    const QString address = store ? store->Endpoint(QStringLiteral("SitemapConsole")) : QString();
    return address.isEmpty() ? QStringLiteral("https://webmaster.yandex.ru/") : address;
}
} // namespace

// ------------------------------------------------------------------------------------------ window

TSiteMapPosterForm::TSiteMapPosterForm(QWidget *parent, THooks hooks, const QString &dataRoot)
    : TServiceWindow(parent), m_hooks(std::move(hooks)), m_root(dataRoot.isEmpty() ? qx::DataRoot() : dataRoot),
      m_list(m_root)
{
    setObjectName(QStringLiteral("TSiteMapPosterForm"));
    setWindowTitle(QStringLiteral("Отправка SiteMap поисковикам"));
    // Must come before buildLayout, which passes the address of m_hooks.popup to the table's menu
    // binding.
    m_hooks.FillDefaults(this);

    buildLayout();
    LoadFormLanguage(this);
    // A missing engines folder is made: the list then starts empty.
    (void)m_list.EnsureFolder();
    // Fills m_images, which the window icon below is taken from.
    LoadEnginesData();
    LoadColumnsData();
    LoadSiteMapSitesList();
    // Index 0 is the stock icon, so index 1, if present, is the first engine icon that could be
    // loaded.
    if (!m_images.isEmpty())
        setWindowIcon(m_images.value(m_images.size() > 1 ? 1 : 0));
    ShowRobotsLine();
}

TSiteMapPosterForm::~TSiteMapPosterForm()
{
    // Set before the worker is destroyed, so that a report arriving meanwhile returns at once
    // instead of touching the table and buttons.
    m_closing = true;
    m_poster.reset();
}

int TSiteMapPosterForm::ServiceType() const { return qx::kServiceSiteMapPoster; }

void TSiteMapPosterForm::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    auto *note = qx::WithName(new QLabel(QStringLiteral("Для добавления вашего SiteMap Яндексу - перейдите в консоль Яндекса "
                                                 "(ссылка указана ниже)")),
                       "Label1");
    note->setWordWrap(true);
    root->addWidget(note);
    // The label and the read-only field below hold the same address and are shown one at a time. A
    // click swaps the label for the field with its text selected, ready for copying.
    LinkLabel = qx::WithName(new qx::ClickLabel(consoleAddress()), "LinkLabel");
    LinkLabel->SetTextColor(0xFF0000); // blue
    LinkLabel->setToolTip(QStringLiteral("Кликните для выделения адреса ссылки."));
    LinkLabel->setCursor(Qt::PointingHandCursor);
    LinkEdit = qx::WithName(new QLineEdit(consoleAddress()), "LinkEdit");
    LinkEdit->setReadOnly(true);
    LinkEdit->hide();
    connect(LinkLabel, &qx::ClickLabel::clicked, this, [this] {
        LinkLabel->hide();
        LinkEdit->show();
        LinkEdit->setFocus();
        LinkEdit->selectAll();
    });
    root->addWidget(LinkLabel);
    root->addWidget(LinkEdit);
    auto *robots = qx::WithName(new QLabel(QStringLiteral("Добавьте следующую строчку в ваш файл robots.txt для автоматического "
                                                   "поиска вашего SiteMap поисковыми роботами.")),
                         "Label2");
    robots->setWordWrap(true);
    root->addWidget(robots);
    RobotsEdit = qx::WithName(new QLineEdit, "Edit1");
    RobotsEdit->setReadOnly(true);
    root->addWidget(RobotsEdit);

    GroupBox1 = qx::WithName(new QGroupBox(QStringLiteral("URL сайта для отправки SiteMap")), "GroupBox1");
    auto *row = new QHBoxLayout(GroupBox1);
    SiteBox = qx::WithName(new QComboBox, "ComboBox1");
    SiteBox->setEditable(true);
    SiteBox->setMinimumWidth(220);
    FileBox = qx::WithName(new QComboBox, "ComboBox2");
    // The order matters: the index, not the name, is passed to SiteMapRobotsLine and to the
    // poster.
    FileBox->addItems({QStringLiteral("sitemap.xml"), QStringLiteral("sitemap.xml.gz"), QStringLiteral("sitemap-index.xml"),
                       QStringLiteral("sitemap-index.xml.gz")});
    StartButton = qx::WithName(new QPushButton(QStringLiteral("&Отправить")), "Button1");
    StopButton = qx::WithName(new QPushButton(QStringLiteral("&Остановить")), "Button2");
    // The Stop button has no click handler yet; UpdateEnginesStatus connects one for each run.
    StopButton->setEnabled(false);
    row->addWidget(SiteBox, 1);
    row->addWidget(FileBox);
    row->addWidget(StartButton);
    row->addWidget(StopButton);
    root->addWidget(GroupBox1);
    // Covers both typing and picking from the list, since either changes the edit text.
    connect(SiteBox, &QComboBox::editTextChanged, this, [this] { ShowRobotsLine(); });
    connect(FileBox, &QComboBox::currentIndexChanged, this, [this] { ShowRobotsLine(); });
    connect(StartButton, &QPushButton::clicked, this, [this] { StartClicked(); });

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Поисковик"), QStringLiteral("Действие")});
    uList = qx::WithName(new QTreeView, "uList");
    uList->setModel(m_model);
    uList->setRootIsDecorated(false);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(uList, 1);

    PopupMenu1 = qx::WithName(new QMenu(this), "PopupMenu1");
    AddEngine = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Добавить поисковик")), "N1");
    DeleteEngines = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Удалить поисковик(и)")), "N2");
    PopupMenu1->addSeparator();
    CopyLink = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Копировать ссылку запроса в буфер обмена")), "N3");
    PopupMenu1->addSeparator();
    EngineProperties = qx::WithName(PopupMenu1->addAction(QStringLiteral("&Свойства поисковика")), "N4");
    connect(AddEngine, &QAction::triggered, this, [this] { AddEngineExecute(); });
    connect(DeleteEngines, &QAction::triggered, this, [this] { DeleteEnginesExecute(); });
    connect(CopyLink, &QAction::triggered, this, [this] { CopyLinkExecute(); });
    connect(EngineProperties, &QAction::triggered, this, [this] { PropertiesExecute(); });
    // The binding receives a pointer to the member hook, so m_hooks must stay in place while the
    // table is in use. The states are refreshed through UpdatePopupStates.
    qx::BindViewMenu(uList, PopupMenu1, [this] { UpdatePopupStates(); }, &m_hooks.popup, EngineProperties);
    resize(640, 480);
}

QString TSiteMapPosterForm::powFile() const { return m_root + QStringLiteral("projects/sitemap/pow.ini"); }

void TSiteMapPosterForm::LoadColumnsData()
{
    TMemIniFile ini(powFile());
    for (int c = 0; c < 2; ++c) {
        // Defaults are 200 pixels for the engine column and 300 for the status column.
        const int w = ini.ReadInteger(QStringLiteral("PostSiteMapListData"), QStringLiteral("Header_W%1").arg(c), c ? 300 : 200);
        // A damaged value such as 0 or 40000 is skipped, and the column keeps the width it already
        // has.
        if (w > 0 && w < 32768)
            uList->setColumnWidth(c, w);
    }
}

void TSiteMapPosterForm::SaveColumnsData()
{
    // Read fresh: the sitemap window keeps its own sections in the same file.
    TMemIniFile ini(powFile());
    // If the file could not be read, nothing is written, so these two widths never replace
    // contents that were not loaded.
    if (!ini.LoadError().isEmpty())
        return;
    for (int c = 0; c < 2; ++c)
        ini.WriteInteger(QStringLiteral("PostSiteMapListData"), QStringLiteral("Header_W%1").arg(c), uList->columnWidth(c));
    (void)ini.UpdateFileOrNote();
}

// Appends the engine's icon to m_images and returns its position; 0, the stock icon, stands for a
// missing or undrawable file. With only the stock icon present, the first good icon gets index 1.
// Icons are not taken out when an engine is deleted, which keeps the other engines' indexes valid.
int TSiteMapPosterForm::iconIndexFor(const TEngineItem &engine)
{
    const QString path = m_list.IconPath(engine.Id);
    if (path.isEmpty() || !QFile::exists(path))
        return 0;
    QIcon icon(path);
    // A QIcon can be built from a file that holds no usable picture, so a small pixmap is
    // requested as the real test.
    if (icon.isNull() || icon.pixmap(16, 16).isNull())
        return 0;
    m_images << icon;
    return int(m_images.size()) - 1;
}

void TSiteMapPosterForm::LoadEnginesData()
{
    m_images.clear();
    // The stock icon has to go in first, because iconIndexFor returns 0 as its fallback.
    m_images << style()->standardIcon(QStyle::SP_DriveNetIcon);
    m_engines = m_list.Load();
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < m_engines.size(); ++i) {
        // Must precede setRow, which looks the icon up by this index.
        m_engines[i].ImageIndex = iconIndexFor(m_engines[i]);
        // The empty items must exist before setRow runs, as it fetches them from the model and
        // writes into them.
        m_model->appendRow({new QStandardItem, new QStandardItem});
        setRow(i);
    }
}

// Copies one engine into its existing table row. The stored index is the row number at the time of
// the call, so rows that move must be set again.
void TSiteMapPosterForm::setRow(int index)
{
    const TEngineItem &e = m_engines[index];
    QStandardItem *name = m_model->item(index, 0);
    QStandardItem *status = m_model->item(index, 1);
    name->setText(e.Name);
    name->setIcon(m_images.value(e.ImageIndex));
    name->setData(index, kEngineRole);
    status->setText(e.Status);
    status->setForeground(stateColor(e.State));
}

void TSiteMapPosterForm::LoadSiteMapSitesList()
{
    SiteBox->clear();
    // The bare prefix comes first, so the field starts with something to type after rather than
    // with a stored site.
    SiteBox->addItem(QStringLiteral("http://"));
    TMemIniFile ini(m_root + QStringLiteral("projects/sitemap/mUlList.ini"));
    for (const QString &section : ini.ReadSections()) {
        // This section is not offered as a site, whatever the case of its name.
        if (section.compare(QLatin1String("DEFOPTLIST"), Qt::CaseInsensitive) == 0)
            continue;
        const QString url = ini.ReadString(section, QStringLiteral("URL"), QString());
        if (!url.isEmpty())
            SiteBox->addItem(QStringLiteral("http://") + url);
    }
    SiteBox->setCurrentIndex(0);
}

void TSiteMapPosterForm::ShowRobotsLine()
{
    RobotsEdit->setText(qx::SiteMapRobotsLine(SiteBox->currentText(), FileBox->currentIndex()));
}

QList<int> TSiteMapPosterForm::SelectedEngines() const
{
    QList<int> rows;
    for (const QModelIndex &i : uList->selectionModel()->selectedRows(0))
        rows << i.row();
    // The selection model promises no order. DeleteEnginesExecute depends on ascending rows to
    // remove from the end.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSiteMapPosterForm::SelectEngine(int index)
{
    // Also covers the -1 that FindEngine returns when nothing matches.
    if (index < 0 || index >= m_engines.size())
        return;
    uList->selectionModel()->select(m_model->index(index, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    uList->setCurrentIndex(m_model->index(index, 0));
}

void TSiteMapPosterForm::UpdatePopupStates()
{
    // The Start button doubles as the idle flag, since setIdle disables it for a run. Keeping
    // these commands off meanwhile stops the menu from shifting rows while EngineChanged is
    // addressing them by index.
    const bool idle = StartButton->isEnabled();
    const int n = int(SelectedEngines().size());
    AddEngine->setEnabled(idle);
    DeleteEngines->setEnabled(idle && n >= 1);
    CopyLink->setEnabled(idle && n == 1);
    EngineProperties->setEnabled(idle && n == 1);
}

void TSiteMapPosterForm::StartClicked()
{
    if (!StartButton->isEnabled())
        return;
    // An empty result means the text could not be turned into a site address; the user is told and
    // sent back to the field, and no worker is created.
    const QString site = qx::SiteMapAnnouncedSite(SiteBox->currentText());
    if (site.isEmpty()) {
        (void)m_hooks.message(qx::str::smp_enter_site, false);
        SiteBox->setFocus();
        return;
    }
    // Destroys the previous worker before the next one is built. Assignment alone would construct
    // the new one first, and both would exist for a moment.
    m_poster.reset();
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    m_poster = qx::MakeWorker<TSiteMapPoster>(this, FileBox->currentIndex(), store ? store->GetMimeTypesList() : QStringList(),
                                              site, m_engines);
    // The controls are not switched here; that happens in UpdateEnginesStatus when the run opens.
    m_poster->ProcessPost();
}

void TSiteMapPosterForm::StopClicked()
{
    if (m_poster && m_running) {
        // Disabled at once, so repeated clicks do not repeat the request. CompliteProcessing
        // restores the other controls.
        StopButton->setEnabled(false);
        m_poster->StopClicked();
    }
}

// Leaves Stop disabled in both cases and drops its click connections. UpdateEnginesStatus then
// enables and connects it anew, so each run has exactly one handler; without the disconnect, a
// second run would call StopClicked twice per click.
void TSiteMapPosterForm::setIdle(bool idle)
{
    SiteBox->setEnabled(idle);
    FileBox->setEnabled(idle);
    StartButton->setEnabled(idle);
    StopButton->setEnabled(false);
    disconnect(StopButton, &QPushButton::clicked, nullptr, nullptr);
}

void TSiteMapPosterForm::UpdateEnginesStatus()
{
    if (m_closing)
        return;
    // Stays false until all rows are reset and Stop is connected, so StopClicked does nothing
    // during the preparation.
    m_running = false;
    setIdle(false);
    for (int i = 0; i < m_engines.size(); ++i) {
        m_engines[i].Status = qx::str::smp_waiting;
        m_engines[i].State = TEngineItem::Waiting;
        setRow(i);
    }
    StopButton->setEnabled(true);
    connect(StopButton, &QPushButton::clicked, this, [this] { StopClicked(); });
    m_running = true;
}

void TSiteMapPosterForm::EngineChanged(int index, int state, const QString &status)
{
    // Reports that come during destruction, or for a row the list does not have, are dropped.
    if (m_closing || index < 0 || index >= m_engines.size())
        return;
    m_engines[index].State = state;
    m_engines[index].Status = status;
    setRow(index);
}

void TSiteMapPosterForm::CompliteProcessing(const QString &result)
{
    if (m_closing)
        return;
    // The window returns to idle before any message is shown. An empty result ends the run without
    // one.
    m_running = false;
    setIdle(true);
    // The poster's end step calls this: its message comes once the step has returned.
    if (!result.isEmpty())
        qx::AfterWorkerStep(this, [this, result] { (void)m_hooks.message(result, false); });
}

void TSiteMapPosterForm::AddEngineExecute()
{
    TAddEngineSiteMapForm dialog(this);
    (void)m_hooks.execDialog(&dialog);
}

void TSiteMapPosterForm::PropertiesExecute()
{
    const QList<int> rows = SelectedEngines();
    if (rows.size() != 1)
        return;
    // Passing a row index puts the dialog into editing mode, which it recognises by m_engine being
    // 0 or more.
    TAddEngineSiteMapForm dialog(this, rows.first());
    (void)m_hooks.execDialog(&dialog);
}

void TSiteMapPosterForm::DeleteEnginesExecute()
{
    const QList<int> rows = SelectedEngines();
    if (rows.isEmpty())
        return;
    if (!m_hooks.message(qx::SmFormat(qx::str::smp_ask_delete, {QString::number(rows.size())}), true))
        return;
    // Goes from the last row to the first so that the remaining indexes stay right. With rows 1
    // and 3 selected, removing 1 first would turn 3 into 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        QString error;
        // The stored entry goes first, and the memory copy and table row only if that succeeded.
        // On failure the loop stops: engines already erased stay deleted, the others stay listed.
        if (!m_list.Erase(m_engines[*it], &error)) {
            (void)m_hooks.message(error, false);
            break;
        }
        m_engines.removeAt(*it);
        m_model->removeRow(*it);
    }
    // Rows below a deleted one have moved up, so their stored index is written again.
    for (int i = 0; i < m_engines.size(); ++i)
        setRow(i);
}

void TSiteMapPosterForm::CopyLinkExecute()
{
    const QList<int> rows = SelectedEngines();
    if (rows.size() == 1)
        qx::CopyTextToClipbrd(m_engines[rows.first()].Link);
}

int TSiteMapPosterForm::FindEngine(const QString &link, const QString &host) const
{
    for (int i = 0; i < m_engines.size(); ++i)
        if (m_engines[i].Link.toLower() == link || (!host.isEmpty() && m_engines[i].Host == host))
            return i;
    return -1;
}

bool TSiteMapPosterForm::AppendEngine(TEngineItem engine, const QByteArray &icon, QString *error)
{
    // The steps run in this order and stop at the first failure, which leaves its reason in
    // `error`. The list and the table are touched only once all three have succeeded.
    if (!m_list.EnsureFolder(error) || !m_list.StoreIcon(engine.Id, icon, error) || !m_list.Write(engine, true, error))
        return false;
    m_engines.append(engine);
    // Looks the icon file up by the engine's Id, so it has to follow StoreIcon.
    m_engines.last().ImageIndex = iconIndexFor(engine);
    m_model->appendRow({new QStandardItem, new QStandardItem});
    setRow(int(m_engines.size()) - 1);
    return true;
}

bool TSiteMapPosterForm::ReplaceEngine(int index, const TEngineItem &engine, QString *error)
{
    // The entry is written before the memory copy changes, so a failed write leaves the list as it
    // was.
    if (index < 0 || index >= m_engines.size() || !m_list.Write(engine, false, error))
        return false;
    TEngineItem &e = m_engines[index];
    // Only the editable fields are copied. Id, Host, icon and the status of the last run remain
    // those of the existing entry.
    e.Name = engine.Name;
    e.SucessResultStr = engine.SucessResultStr;
    e.Link = engine.Link;
    e.Method = engine.Method;
    setRow(index);
    return true;
}

void TSiteMapPosterForm::closeEvent(QCloseEvent *event)
{
    SaveColumnsData();
    event->accept();
}

void TSiteMapPosterForm::showEvent(QShowEvent *event)
{
    TServiceWindow::showEvent(event);
    ShowRobotsLine();
}

void TSiteMapPosterForm::changeEvent(QEvent *event)
{
    TServiceWindow::changeEvent(event);
    // This event also arrives when the window loses activation; the second test lets only the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (qx::TShellServices *shell = qx::TShellServices::Instance())
            shell->UpdateAllMenuWindow();
}

void TSiteMapPosterForm::resizeEvent(QResizeEvent *event)
{
    TServiceWindow::resizeEvent(event);
    // The box is kept 21 pixels narrower than the window. The lower bound avoids a negative
    // maximum, which Qt does not accept: a width of 10 would otherwise give -11.
    GroupBox1->setMaximumWidth(qMax(0, width() - 21));
}

// ------------------------------------------------------------------------------------------ dialog

TAddEngineSiteMapForm::TAddEngineSiteMapForm(TSiteMapPosterForm *owner, int engine)
    : QDialog(owner), m_owner(owner), m_engine(engine)
{
    setObjectName(QStringLiteral("TAddEngineSiteMapForm"));
    setWindowTitle(QStringLiteral("Добавление поисковика"));
    auto *root = new QVBoxLayout(this);
    // Adds a caption and its control straight to the layout, so the order of the calls is the
    // order on screen.
    auto field = [&](const char *labelName, const QString &caption, QWidget *edit) {
        auto *label = qx::WithName(new QLabel(caption), labelName);
        label->setWordWrap(true);
        root->addWidget(label);
        root->addWidget(edit);
    };
    Edit1 = qx::WithName(new QLineEdit(QStringLiteral("http://")), "Edit1");
    field("Label1", QStringLiteral("Ссылка для отправки SiteMap"), Edit1);
    auto *help = qx::WithName(new QLabel(QStringLiteral("[url_data] - адрес SiteMap файла, например: "
                                                 "http://example.com/ping?sitemap=[url_data]")),
                       "Label6");
    help->setWordWrap(true);
    root->addWidget(help);
    Edit2 = qx::WithName(new QLineEdit, "Edit2");
    field("Label2", QStringLiteral("Название поисковика в списке"), Edit2);
    Edit3 = qx::WithName(new QLineEdit, "Edit3");
    field("Label3", QStringLiteral("Хост поисковика (example.com)"), Edit3);
    ComboBox1 = qx::WithName(new QComboBox, "ComboBox1");
    // Index 0 is GET and 1 is POST; the editing branch below relies on this order when it selects
    // the stored method.
    ComboBox1->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
    field("Label4", QStringLiteral("Метод запроса при отправке"), ComboBox1);
    Edit4 = qx::WithName(new QLineEdit, "Edit4");
    field("Label5",
          QStringLiteral("Строка положительного запроса, должна присутствовать на странице успешной\nотправки SiteMap. "
                         "Если текст не указан - проверяет код ответа сервера."),
          Edit4);
    GroupBox1 = qx::WithName(new QGroupBox(QStringLiteral("Статус")), "GroupBox1");
    auto *status = new QVBoxLayout(GroupBox1);
    Memo1 = qx::WithName(new QPlainTextEdit, "Memo1");
    Memo1->setReadOnly(true);
    status->addWidget(Memo1);
    root->addWidget(GroupBox1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = qx::WithName(new QPushButton(QStringLiteral("&OK")), "Button1");
    Button2 = qx::WithName(new QPushButton(QStringLiteral("&Отмена")), "Button2");
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    buttons->addWidget(qx::DialogButtons(this, Button1, Button2));
    root->addLayout(buttons);
    resize(480, 520);

    // Editing an existing engine: the host is fixed and cannot be changed, and the status box is
    // hidden because no worker runs in this mode.
    if (m_engine >= 0) {
        const TEngineItem &e = m_owner->Engines()[m_engine];
        GroupBox1->hide();
        Edit1->setText(e.Link);
        Edit2->setText(e.Name);
        Edit3->setText(e.Host);
        Edit3->setEnabled(false);
        // Anything other than POST, in any letter case, is shown as GET.
        ComboBox1->setCurrentIndex(e.Method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0 ? 1 : 0);
        Edit4->setText(e.SucessResultStr);
        resize(width(), 393);
    }
    // Connected after the fields are filled, so loading an engine does not trigger the check; the
    // single UpdateOk call at the end covers it.
    for (QLineEdit *edit : {Edit1, Edit2, Edit3})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(Edit3, &QLineEdit::editingFinished, this, [this] { HostExit(); });
    connect(Button1, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
    LoadFormLanguage(this);
    // Editing an engine: the title of the command that opens it ("&Свойства поисковика").
    if (m_engine >= 0)
        setWindowTitle(qx::str::smp_edit_caption);
    UpdateOk();
}

// The worker's callback captures this dialog, so the worker is released first, while the fields
// and widgets still exist.
TAddEngineSiteMapForm::~TAddEngineSiteMapForm() { m_adder.reset(); }

void TAddEngineSiteMapForm::UpdateOk()
{
    const QString link = Edit1->text().trimmed().toLower();
    Button1->setEnabled(!m_adder && !link.isEmpty() && link != QLatin1String("http://") && !Edit3->text().isEmpty() &&
                        !Edit2->text().isEmpty());
}

void TAddEngineSiteMapForm::HostExit()
{
    // The field is disabled while editing an engine, and its stored host must then stay as it is.
    if (!Edit3->isEnabled())
        return;
    const QString host = qx::SiteMapEngineHost(Edit3->text());
    // If no host can be made out, the typed text stays so the user can correct it.
    if (!host.isEmpty())
        Edit3->setText(host);
}

// Reports the first field that is not filled in. It is stricter than UpdateOk, which does not trim
// the name and host: a name of blanks enables OK but is stopped here.
bool TAddEngineSiteMapForm::check()
{
    auto warn = [this](const QString &text) {
        (void)m_owner->Hooks().message(text, false);
        return false;
    };
    const QString link = Edit1->text().trimmed().toLower();
    if (link.isEmpty() || link == QLatin1String("http://"))
        return warn(qx::str::smp_enter_url);
    if (Edit2->text().trimmed().isEmpty())
        return warn(qx::str::smp_enter_name);
    if (Edit3->text().trimmed().isEmpty())
        return warn(qx::str::smp_enter_host);
    return true;
}

// Without a shell the change is allowed; with one, only while the sitemap poster is its active
// form.
bool TAddEngineSiteMapForm::mayChange() const
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return !shell || shell->GetActiveFormType() == qx::kServiceSiteMapPoster;
}

void TAddEngineSiteMapForm::OkClicked()
{
    if (m_adder || !check() || !mayChange())
        return;
    auto message = [this](const QString &text) { (void)m_owner->Hooks().message(text, false); };
    const QString link = Edit1->text().trimmed().toLower();
    if (m_engine >= 0) {
        const TEngineItem &current = m_owner->Engines()[m_engine];
        // Searches by link alone. A hit with the same host is taken for the engine being edited
        // and accepted; if the link belongs to an entry with another host, that entry is selected
        // and the change is refused.
        const int other = m_owner->FindEngine(link, QString());
        if (other >= 0 && m_owner->Engines()[other].Host != current.Host) {
            message(qx::SmFormat(qx::str::smp_engine_exists, {Edit3->text()}));
            m_owner->SelectEngine(other);
            return;
        }
        // Starts from a full copy, so that the Id and Host reach ReplaceEngine unchanged.
        TEngineItem e = current;
        e.Name = Edit2->text().trimmed();
        e.SucessResultStr = Edit4->text().trimmed();
        e.Link = Edit1->text().trimmed();
        e.Method = GetMethodByIndex(ComboBox1->currentIndex());
        QString error;
        if (!m_owner->ReplaceEngine(m_engine, e, &error)) {
            message(error);
            return;
        }
        accept();
        return;
    }
    // The host is reduced to its normal form before the duplicate search, because FindEngine
    // compares hosts exactly.
    const QString host = qx::SiteMapEngineHost(Edit3->text());
    if (host.isEmpty()) {
        message(qx::str::smp_host_unknown);
        Edit3->setFocus();
        return;
    }
    Edit3->setText(host);
    // For a new engine, either the same link or the same host counts as a duplicate.
    const int existing = m_owner->FindEngine(link, host);
    if (existing >= 0) {
        message(qx::SmFormat(qx::str::smp_engine_exists, {Edit3->text()}));
        m_owner->SelectEngine(existing);
        return;
    }
    // Holds the checked input while the worker runs. The Id is still missing and is filled in by
    // addFinished.
    m_pending = TEngineItem();
    m_pending.Name = Edit2->text().trimmed();
    m_pending.SucessResultStr = Edit4->text().trimmed();
    m_pending.Link = link;
    m_pending.Host = host;
    m_pending.Method = GetMethodByIndex(ComboBox1->currentIndex());
    Button1->setEnabled(false);
    Memo1->setPlainText(qx::str::smp_getting_page);
    // From here until it is reset, a set m_adder marks the dialog as busy: OK, Cancel and closing
    // all test it.
    m_adder = qx::MakeWorker<TSiteMapEngineAdder>(m_owner->EngineList(), host, [this] { addFinished(); });
    m_adder->ProcessAction();
}

void TAddEngineSiteMapForm::addFinished()
{
    TSiteMapEngineAdder *adder = m_adder.get();
    QString text;
    bool done = false;
    if (!adder->Ok) {
        // The error text is escaped because appendHtml would read any markup in it as formatting.
        Memo1->appendHtml(QStringLiteral("<font color=\"#FF0000\">%1</font>").arg(adder->Error.toHtmlEscaped()));
        text = qx::SmFormat(qx::str::smp_site_error, {QStringLiteral("http://") + adder->Host});
    } else {
        // The Id must be in place before AppendEngine, which stores the icon under it.
        m_pending.Id = adder->Id;
        QString error;
        if (!m_owner->AppendEngine(m_pending, adder->Icon, &error)) {
            Memo1->appendHtml(QStringLiteral("<font color=\"#FF0000\">%1</font>").arg(error.toHtmlEscaped()));
            text = error;
        } else {
            Memo1->appendPlainText(qx::str::smp_engine_added);
            text = qx::str::smp_engine_added;
            done = true;
        }
    }
    // This is the worker's end step: the worker is let go, and the message shown, once its thread has
    // left the step.
    qx::AfterWorkerStep(this, [this, done, text] {
        // Released before UpdateOk, which would otherwise keep OK disabled. After a failure the
        // dialog stays open with its fields intact, so the user can correct them and try again.
        m_adder.reset();
        UpdateOk();
        (void)m_owner->Hooks().message(text, false);
        if (done)
            accept();
    });
}

void TAddEngineSiteMapForm::closeEvent(QCloseEvent *event)
{
    // Closing is refused while the worker runs, since its end step still needs this dialog and
    // m_pending.
    if (m_adder) {
        (void)m_owner->Hooks().message(qx::str::smp_adding_wait, false);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TAddEngineSiteMapForm::reject()
{
    // The Cancel button and the Escape key arrive here without a close event, so the same test is
    // needed again.
    if (m_adder) {
        (void)m_owner->Hooks().message(qx::str::smp_adding_wait, false);
        return;
    }
    QDialog::reject();
}

void qx::RegisterSiteMapPosterWindow()
{
    RegisterServiceFactory(kServiceSiteMapPoster, [] { return new TSiteMapPosterForm; });
    RegisterCatalogWindow({QStringLiteral("TAddEngineSiteMapForm"), [](QWidget *parent) -> QWidget * {
                               // The dialog reads its owner throughout, so the catalog entry has
                               // to create a poster window for it, which is not shown here.
                               auto *owner = new TSiteMapPosterForm(parent);
                               auto *dialog = new TAddEngineSiteMapForm(owner);
                               // Ties the helper window's life to the dialog: once the dialog is
                               // destroyed, its owner is deleted as well.
                               QObject::connect(dialog, &QObject::destroyed, owner, &QObject::deleteLater);
                               return dialog;
                           }, QStringLiteral("Button1")});
    // The generated-files window of the sitemap window (its properties dialog shows only the file's own
    // values besides the captions of the language file).
    RegisterCatalogWindow({QStringLiteral("TSiteMapListGeneratedFilesForm"), [](QWidget *parent) -> QWidget * {
                               return new TSiteMapListGeneratedFilesForm(nullptr, parent);
                           }, QStringLiteral("Button1")});
}
