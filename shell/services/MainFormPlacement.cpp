/*
 * Reads and writes the main window's rectangle, centring mode and state in an ini section, and
 * works out the first-start size and the splash position. Reads go through readWhole, which lets
 * each missing or unparsable value fall back on its own default without affecting the others.
 */
#include "MainFormPlacement.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/ini/IniFile.h"

namespace qx {

namespace {

const QString kSection = QString::fromLatin1(kMainFormSection);

bool readWhole(const TMemIniFile &ini, const char *key, int32_t &out)
{
    if (!ini.ValueExists(kSection, QString::fromLatin1(key)))
        return false;
    return ParseDecimalInt32(ini.ReadString(kSection, QString::fromLatin1(key), QString()).trimmed(), out);
}

int readOr(const TMemIniFile &ini, const char *key, int fallback)
{
    int32_t value = 0;
    return readWhole(ini, key, value) ? value : fallback;
}

int sizeOr(const TMemIniFile &ini, const char *key, int fallback)
{
    int32_t value = 0;
    return readWhole(ini, key, value) && value >= 1 && value <= 32767 ? value : fallback;
}

} // namespace

QSize FirstStartSize(const QSize &designed, const QSize &available)
{
    if (available.isEmpty())
        return designed;
    // A 1920x1040 area gives a share of 1536x832; a 1024x728 area gives 819x582, raised to
    // 1024x768 and then cut to 1024x728. boundedTo comes last so that the result never exceeds the
    // available area.
    const QSize share(available.width() * 4 / 5, available.height() * 4 / 5);
    const QSize small(1024, 768);
    return designed.expandedTo(share).expandedTo(small).boundedTo(available);
}

TMainFormPlacement ReadMainFormPlacement(const TMemIniFile &ini, const QRect &current)
{
    TMainFormPlacement out;
    out.geometry = QRect(readOr(ini, "Left", current.left()), readOr(ini, "Top", current.top()),
                         sizeOr(ini, "Width", current.width()), sizeOr(ini, "Height", current.height()));
    out.centre = readOr(ini, "HWindowPosT", 4) != 0;
    out.maximised = readOr(ini, "HWindowState", 0) == 2;
    return out;
}

void WriteMainFormPlacement(TMemIniFile &ini, const QRect &normalGeometry, int state)
{
    // In other states the coordinates and HWindowPosT already in the section stay as they were, so
    // the last normal place survives a maximised exit.
    if (state == 0) {
        ini.WriteInteger(kSection, QStringLiteral("Left"), normalGeometry.left());
        ini.WriteInteger(kSection, QStringLiteral("Top"), normalGeometry.top());
        ini.WriteInteger(kSection, QStringLiteral("Height"), normalGeometry.height());
        ini.WriteInteger(kSection, QStringLiteral("Width"), normalGeometry.width());
        ini.WriteInteger(kSection, QStringLiteral("HWindowPosT"), 0);
    }
    ini.WriteInteger(kSection, QStringLiteral("HWindowState"), state);
}

bool SaveMainFormPlacement(const QString &iniPath, const QRect &normalGeometry, int state, QString *error)
{
    TMemIniFile ini(iniPath);
    // Returning before the write keeps a file that could not be read from being replaced by one
    // holding little more than this section.
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    WriteMainFormPlacement(ini, normalGeometry, state);
    return ini.UpdateFile(error);
}

QPoint SplashPosition(const TMemIniFile &ini, const QSize &splash, const QRect &screen)
{
    if (readOr(ini, "HWindowPosT", 4) == 0) {
        const int left = readOr(ini, "Left", 0), top = readOr(ini, "Top", 0);
        const int width = readOr(ini, "Width", 0), height = readOr(ini, "Height", 0);
        // Saved Left 100 and Width 800 with a splash 400 wide give x = 100 + 400 - 200 = 300.
        return QPoint(left + width / 2 - splash.width() / 2, top + height / 2 - splash.height() / 2);
    }
    return QPoint(screen.left() + (screen.width() - splash.width()) / 2,
                  screen.top() + (screen.height() - splash.height()) / 2);
}

} // namespace qx
