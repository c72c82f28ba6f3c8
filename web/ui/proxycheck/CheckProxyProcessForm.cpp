#include "CheckProxyProcessForm.h"

#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "web/proxycheck/ProxyCheckerController.h"
#include "settings/SettingsStore.h"
#include "web/proxycheck/ProxyCheckSettings.h"
#include "web/proxycheck/ProxyCheckStrings.h"
#include "web/proxycheck/ProxyCheckerThread.h"
#include "web/ui/proxy/LinkLabel.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/TextFit.h"
#include "web/ui/proxy/ProxyRunQuestion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString counters(const std::array<int, 3> &c)
{
    return QStringLiteral("HTTP: <B>%1</B>, SOCKS4: <B>%2</B>, SOCKS5: <B>%3</B>").arg(c[0]).arg(c[1]).arg(c[2]);
}

} // namespace

TCheckProxyProcessForm::TCheckProxyProcessForm(qx::ProxyCheckerController &controller,
                                               QVector<TProxyCheckerItem *> items, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_items(std::move(items)),
      m_recent(std::make_unique<qx::RecentProxyFolders>())
{
    setObjectName(QStringLiteral("CheckProxyProcessForm"));
    setWindowTitle(QStringLiteral("Проверка серверов"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Процесс"));
    heading->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    auto *good = new QLabel(QStringLiteral("<b><font color=green>Успешно:</font></b>"));
    auto *bad = new QLabel(QStringLiteral("<b><font color=red>Ошибка:</font></b>"));
    good->setObjectName(QStringLiteral("Label2"));
    bad->setObjectName(QStringLiteral("Label4"));
    HTMLabel2 = new QLabel(counters({}));
    HTMLabel3 = new QLabel(counters({}));
    auto *current = new QLabel(QStringLiteral("<b>Текущий сервер:</b>"));
    current->setObjectName(QStringLiteral("Label6"));
    Label7 = new QLabel(QStringLiteral("<u>") + QStringLiteral("???") + QStringLiteral("</u>"));
    grid->addWidget(good, 0, 0);
    grid->addWidget(HTMLabel2, 0, 1);
    grid->addWidget(bad, 1, 0);
    grid->addWidget(HTMLabel3, 1, 1);
    grid->addWidget(current, 2, 0);
    grid->addWidget(Label7, 2, 1);
    layout->addLayout(grid);
    pr1 = new QProgressBar;
    pr1->setRange(0, 100);
    layout->addWidget(pr1);

    auto *group = new QGroupBox(QStringLiteral("Параметры отбора серверов"));
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QVBoxLayout(group);
    CheckBox1 = new QCheckBox(QStringLiteral("Записывать проверенные сервера в файл (ы)"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    g->addWidget(CheckBox1);
    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(QStringLiteral("Каталог размещения файлов"));
    folderLabel->setObjectName(QStringLiteral("Label5"));
    folderRow->addWidget(folderLabel);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->addItems(m_recent->Folders());
    ComboBox1->setEditText(QString());
    folderRow->addWidget(ComboBox1, 1);
    Label3 = new qx::LinkLabel(QStringLiteral("Обзор"));
    Label3->setObjectName(QStringLiteral("Label3"));
    folderRow->addWidget(Label3);
    g->addLayout(folderRow);
    hLebel = new QLabel(QStringLiteral("Каталог размещения проверенных серверов:<BR><B>{каталог}</B>/succesfuly/<B>{тип "
                                       "прокси}</B>.txt<BR><B>{каталог}</B>/wrong/<B>{тип прокси}</B>.txt"));
    hLebel->setObjectName(QStringLiteral("hLebel"));
    g->addWidget(hLebel);
    auto *lineRow = new QHBoxLayout;
    auto *lineLabel = new QLabel(QStringLiteral("Формат строки файла"));
    lineLabel->setObjectName(QStringLiteral("Label8"));
    lineRow->addWidget(lineLabel);
    Edit1 = new QLineEdit(QString::fromUtf16(qx::kDefaultProxyLineTemplate));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    qx::ShowTextWhole(Edit1);
    lineRow->addWidget(Edit1, 1);
    g->addLayout(lineRow);
    CheckBox2 = new QCheckBox(QStringLiteral("Удалять разделитель при пустом значении"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    g->addWidget(CheckBox2);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Прервать"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("&Запустить"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    ChooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Please select a directory for use it in next time..."),
                                                 ComboBox1->currentText());
    };
    connect(CheckBox1, &QCheckBox::toggled, this, &TCheckProxyProcessForm::UpdateControls);
    connect(Label3, &qx::LinkLabel::Clicked, this, [this] {
        const QString folder = ChooseFolder ? ChooseFolder() : QString();
        if (!folder.isEmpty())
            ComboBox1->setEditText(folder);
    });
    connect(Button2, &QPushButton::clicked, this, &TCheckProxyProcessForm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_worker)
            m_worker->StopClicked(Button1);
    });
    LoadFormLanguage(this);
    UpdateControls();
}

TCheckProxyProcessForm::~TCheckProxyProcessForm() { m_worker.reset(); }

int TCheckProxyProcessForm::GetTimeOutCheck() const { return m_controller.Delay(); }

qx::ProxyCheckRunOptions TCheckProxyProcessForm::Options() const
{
    qx::ProxyCheckRunOptions o;
    o.writeFiles = CheckBox1->isChecked();
    o.folder = ComboBox1->currentText().trimmed();
    o.lineTemplate = Edit1->text();
    o.removeEmptySeparators = CheckBox2->isChecked();
    o.delayMs = GetTimeOutCheck();
    if (const qx::TSettingsStore *store = qx::TSettingsStore::Instance())
        o.threads = qx::CheckThreads(*store);
    return o;
}

void TCheckProxyProcessForm::UpdateControls()
{
    const bool files = CheckBox1->isChecked() && CheckBox1->isEnabled();
    for (QWidget *w : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(Label3), static_cast<QWidget *>(hLebel),
                       static_cast<QWidget *>(Edit1), static_cast<QWidget *>(CheckBox2)})
        w->setEnabled(files);
    Button2->setEnabled(CheckBox1->isEnabled() && !m_items.isEmpty());
}

void TCheckProxyProcessForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdateControls();
    if (Button2->isEnabled())
        Button2->setFocus();
}

void TCheckProxyProcessForm::rememberFolder()
{
    if (!CheckBox1->isChecked() || !m_recent->Remember(ComboBox1->currentText().trimmed()))
        return;
    const QString text = m_recent->Folders().first();
    ComboBox1->clear();
    ComboBox1->addItems(m_recent->Folders());
    ComboBox1->setEditText(text);
}

void TCheckProxyProcessForm::Button2Click()
{
    if (!Button2->isEnabled() || m_worker)
        return;
    if (CheckBox1->isChecked() && ComboBox1->currentText().trimmed().isEmpty()) {
        qx::ShowMessageBox(this, qx::str::chproxy_no_result_folder, TDefaultMessageBox::mWarning, TDefaultMessageBox::mOK,
                           qx::str::chproxy_info_title.Text());
        ComboBox1->setFocus();
        return;
    }
    m_controller.SetCheckOptions();
    if (m_controller.GeoProxiesMissing() && !qx::ConfirmRunWithoutProxies(this))
        return;
    qx::BusyCursor busy;
    m_worker = qx::MakeWorker<TProxyCheckerThread>(this, m_items, &m_controller.List(), Options());
    rememberFolder();
    // The close button stays: re-flagging a shown modal dialog hides it and ends its modal loop, so
    // closing is refused in done() and closeEvent() instead.
    Button2->setEnabled(false);
    m_closable = false;
    m_worker->SetOnPrepare([this] {
        Button2->setEnabled(false);
        Button1->setEnabled(true);
        CheckBox1->setEnabled(false);
        UpdateControls();
    });
    m_worker->SetOnStatus([this](const TProxyCheckerThread::Status &s) {
        Label7->setText(QStringLiteral("<u>%1</u>").arg(s.text.isEmpty() ? QStringLiteral("???") : s.text.toHtmlEscaped()));
        pr1->setValue(s.percent);
        HTMLabel2->setText(counters(s.good));
        HTMLabel3->setText(counters(s.bad));
    });
    m_worker->SetOnFinished([this] { QTimer::singleShot(0, this, &TCheckProxyProcessForm::finished); });
    m_worker->ProcessAction();
}

void TCheckProxyProcessForm::finished()
{
    const QString result = m_worker ? m_worker->ResultText() : QString();
    m_worker.reset();
    Button2->setEnabled(true);
    Button1->setEnabled(false);
    CheckBox1->setEnabled(true);
    UpdateControls();
    m_closable = true;
    if (!result.isEmpty()) {
        qx::ShowMessageBox(this, result, TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK, qx::str::chproxy_info_title.Text());
        return;
    }
    accept();
}

void TCheckProxyProcessForm::done(int result)
{
    if (!m_closable)
        return;
    [[maybe_unused]] const bool saved = m_recent->Save();
    QDialog::done(result);
}

void TCheckProxyProcessForm::closeEvent(QCloseEvent *event)
{
    if (!m_closable) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
