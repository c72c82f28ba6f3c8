#include "ProxyModiftForm.h"

#include "LinkLabel.h"

#include "foundation/locale/FixedWords.h"
#include "foundation/ui/components/SecretProblemNote.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString kPlacement = QStringLiteral("ProxyChAddWND");

} // namespace

TProxyModiftForm::TProxyModiftForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TProxyModiftForm"));
    setWindowTitle(QStringLiteral("Прокси"));
    auto *box = new QGroupBox(QStringLiteral("Параметры прокси сервера"));
    box->setObjectName(QStringLiteral("GroupBox4"));
    auto *form = new QFormLayout(box);
    auto edit = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Host = edit("Host");
    Port = edit("Port");
    User = edit("User");
    Pass = edit("Pass");
    Pass->setEchoMode(QLineEdit::Password);
    ProxyType = new QComboBox;
    ProxyType->setObjectName(QStringLiteral("ProxyType"));
    for (const char *name : qx::words::kProxyTypeNames)
        ProxyType->addItem(QString::fromLatin1(name));
    ProxyType->setCurrentIndex(0);
    form->addRow(qx::NamedLabel(QStringLiteral("Label1"), QStringLiteral("Хост"), true), Host);
    form->addRow(qx::NamedLabel(QStringLiteral("Label2"), QStringLiteral("Порт"), true), Port);
    form->addRow(qx::NamedLabel(QStringLiteral("Label3"), QStringLiteral("Имя пользователя"), false), User);
    form->addRow(qx::NamedLabel(QStringLiteral("Label4"), QStringLiteral("Пароль"), false), Pass);
    PassNote = qx::MakeSecretProblemNote(QStringLiteral("PassNote"));
    form->addRow(PassNote);
    form->addRow(qx::NamedLabel(QStringLiteral("Label5"), QStringLiteral("Тип прокси сервера"), false), ProxyType);

    Button2 = new QPushButton(QStringLiteral("&OK"));
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter confirms what was typed; it never throws the proxy away.
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Отмена"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *root = new QVBoxLayout(this);
    root->addWidget(box);
    root->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, [this] {
        if (Button2->isEnabled())
            accept();
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *e : {Host, Port, User, Pass})
        connect(e, &QLineEdit::textChanged, this, &TProxyModiftForm::updateOk);
    updateOk();

    LoadFormLanguage(this);
    setFixedSize(sizeHint());
    qx::LoadFormPositionAction(this, kPlacement, 0);
}

TProxyModiftForm::~TProxyModiftForm() = default;

int TProxyModiftForm::GetProxyType() const
{
    return ProxyType->currentIndex();
}

void TProxyModiftForm::SetProxyType(int type)
{
    ProxyType->setCurrentIndex(type);
}

bool TProxyModiftForm::CanConfirm(const QString &host, const QString &port)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?[0-9]+$"));
    if (host.isEmpty() || !number.match(port).hasMatch())
        return false;
    bool ok = false;
    port.trimmed().toInt(&ok); // within 32 bits
    return ok;
}

void TProxyModiftForm::SetPasswordProblem(const QString &why)
{
    if (why.isEmpty() && PassNote->isHidden())
        return;
    qx::ShowSecretProblem(PassNote, Pass, why);
    qx::FitFixedDialogToNote(this, PassNote);
}

void TProxyModiftForm::updateOk()
{
    Button2->setEnabled(CanConfirm(Host->text(), Port->text()));
}

void TProxyModiftForm::showEvent(QShowEvent *event)
{
    updateOk();
    QDialog::showEvent(event);
}

void TProxyModiftForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, kPlacement); // placement only: nothing to report
    QDialog::done(result);
}
