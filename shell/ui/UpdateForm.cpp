/*
 * Builds two dialogs: a notice that an update exists, and the window in which a download runs. The
 * notice reports the user's choice through Tag and opens links through a replaceable function. The
 * update window creates a loader for each run and serves as its sink: PrepereToDownLoad locks the
 * buttons and clears the last run's display, the progress and status calls fill it, and
 * CompliteDownLoad unlocks it and may start the updater. Closing passes through FormCloseQuery,
 * which asks before it breaks off a running download.
 */
#include "UpdateForm.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/services/ShellServices.h"
#include "shell/services/WebAddresses.h"
#include "shell/ui/ClickLabel.h"
#include "shell/updates/UpdateStrings.h"
#include "web/captcha/Endpoints.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Default opener of the notice. Without a shell services instance the click does nothing.
void OpenWithShell(const QString &address)
{
    if (auto *shell = qx::TShellServices::Instance())
        shell->GoToWebPage(address);
}

} // namespace

// ------------------------------------------------------------------------------------------ notice

TAutoUpdaterFormViewerForm::TAutoUpdaterFormViewerForm(const QString &date, const QString &description,
                                                       QWidget *parent, std::function<void(const QString &)> openAddress)
    : QDialog(parent), m_open(openAddress ? std::move(openAddress) : OpenWithShell)
{
    setObjectName(QStringLiteral("TAutoUpdaterFormViewerForm"));
    setWindowTitle(QStringLiteral("Автообновление программы Quorvex"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Доступно обновление программы!"), this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    auto *dateCaption = new QLabel(QStringLiteral("Дата обновлений:"), this);
    dateCaption->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("?"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    row->addWidget(dateCaption);
    row->addWidget(Label3, 1);
    layout->addLayout(row);
    auto *group = new QGroupBox(QStringLiteral("Описание обновления"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(group);
    DescrList = new QTextBrowser(group);
    DescrList->setObjectName(QStringLiteral("DescrList"));
    // The browser must not load a clicked link into itself; the click arrives as anchorClicked and
    // goes to m_open.
    DescrList->setOpenLinks(false);
    DescrList->setHtml(QStringLiteral("No description.."));
    groupLayout->addWidget(DescrList);
    layout->addWidget(group, 1);
    Label4 = new qx::ClickLabel(QStringLiteral("История обновлений"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->SetHoverColors(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label4);
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    layout->addLayout(buttons);

    // The language pass comes before the date and description are filled in, so nothing it sets
    // can overwrite them. An empty description or date leaves the placeholder in place.
    LoadFormLanguage(this);
    if (!description.isEmpty())
        DescrList->setHtml(description);
    if (!date.isEmpty())
        Label3->setText(date);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] {
        // Tag tells the caller about OK after exec() returns. Cancel, Escape and the title bar's
        // close leave it at 0.
        Tag = 1;
        accept();
    });
    connect(DescrList, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { DescrListAnchorClick(url.toString()); });
    connect(DescrList, qOverload<const QUrl &>(&QTextBrowser::highlighted), this, [this](const QUrl &url) {
        DescrList->setToolTip(url.isEmpty() ? QString() : QStringLiteral("Go to: ") + url.toString());
    });
    connect(Label4, &qx::ClickLabel::clicked, this, [this] { Label4Click(); });
    // Without a known site there is no history page to open, so the link is greyed out.
    Label4->setEnabled(!HistoryAddress().isEmpty());
}

// Trims the configured site address and drops its trailing slashes before adding the path, so
// "site//" gives "site/quorvex/update/" with a single slash between. An address that is blank or
// only slashes gives an empty result, which callers take as "no page".
QString TAutoUpdaterFormViewerForm::HistoryAddress()
{
    QString site = qx::EndpointAddress(QLatin1String(qx::kMakerSiteEndpoint), QString()).trimmed();
    while (site.endsWith(u'/'))
        site.chop(1);
    return site.isEmpty() ? QString() : site + QStringLiteral("/quorvex/update/");
}

void TAutoUpdaterFormViewerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::beep();
}

void TAutoUpdaterFormViewerForm::DescrListAnchorClick(const QString &address)
{
    qx::BusyCursor busy;
    m_open(address);
}

void TAutoUpdaterFormViewerForm::Label4Click()
{
    // The address is looked up again at the click, because the label's enabled state was set once
    // in the constructor and this method can also be called directly.
    const QString address = HistoryAddress();
    if (address.isEmpty())
        return;
    qx::BusyCursor busy;
    m_open(address);
}

// ------------------------------------------------------------------------------------------ update window

TUpdateForm::TUpdateForm(QWidget *parent, qx::TUpdateConfig config) : QDialog(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("TUpdateForm"));
    setWindowTitle(QStringLiteral("Обновление"));
    auto *layout = new QVBoxLayout(this);
    auto *allCaption = new QLabel(QStringLiteral("Общий прогресс"), this);
    allCaption->setObjectName(QStringLiteral("Label1"));
    allprogress = new QProgressBar(this);
    allprogress->setObjectName(QStringLiteral("allprogress"));
    // Empty until a run starts: a range of 0 to 0 would show it busy before anything is under way.
    allprogress->setRange(0, 1);
    allprogress->setValue(0);
    auto *curCaption = new QLabel(QStringLiteral("Текущий файл"), this);
    curCaption->setObjectName(QStringLiteral("Label2"));
    curprogress = new QProgressBar(this);
    curprogress->setObjectName(QStringLiteral("curprogress"));
    curprogress->setRange(0, 100);
    curprogress->setValue(0);
    Label4 = new QLabel(QString(qx::UpdateSpeedText(0)), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignRight);
    // Until a file arrives the line says only that there is none.
    Label5 = new QLabel(qx::str::upd_no_file, this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignRight);
    layout->addWidget(allCaption);
    layout->addWidget(allprogress);
    layout->addWidget(curCaption);
    layout->addWidget(curprogress);
    layout->addWidget(Label4);
    layout->addWidget(Label5);
    auto *group = new QGroupBox(QStringLiteral("Статус"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(group);
    loglist = new QListWidget(group);
    loglist->setObjectName(QStringLiteral("loglist"));
    // Long status lines wrap to the window's width instead of needing a horizontal scroll.
    loglist->setWordWrap(true);
    loglist->setResizeMode(QListView::Adjust);
    loglist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupLayout->addWidget(loglist);
    layout->addWidget(group, 1);
    auto *bottom = new QHBoxLayout;
    Label3 = new QLabel(qx::Format(qx::str::upd_loaded, {qx::FormatArg::fromStr(qx::BytesToText(0))}), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    bottom->addWidget(Label3, 1);
    Button1 = new QPushButton(QStringLiteral("&Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // There is nothing to cancel until PrepereToDownLoad enables this button; CompliteDownLoad
    // disables it again.
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("&Запустить"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    layout->addLayout(bottom);
    SpeedTimer = new QTimer(this);
    SpeedTimer->setObjectName(QStringLiteral("SpeedTimer"));
    SpeedTimer->setInterval(600);
    connect(SpeedTimer, &QTimer::timeout, this, [this] {
        // The loader is absent before the first run and stays in place after one ends, so both its
        // existence and its running state are tested.
        if (m_loader && m_loader->Running())
            Label4->setText(qx::UpdateSpeedText(m_loader->Speed()));
    });

    // These defaults can be replaced through Hooks(), which lets a caller answer the abort
    // question or take over the updater start without a message box or a new process.
    m_hooks.askAbort = [this](const QString &question) {
        return qx::ShowMessageBox(this, question, TDefaultMessageBox::mWarning, TDefaultMessageBox::mOKCancel, windowTitle()) == TDefaultMessageBox::mrOk;
    };
    m_hooks.runUpdater = [](const qx::TUpdateConfig &config, QString *error) {
        return qx::StartUpdater(config.exeDir, config.root, error);
    };
    LoadFormLanguage(this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        // Cancel stops the run but leaves the window open; Close and Start come back only when
        // CompliteDownLoad is called.
        if (m_loader && m_loader->Running())
            m_loader->DoStoped();
    });
}

TUpdateForm::~TUpdateForm()
{
    // FormDestroy: the run stops, and its last steps find no window.
    m_loader.reset();
}

void TUpdateForm::Button3Click()
{
    // The old loader goes before the new one is made. A plain assignment would build the new one
    // first, and for a moment two loaders would share this window as their sink.
    m_loader.reset();
    m_loader = qx::MakeWorker<TUpdateLoader>(this, this, m_config);
    m_loader->ProcessDownLoad();
}

// Puts the window in its running state: the old figures and log are cleared, Cancel is enabled,
// Start and Close are locked. Escape and the title bar still work during a run, and FormCloseQuery
// guards them.
void TUpdateForm::PrepereToDownLoad()
{
    SpeedTimer->stop();
    Label4->setText(qx::UpdateSpeedText(0));
    allprogress->setRange(0, 1);
    allprogress->setValue(0);
    curprogress->setValue(0);
    Label3->setText(qx::Format(qx::str::upd_loaded, {qx::FormatArg::fromStr(qx::BytesToText(0))}));
    Label5->setText(qx::str::upd_no_file);
    Button2->setEnabled(true);
    Button3->setEnabled(false);
    Button1->setEnabled(false);
    loglist->clear();
    // The log is cleared before this call, so the line stands first; LineColor knows its text and
    // paints it green.
    AddToStatus(qx::str::upd_preparing, 0);
    loglist->setFocus();
    SpeedTimer->start();
}

// An invalid colour means "keep the list's own", which AddToStatus tests with isValid(). Green
// depends on the exact program string: a level 0 line with other words stays plain, and level 1 is
// red whatever it says.
QColor TUpdateForm::LineColor(int level, const QString &text)
{
    if (level == 1)
        return QColor(Qt::red);
    if (level == 0 && (text == qx::str::upd_preparing.Text() || text == qx::str::upd_complete.Text()))
        return QColor(Qt::darkGreen);
    return QColor();
}

void TUpdateForm::AddToStatus(const QString &text, int level)
{
    // Passing the list to the constructor appends the item and gives the list its ownership, so
    // clear() frees it.
    auto *item = new QListWidgetItem(text, loglist);
    item->setData(Qt::UserRole, level);
    item->setIcon(style()->standardIcon(level == 1 ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation));
    const QColor colour = LineColor(level, text);
    if (colour.isValid())
        item->setForeground(colour);
    // Moving the current row to the new line keeps the latest status in view as the log grows.
    loglist->setCurrentItem(item);
    loglist->scrollToItem(item);
}

void TUpdateForm::ShowProgressFull(int maximum, int position)
{
    // A maximum of 0 would make the range 0 to 0, which Qt draws as a busy bar. With (0, 0) the
    // bar is set to 0 of 1 and looks empty; with (12, 3) it is a quarter full.
    allprogress->setRange(0, std::max(maximum, 1));
    allprogress->setValue(position);
}

void TUpdateForm::ShowProgressFileAndTraf(int percent, const QString &loaded, const QString &current)
{
    // The bar's range is fixed at 0 to 100, and QProgressBar ignores a value outside it.
    curprogress->setValue(percent);
    Label3->setText(loaded);
    Label5->setText(current);
}

// Ends the running state for success and failure alike, so the user can start again or close. An
// empty errorText means success. The updater start depends on runUpdater alone and comes last, so
// its own failure is logged below the result line.
void TUpdateForm::CompliteDownLoad(const QString &errorText, bool runUpdater)
{
    SpeedTimer->stop();
    Button2->setEnabled(false);
    Button3->setEnabled(true);
    Button1->setEnabled(true);
    if (!errorText.isEmpty())
        AddToStatus(errorText, 1);
    else
        AddToStatus(qx::str::upd_complete, 0);
    if (runUpdater)
        RunUpdater();
}

void TUpdateForm::RunUpdater()
{
    QString why;
    // A failed start is only logged as a red line; the window stays open with the reason the hook
    // put in `why`.
    if (!m_hooks.runUpdater(m_config, &why))
        AddToStatus(qx::Format(qx::str::upd_updater_failed, {qx::FormatArg::fromStr(why)}), 1);
}

// True lets the window close. With no run under way it closes without a question; if the user
// declines to abort, the run and the window both go on.
bool TUpdateForm::FormCloseQuery()
{
    if (!m_loader || !m_loader->Running())
        return true;
    if (!m_hooks.askAbort(qx::str::upd_ask_abort))
        return false;
    // The loader is told to stop but the object is kept; it is released by the destructor or by
    // the next Button3Click.
    m_loader->Stop(false);
    return true;
}

// Does not call QDialog::closeEvent, which would go through reject() and put the question a second
// time.
void TUpdateForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Escape reaches a dialog as reject() without a close event, so the question has to be asked here
// as well.
void TUpdateForm::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}
