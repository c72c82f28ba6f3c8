/*
 * Builds the about dialog in its constructor: the icon and caption on top, then the site links,
 * the library versions and OK. The configured site address is tidied first and the link addresses
 * are made from it; each link is a label whose text is the address itself. A click goes through
 * Label3Click to the m_open callback, which the caller supplies or which falls back to the shell's
 * page opener.
 */
#include "AboutForm.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/services/ShellServices.h"
#include "shell/services/ShellStrings.h"
#include "shell/services/WebAddresses.h"
#include "shell/ui/ClickLabel.h"
#include "web/captcha/Endpoints.h"
#include "web/fetch/LibraryVersions.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

Taboutform::Taboutform(QWidget *parent, std::function<void(const QString &)> openAddress)
    : QDialog(parent), m_open(std::move(openAddress))
{
    // The shell is looked up at the click, not here, so the dialog can be built without one; a
    // click then does nothing.
    if (!m_open)
        m_open = [](const QString &address) {
            if (auto *shell = qx::TShellServices::Instance())
                shell->GoToWebPage(address);
        };
    setObjectName(QStringLiteral("Taboutform"));
    setWindowTitle(QStringLiteral("О программе"));
    auto *grid = new QGridLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    Image1->setPixmap(icon.pixmap(48, 48));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    Label1->setFont(bold);
    grid->addWidget(Image1, 0, 0, 2, 1);
    grid->addWidget(Label1, 0, 1, 1, 2);

    // All trailing slashes go, so an address ending in two of them loses both and the author's
    // link below adds exactly one back. An empty address stays empty, which hides that link's row.
    QString site = qx::EndpointAddress(QLatin1String(qx::kMakerSiteEndpoint), QString()).trimmed();
    while (site.endsWith(u'/'))
        site.chop(1);
    const qx::TWebAddresses addresses = qx::MakeWebAddresses(site);
    // The captures by reference hold only while the constructor runs. The click handler connected
    // inside outlives it and therefore copies the label pointer.
    auto link = [&](int row, const char *captionName, const QString &caption, const char *name, const QString &address) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(captionName));
        auto *value = new qx::ClickLabel(address, this);
        value->setObjectName(QLatin1String(name));
        value->SetHoverColors(true);
        // A link looks like one: underlined, and the hand cursor over it.
        QFont underlined = value->font();
        underlined.setUnderline(true);
        value->setFont(underlined);
        value->setToolTip(address);
        value->setEnabled(!address.isEmpty());
        // Without the maker's site (no address configured) a caption would lead nowhere: the row goes.
        label->setHidden(address.isEmpty());
        value->setHidden(address.isEmpty());
        connect(value, &qx::ClickLabel::clicked, this, [this, value] { Label3Click(value); });
        grid->addWidget(label, row, 1);
        grid->addWidget(value, row, 2);
        return value;
    };
    Label3 = link(2, "Label2", QStringLiteral("Страница программы"), "Label3", addresses.home);
    Label5 = link(3, "Label4", QStringLiteral("Сайт автора"), "Label5", site.isEmpty() ? QString() : site + u'/');
    Label7 = link(4, "Label6", QStringLiteral("Online справка программы"), "Label7", addresses.help);
    // What the program runs on.
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(Label8, 5, 1, 1, 2);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 6, 2, Qt::AlignRight);

    // The widgets must exist and carry their names before the language is applied. The caption and
    // the versions are set afterwards, so the computed texts are the ones that stay.
    LoadFormLanguage(this);
    Label1->setText(qx::AppCaption());
    const QString tls = qx::CurlTlsVersion();
    Label8->setText(qx::Format(qx::str::about_versions,
                               {qx::FormatArg::fromStr(QString::fromLatin1(qVersion())),
                                qx::FormatArg::fromStr(qx::CurlVersion()),
                                qx::FormatArg::fromStr(tls.isEmpty() ? QStringLiteral("-") : tls)}));
}

// One handler serves the three links: it opens whatever address the label shows, and a null or
// empty label is ignored. The busy cursor lasts until the callback returns.
void Taboutform::Label3Click(qx::ClickLabel *label)
{
    if (!label || label->text().isEmpty())
        return;
    qx::BusyCursor busy;
    m_open(label->text());
}
