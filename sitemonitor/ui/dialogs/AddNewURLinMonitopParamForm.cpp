/*
 * Asks for a site's host, checks in a worker thread that the site answers, and adds it to the
 * given site list. Typing keeps the OK button's state current, leaving the address box puts the
 * host in its normal form, and OK runs the chain: accept the host, look for a duplicate, check,
 * create, save. During the check the window stays alive in a nested event loop, and m_checking and
 * m_stopCheck tell reject() to stop the worker instead of closing. Only a saved site reaches
 * m_newSite and accept(); a refusal or a failure before that keeps the dialog open.
 */
#include "sitemonitor/ui/dialogs/AddNewURLinMonitopParamForm.h"

#include "foundation/idn/DomainConverter.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/sections/SiteSections.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/scan/SiteAnswerCheck.h"
#include "shell/ui/MonitorAsker.h"
#include "sitemonitor/view/SiteHost.h"
#include "sitemonitor/view/ViewStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One list for the whole process, made on first use, so SetConnectTo() can be called before any
// dialog exists.
QStringList &connectToEntries()
{
    static QStringList entries;
    return entries;
}

} // namespace

// Replaces the whole list. Button2Click() passes it on when it makes the worker, so a change
// counts from the next check on.
void TAddNewURLinMonitopParamForm::SetConnectTo(const QStringList &entries)
{
    connectToEntries() = entries;
}

TAddNewURLinMonitopParamForm::TAddNewURLinMonitopParamForm(QWidget *parent, TURLListElements *sites,
                                                           TSiteSectionElements *sections,
                                                           const QString &currentSection)
    : QDialog(parent), m_sites(sites)
{
    setObjectName(QStringLiteral("TAddNewURLinMonitopParamForm"));
    setWindowTitle(QStringLiteral("Добавление сайта"));
    setModal(true);

    auto *group = new QGroupBox(QStringLiteral("URL сайта"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *label1 = new QLabel(QStringLiteral("Укажите URL сайта (пример: www.site.ru)"), group);
    label1->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(group);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->installEventFilter(this);
    auto *label2 = new QLabel(QStringLiteral("Раздел"), group);
    label2->setObjectName(QStringLiteral("Label2"));
    m_sectionsBox = new QComboBox(group);
    m_sectionsBox->setObjectName(QStringLiteral("ComboBox1"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(label1);
    groupLayout->addWidget(m_edit);
    groupLayout->addWidget(label2);
    groupLayout->addWidget(m_sectionsBox);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label3"));
    m_cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("Button1"));
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Button2"));
    m_ok->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(qx::DialogButtons(this, m_ok, m_cancel));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);

    connect(m_edit, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Button2Click(); });

    m_sectionsBox->addItem(QStringLiteral("Только в раздел всех сайтов"));
    LoadFormLanguage(this);
    m_sectionsBox->setCurrentIndex(0);
    for (int i = 0; sections && i < sections->GetCount(); ++i) {
        TSiteSectionElement *section = sections->Item(i);
        // Sections with an fSpecialId of 0 or more are left out; only those with a negative id can
        // be chosen here.
        if (!section || section->fSpecialId >= 0)
            continue;
        // The shown text has a prefix, so the plain name goes along as item data for GetSectionU()
        // to return.
        m_sectionsBox->addItem(QStringLiteral(" + ") + section->Name(), section->Name());
        if (!currentSection.isEmpty() && section->Name() == currentSection)
            m_sectionsBox->setCurrentIndex(m_sectionsBox->count() - 1);
    }
    // Measured after the language and the sections are loaded, since the size is fixed from here
    // on.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
    Edit1Change();
}

TAddNewURLinMonitopParamForm::~TAddNewURLinMonitopParamForm() = default;

QString TAddNewURLinMonitopParamForm::GetSectionU() const
{
    return m_sectionsBox->currentIndex() > 0 ? m_sectionsBox->currentData().toString() : QString();
}

void TAddNewURLinMonitopParamForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1Change();
    m_edit->setFocus();
}

bool TAddNewURLinMonitopParamForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event still goes on to the base class, so the box handles its loss of
    // focus as usual.
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        Edit1Exit();
    return QDialog::eventFilter(watched, event);
}

void TAddNewURLinMonitopParamForm::Edit1Change()
{
    m_ok->setEnabled(!m_checking && !m_edit->text().trimmed().isEmpty());
}

void TAddNewURLinMonitopParamForm::Edit1Exit()
{
    // Text that gives no accepted host stays as typed for the user to correct, and a host already
    // in its normal form is not set again.
    const QString host = qx::MonitorSiteHost(m_edit->text());
    if (qx::MonitorHostAccepted(host) && host != m_edit->text())
        m_edit->setText(host);
}

// m_checking has to change before Edit1Change() at the end, which reads it to set the OK button.
// Cancel is left enabled, as it is the way to stop the check.
void TAddNewURLinMonitopParamForm::setChecking(bool on)
{
    m_checking = on;
    m_edit->setEnabled(!on);
    m_sectionsBox->setEnabled(!on);
    m_status->setText(on ? qx::str::fm_site_checking.Text() : QString());
    Edit1Change();
}

void TAddNewURLinMonitopParamForm::reject()
{
    // While the site is being checked, "&Отмена" (or Esc) stops the check and keeps the dialog.
    if (m_checking) {
        if (m_stopCheck)
            m_stopCheck();
        return;
    }
    QDialog::reject();
}

// To be called after setChecking(false): a disabled address box cannot take the focus.
void TAddNewURLinMonitopParamForm::refuse(const QString &message, TDefaultMessageBox::TSound sound)
{
    if (!message.isEmpty())
        qx::AskMonitor(this, message, sound);
    // The address box again, its text chosen, for the user to mend it.
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void TAddNewURLinMonitopParamForm::Button2Click()
{
    // This method is public and can be called without a click, so the button's state is worked out
    // afresh and obeyed here too.
    Edit1Change();
    if (!m_ok->isEnabled() || !m_sites)
        return;
    const QString typed = qx::MonitorSiteHost(m_edit->text());
    if (!qx::MonitorHostAccepted(typed)) {
        refuse(qx::str::fm_site_host_only, TDefaultMessageBox::mWarning);
        return;
    }
    DomainConverter().InitializeTableEncoding();
    // The name is shown decoded; a port stays as typed.
    const qx::SiteHostParts parts = qx::SplitSiteHost(typed);
    const QString host = DomainConverter().Decode(parts.name) + parts.port;
    if (m_sites->GetURL_2(host, -1)) {
        refuse(qx::str::fm_site_exists.Text().arg(host), TDefaultMessageBox::mWarning);
        return;
    }

    // The check runs in a worker; the dialog waits for it in a local loop, so "&Отмена" can stop it.
    auto check = qx::MakeWorker<qx::SiteAnswerCheck>(host, connectToEntries());
    bool stopped = false;
    QEventLoop loop;
    // The signal comes from the worker thread. Queued, the quit runs inside loop.exec(), so a
    // worker that ends just before the loop starts does not leave it waiting; a direct quit()
    // before exec() would be lost.
    connect(check.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Holds references to locals of this call, hence the reset to null as soon as the worker is
    // done.
    m_stopCheck = [&check, &stopped] {
        stopped = true;
        check->Stop(false);
    };
    setChecking(true);
    check->ProcessAction();
    if (!check->isFinished())
        loop.exec();
    // Joins the thread before its results are read, because finished is emitted while the thread
    // is still winding up.
    check->WaitFor();
    m_stopCheck = nullptr;
    setChecking(false);
    // Tested before the answer: a stopped check ends without a message, even when the site had
    // already answered.
    if (stopped) {
        refuse(QString(), TDefaultMessageBox::mInformation);
        return;
    }
    if (!check->Answered()) {
        refuse(qx::str::fm_site_failed.Text().arg(host, check->ErrorText()), TDefaultMessageBox::mError);
        return;
    }

    qx::BusyCursor busy;
    QString notMade;
    TURLListElement *site = m_sites->AddNewURL(host, &notMade);
    if (!site) {
        qx::AskMonitor(this, notMade, TDefaultMessageBox::mError);
        return;
    }
    site->SetIcon(check->Icon());
    const QString section = GetSectionU();
    if (!section.isEmpty())
        site->SetNewSectionList({section});
    site->SetModified(true);
    QString error;
    if (!site->SaveData(&error)) {
        // Not left half made: the site leaves the list with what of it was written; OK tries again.
        (void)m_sites->DeleteURL(site->Index);
        m_sites->UpdateIndex();
        qx::AskMonitor(this, error, TDefaultMessageBox::mError);
        return;
    }
    // Set only after the save, so NewSite() cannot return a site that was taken out of the list
    // again above.
    m_newSite = site;
    accept();
}
