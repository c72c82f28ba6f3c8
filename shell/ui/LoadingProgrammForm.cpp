/*
 * Builds the splash in one pass from the constructor: picture and two labels, then the interface
 * language, then the position, then the rounded outline. Nothing is updated afterwards, so the
 * window needs no timers or slots of its own. The position comes from the ini file at iniPath
 * together with the fixed window size and the free area of the primary screen.
 */
#include "LoadingProgrammForm.h"

#include "foundation/ini/IniFile.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/services/MainFormPlacement.h"
#include "shell/services/ShellStrings.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

TLoadingProgrammForm::TLoadingProgrammForm(const QString &iniPath, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TLoadingProgrammForm"));
    setWindowTitle(QStringLiteral("Loading..."));
    setFixedSize(354, 83);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(9, 9, 65, 65);
    // Without an application icon the label stays empty and the rest of the layout does not shift,
    // since the geometry is fixed.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        Image1->setPixmap(icon.pixmap(65, 65));
    Label1 = new QLabel(QStringLiteral("Quorvex"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont name = Label1->font();
    name.setBold(true);
    name.setPixelSize(24);
    Label1->setFont(name);
    Label1->setGeometry(86, 10, 260, 34);
    Label2 = new QLabel(qx::str::splash_loading, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont loading = Label2->font();
    loading.setBold(true);
    Label2->setFont(loading);
    Label2->setStyleSheet(QStringLiteral("color: grey"));
    Label2->setGeometry(86, 48, 260, 24);
    LoadFormLanguage(this);

    TMemIniFile ini(iniPath);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen reported, a 1024 x 768 area stands in, so the position can still be computed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    move(qx::SplashPosition(ini, size(), area));

    // In a window mask color1 pixels show and color0 pixels are cut away, so only the rounded
    // rectangle remains visible.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size()), 15, 15);
    painter.end();
    setMask(mask);
}
