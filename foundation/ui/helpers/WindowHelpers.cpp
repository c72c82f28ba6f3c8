#include "WindowHelpers.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QItemSelectionModel>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <QtDebug>

namespace qx {

namespace {

constexpr uint32_t kSystemColorFlag = 0x80000000u;

// Windows' system colour numbers onto the palette.
QColor systemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: return pal.color(QPalette::Base);              // window background
    case 8: return pal.color(QPalette::Text);              // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);           // button face
    case 17: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);            // button highlight
    case 16: return pal.color(QPalette::Mid);              // button shadow
    case 23: return pal.color(QPalette::ToolTipText);      // info text
    case 24: return pal.color(QPalette::ToolTipBase);      // info background
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

QColor TColorToQColor(int32_t color)
{
    const auto c = uint32_t(color);
    if (c & kSystemColorFlag)
        return systemColor(int(c & 0xFF));
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int32_t QColorToTColor(const QColor &color)
{
    return int32_t(uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16));
}

QString ColorToHTMLHexColor(int32_t color)
{
    const QColor c = TColorToQColor(color);
    return QString::asprintf("%02X%02X%02X", c.red(), c.green(), c.blue());
}

void LoadFontFromIni(const TMemIniFile &ini, QFont &font, QColor &color, const QString &section, const QString &prefix)
{
    font.setFamily(ini.ReadString(section, prefix + QStringLiteral("Name"), font.family()));
    color = TColorToQColor(ini.ReadInteger(section, prefix + QStringLiteral("Color"), QColorToTColor(color)));
    const int size = ini.ReadInteger(section, prefix + QStringLiteral("Size"), font.pointSize());
    if (size > 0 && size <= 1000)
        font.setPointSize(size);
    const int style = ini.ReadInteger(section, prefix + QStringLiteral("Style"), 0);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
}

void SaveFontToIni(TMemIniFile &ini, const QFont &font, const QColor &color, const QString &section,
                   const QString &prefix)
{
    ini.WriteString(section, prefix + QStringLiteral("Name"), font.family());
    ini.WriteInteger(section, prefix + QStringLiteral("Color"), QColorToTColor(color));
    ini.WriteInteger(section, prefix + QStringLiteral("Size"), font.pointSize());
    const int style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                      (font.strikeOut() ? 8 : 0);
    ini.WriteInteger(section, prefix + QStringLiteral("Style"), style);
}

QString PositionFilePath()
{
    return DataPath(QStringLiteral("PosWND.ini"));
}

void LoadFormPositionAction(QWidget *window, const QString &section, int positionKind, TMemIniFile *ini)
{
    Q_UNUSED(positionKind);
    if (!window)
        return;
    std::unique_ptr<TMemIniFile> own;
    if (!ini) {
        own = std::make_unique<TMemIniFile>(PositionFilePath());
        ini = own.get();
    }
    const QRect g = window->geometry();
    const int top = ini->ReadInteger(section, QStringLiteral("HWndTop"), g.top());
    const int left = ini->ReadInteger(section, QStringLiteral("HWndLeft"), g.left());
    const int width = ini->ReadInteger(section, QStringLiteral("HWndWidth"), g.width());
    const int height = ini->ReadInteger(section, QStringLiteral("HWndHeight"), g.height());
    const int kind = ini->ReadInteger(section, QStringLiteral("HWndPosT"), 4);
    int state = ini->ReadInteger(section, QStringLiteral("HWndState"), 0);

    window->move(left, top);
    const auto sane = [](int v) { return v > 0 && v <= 32767; };
    if (sane(width) && sane(height))
        window->resize(width, height);
    if (kind != 0) {
        // Centred on the screen.
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
    if (state == 1)
        state = 0;
    window->setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

bool SaveFormPositionAction(QWidget *window, const QString &section, TMemIniFile *ini)
{
    if (!window)
        return false;
    std::unique_ptr<TMemIniFile> own;
    if (!ini) {
        own = std::make_unique<TMemIniFile>(PositionFilePath());
        ini = own.get();
    }
    const Qt::WindowStates s = window->windowState();
    const int state = s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0;
    if (state == 0) {
        const QRect g = window->geometry();
        ini->WriteInteger(section, QStringLiteral("HWndTop"), g.top());
        ini->WriteInteger(section, QStringLiteral("HWndLeft"), g.left());
        ini->WriteInteger(section, QStringLiteral("HWndWidth"), g.width());
        ini->WriteInteger(section, QStringLiteral("HWndHeight"), g.height());
    }
    ini->WriteInteger(section, QStringLiteral("HWndPosT"), 0);
    ini->WriteInteger(section, QStringLiteral("HWndState"), state);
    if (!own)
        return true;
    QString error;
    if (!own->UpdateFile(&error)) {
        qWarning() << "window placement not saved:" << error;
        return false;
    }
    return true;
}

void DoTextOut(QPainter &painter, int x, int y, const QString &text)
{
    const Qt::BGMode old = painter.backgroundMode();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
    painter.setBackgroundMode(old);
}

void EnabledCloseButton(QWidget *window, bool enable, int commandId)
{
    if (!window)
        return;
    const Qt::WindowType hint = commandId == kMinimizeCommand ? Qt::WindowMinimizeButtonHint : Qt::WindowCloseButtonHint;
    if (window->windowFlags().testFlag(hint) == enable)
        return;
    const Qt::WindowFlags flags = enable ? window->windowFlags() | hint : window->windowFlags() & ~hint;
    QWindow *handle = window->windowHandle();
    if (handle && window->isVisible()) {
        // Setting a shown widget's flags hides it, which ends a modal dialog's exec(): the shown
        // window takes the flags in place instead.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
        return;
    }
    window->setWindowFlags(flags);
}

QString GetClipbrdText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void CopyTextToClipbrd(const QString &text)
{
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void CopyFilesToClipboard(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        if (!p.isEmpty())
            urls << QUrl::fromLocalFile(p);
    if (urls.isEmpty())
        return;
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data);
    else
        delete data;
}

QList<int> SelectedRowsOf(const QAbstractItemView *view)
{
    QList<int> rows;
    if (!view || !view->selectionModel())
        return rows;
    for (const QModelIndex &i : view->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace qx
