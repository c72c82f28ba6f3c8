#include "WindowHelpers.h"
#include "WindowPlacement.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

#include <QAbstractItemView>
#include <algorithm>
#include <functional>
#include <cmath>
#include <QApplication>
#include <QItemSelectionModel>
#include <QClipboard>
#include <QEvent>
#include <QHash>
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

void LoadFormPositionAction(QWidget *window, const QString &section, int positionKind, TMemIniFile *ini,
                            const QString &keys)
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
    const int top = ini->ReadInteger(section, keys + QStringLiteral("Top"), at.y());
    const int left = ini->ReadInteger(section, keys + QStringLiteral("Left"), at.x());
    const int width = ini->ReadInteger(section, keys + QStringLiteral("Width"), window->width());
    const int height = ini->ReadInteger(section, keys + QStringLiteral("Height"), window->height());
    const int kind = ini->ReadInteger(section, keys + QStringLiteral("PosT"), 4);
    int state = ini->ReadInteger(section, keys + QStringLiteral("State"), 0);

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

bool SaveFormPositionAction(QWidget *window, const QString &section, TMemIniFile *ini, const QString &keys)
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
        ini->WriteInteger(section, keys + QStringLiteral("Top"), at.y());
        ini->WriteInteger(section, keys + QStringLiteral("Left"), at.x());
        ini->WriteInteger(section, keys + QStringLiteral("Width"), window->width());
        ini->WriteInteger(section, keys + QStringLiteral("Height"), window->height());
    }
    ini->WriteInteger(section, keys + QStringLiteral("PosT"), 0);
    ini->WriteInteger(section, keys + QStringLiteral("State"), state);
    return !own || own->UpdateFileOrNote();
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

namespace {

// The width a section's caption needs: every line of it, the header's margins and, when the header shows
// one, room for the sort mark (any section's, or only the sorted one's). 0 for a hidden or uncaptioned
// section.
enum class SortMark { AnySection, SortedSection };
int captionNeed(const QHeaderView *header, int logical, SortMark sortMark = SortMark::AnySection)
{
    if (header->isSectionHidden(logical))
        return 0;
    const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    const QStyle *style = header->style();
    const int margins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const bool marked = header->isSortIndicatorShown() &&
                        (sortMark == SortMark::AnySection || header->sortIndicatorSection() == logical);
    const int mark = marked ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) : 0;
    const QVariant font = header->model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
    const QFontMetrics fm(font.isValid() ? font.value<QFont>() : header->font());
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest + margins + mark;
}

const char *const kMainColumn = "qxMainColumn";

// Fits a shown header's sections to its width, each time it is laid out or its rows change: every section
// keeps the width it was given (by design, by a saved layout or by the user) while they all fit; the main
// section also widens to its longest value. When they do not fit, the main section gives up what it has
// beyond its longest value, then the other sections what they have beyond their captions (the widest
// beyond first), then the main section down to its caption. A list too narrow for its captions keeps the
// widths given and scrolls.
class CaptionsInView : public QObject {
public:
    CaptionsInView(QHeaderView *header, int main) : QObject(header), m_header(header), m_main(main)
    {
        header->setProperty(kMainColumn, main);
        header->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (m_fitting || logical == stretched())
                return;
            m_given[logical] = size;
            // A user's drag of the main section is the width it keeps.
            if (logical == m_main && m_header->isVisible() && QGuiApplication::mouseButtons() != Qt::NoButton)
                m_userSized = true;
        });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { later(); });
        if (auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget()); view && view->model()) {
            QAbstractItemModel *model = view->model();
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { later(); });
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { later(); });
            connect(model, &QAbstractItemModel::modelReset, this, [this] { later(); });
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] { later(); });
            connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
                if (from.column() <= m_main && m_main <= to.column())
                    later();
            });
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_header && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            later();
        return false;
    }

private:
    // The view sets its header's width as it lays itself out: weighed once that is done, once for all the
    // changes of one pass of the event loop.
    void later()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_pending = false;
            if (m_header->isVisible())
                fit();
        }, Qt::QueuedConnection);
    }
    int given(int logical) const { return m_given.value(logical, m_header->sectionSize(logical)); }
    // The section that stretches to the header's end, which the header sizes itself; -1 when none does.
    int stretched() const
    {
        if (!m_header->stretchLastSection())
            return -1;
        for (int visual = m_header->count() - 1; visual >= 0; --visual)
            if (const int logical = m_header->logicalIndex(visual); !m_header->isSectionHidden(logical))
                return logical;
        return -1;
    }
    void fit()
    {
        QHeaderView *header = m_header;
        if (!header->model() || m_main < 0 || m_main >= header->count())
            return;
        const int last = stretched();
        for (int logical = 0; logical < header->count(); ++logical)
            if (!m_given.contains(logical) && logical != last)
                m_given.insert(logical, header->sectionSize(logical));
        const auto caption = [header](int logical) { return captionNeed(header, logical, SortMark::SortedSection); };
        const int room = header->viewport()->width();
        int captions = 0;
        for (int logical = 0; logical < header->count(); ++logical)
            captions += caption(logical);
        if (captions > room)
            return; // a table wider than its list: it scrolls
        const bool mainShown = !header->isSectionHidden(m_main);
        int longest = 0;
        if (mainShown) {
            auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
            longest = std::max(caption(m_main), view ? view->sizeHintForColumn(m_main) : 0);
        }
        // The widths wanted; the stretching section takes what is left, but no less than it needs.
        QHash<int, int> width;
        int total = 0;
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            if (logical == last)
                total += logical == m_main && !m_userSized ? longest : caption(logical);
            else
                total += width[logical] = logical == m_main && !m_userSized ? std::max(given(logical), longest)
                                                                            : given(logical);
        }
        int overflow = total - room;
        const auto take = [&](int logical, int floor) {
            if (!width.contains(logical))
                return;
            const int given = std::min(overflow, width[logical] - floor);
            if (given > 0) {
                width[logical] -= given;
                overflow -= given;
            }
        };
        if (overflow > 0 && mainShown)
            take(m_main, longest);
        if (overflow > 0) {
            QList<std::pair<int, int>> spare; // (width beyond the caption, section)
            for (auto it = width.cbegin(); it != width.cend(); ++it)
                if (it.key() != m_main)
                    spare.append({it.value() - caption(it.key()), it.key()});
            std::sort(spare.begin(), spare.end(), std::greater<>());
            for (const auto &[extra, logical] : spare)
                if (overflow > 0)
                    take(logical, caption(logical));
        }
        if (overflow > 0 && mainShown)
            take(m_main, caption(m_main));
        m_fitting = true;
        for (auto it = width.cbegin(); it != width.cend(); ++it)
            if (header->sectionSize(it.key()) != it.value())
                header->resizeSection(it.key(), it.value());
        m_fitting = false;
    }

    QHeaderView *m_header;
    int m_main;
    QHash<int, int> m_given; // the widths the sections were given, by logical index
    bool m_userSized = false;
    bool m_fitting = false;
    bool m_pending = false;
};

} // namespace

void FitSectionsToCaptions(QHeaderView *header)
{
    if (!header || !header->model() || header->orientation() != Qt::Horizontal)
        return;
    for (int logical = 0; logical < header->count(); ++logical)
        if (const int need = captionNeed(header, logical); header->sectionSize(logical) < need)
            header->resizeSection(logical, need);
}

void KeepCaptionsInView(QHeaderView *header, int giving)
{
    if (header && header->orientation() == Qt::Horizontal)
        new CaptionsInView(header, giving);
}

int SectionCaptionWidth(const QHeaderView *header, int logical)
{
    return header && header->model() ? captionNeed(header, logical, SortMark::SortedSection) : 0;
}

int MainColumnOf(const QHeaderView *header)
{
    const QVariant main = header ? header->property(kMainColumn) : QVariant();
    return main.isValid() ? main.toInt() : -1;
}

} // namespace qx
