#include "WindowHelpers.h"
#include "WindowPlacement.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

#include <QAbstractItemView>
#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QItemSelectionModel>
#include <QClipboard>
#include <QHeaderView>
#include <QStyle>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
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

namespace {

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &color, const QColor &background, double minRatio)
{
    if (!color.isValid() || !background.isValid() || ContrastRatio(color, background) >= minRatio)
        return color;
    // Towards white on a dark background, towards black on a light one, in small steps of lightness.
    const bool darkBackground = luminance(background) < 0.18;
    float h = 0, s = 0, l = 0, a = 1;
    color.getHslF(&h, &s, &l, &a);
    QColor out = color;
    for (int step = 0; step < 100 && ContrastRatio(out, background) < minRatio; ++step) {
        l = darkBackground ? std::min(1.0f, l + 0.02f) : std::max(0.0f, l - 0.02f);
        out = QColor::fromHslF(h, s, l, a);
    }
    return out.toRgb();
}

QString ReadableRichText(const QString &html, const QColor &background)
{
    static const QRegularExpression named(QStringLiteral("(color\\s*[=:]\\s*\"?)(#[0-9A-Fa-f]{6})"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = named.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart(2) - last);
        out += ReadableOn(QColor(m.captured(2)), background).name();
        last = m.capturedEnd(2);
    }
    return out + html.mid(last);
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
    // The place is the frame's (pos()), the size the inside's: restored as saved, they put the window
    // back exactly where it was.
    const QPoint at = window->pos();
    const int top = ini->ReadInteger(section, QStringLiteral("HWndTop"), at.y());
    const int left = ini->ReadInteger(section, QStringLiteral("HWndLeft"), at.x());
    const int width = ini->ReadInteger(section, QStringLiteral("HWndWidth"), window->width());
    const int height = ini->ReadInteger(section, QStringLiteral("HWndHeight"), window->height());
    const int kind = ini->ReadInteger(section, QStringLiteral("HWndPosT"), 4);
    int state = ini->ReadInteger(section, QStringLiteral("HWndState"), 0);

    window->move(left, top);
    const auto sane = [](int v) { return v > 0 && v <= 32767; };
    if (sane(width) && sane(height))
        window->resize(width, height);
    if (kind != 0) {
        // Centred on the screen, by the size the window will be shown at: before its layout is active a
        // dialog is a small default size, and centring that put its top-left corner at the centre.
        SettleSizeForShow(window);
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            const QSize frame = ExpectedFrame(window).size().boundedTo(area.size());
            window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
    // A place saved on another screen, or at another scale, still opens on this one.
    FitWindowToScreen(window);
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
        const QPoint at = window->pos();
        ini->WriteInteger(section, QStringLiteral("HWndTop"), at.y());
        ini->WriteInteger(section, QStringLiteral("HWndLeft"), at.x());
        ini->WriteInteger(section, QStringLiteral("HWndWidth"), window->width());
        ini->WriteInteger(section, QStringLiteral("HWndHeight"), window->height());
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

void FitSectionsToCaptions(QHeaderView *header)
{
    if (!header || !header->model() || header->orientation() != Qt::Horizontal)
        return;
    const QStyle *style = header->style();
    const int margins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->isSortIndicatorShown() ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) : 0;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QVariant font = header->model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
        const QFontMetrics fm(font.isValid() ? font.value<QFont>() : header->font());
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        const int need = widest + margins + mark;
        if (header->sectionSize(logical) < need)
            header->resizeSection(logical, need);
    }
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
