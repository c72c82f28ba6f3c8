// The columns' keys and fonts as the ini files keep them, a site's icon and sections, and fresh ids.
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/ColumnKeys.h"
#include "foundation/sitelist/ListFont.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ListFont, SavedFontsReadBackAndDamagedKeysKeepTheFont)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("columns.ini"));
    const qx::MonitorFont bold{"Arial", 0x123456, 11, 1 | 4};
    // The third argument is a prefix for the key names, so several fonts can share one section: Hg
    // gives HgName.
    qx::SaveMonitorFont(ini, "C", "Hg", bold);
    qx::MonitorFont read;
    qx::LoadMonitorFont(ini, "C", "Hg", read);
    EXPECT_EQ(read, bold);
    EXPECT_EQ(ini.ReadString("C", "HgName", ""), "Arial");

    // Only the size and style keys exist for X, so the name and colour keep the caller's values.
    // Size 5000 is refused and 9 stays. Style 0x31 is 0x20 + 0x10 + 1, of which only 1 is known,
    // and it replaces the old 2.
    ini.WriteInteger("C", "XSize", 5000);
    ini.WriteInteger("C", "XStyle", 0x31);
    qx::MonitorFont kept{"Tahoma", 7, 9, 2};
    qx::LoadMonitorFont(ini, "C", "X", kept);
    EXPECT_EQ(kept, (qx::MonitorFont{"Tahoma", 7, 9, 1})); // the size stays; unknown style bits go
}

TEST(ListFont, FreshIdsNameFilesAndDiffer)
{
    const QString a = qx::NewMonitorId(), b = qx::NewMonitorId();
    EXPECT_TRUE(qx::IsListItemId(a));
    EXPECT_NE(a, b);
}

namespace {

struct Column {
    QString name = "Col";
    int32_t position = 0, width = 100;
    bool visible = true;
    TColor bg = 1, split = 2;
    int32_t border = 0;
    uint8_t type = 0, action = 0, stringAction = 0;
    bool doubles = false, charted = false;
    TColor graph = 3, graphText = 4;
    // The result refers to this object's own fields: LoadColumnKeys writes through it, so the
    // Column must outlive its use. The order here has to match the members of qx::ColumnKeys.
    qx::ColumnKeys keys()
    {
        return {name, position, width, visible, bg, split, border, type, action, stringAction, doubles, charted,
                graph, graphText};
    }
};

} // namespace

TEST(ColumnKeys, SavedKeysReadBackInTheFilesOrder)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("columns.ini"));
    Column saved{"Index", 3, 120, false, 10, 11, 1, 2, 5, 6, true, true, 0, 0};
    qx::SaveColumnLook(ini, "C", saved.keys());
    ini.WriteInteger("C", "Own", 1); // a monitor's own key between the look and the chart flags
    qx::SaveColumnChartFlags(ini, "C", saved.keys());
    qx::SaveColumnChartColors(ini, "C", 0x111111, 0x222222);
    // ReadSection lists keys in the order they were written, so this fixes both the order inside
    // each save function and the order of the calls above.
    EXPECT_EQ(ini.ReadSection("C"), QStringList({"Name", "Position", "Width", "Visible", "BgColor", "SplitLineColor", "BorderLine",
                                 "Type", "Action", "StringAction", "Own", "DateDoubleIgnore", "ActiveInGraphPaint",
                                 "GraphColor", "GraphTColor"}));
    Column read;
    read.type = read.action = 9; // missing kinds read as 0, the rest keeps its value
    qx::LoadColumnKeys(ini, "C", read.keys());
    EXPECT_EQ(read.name, "Index");
    EXPECT_EQ(read.position, 3);
    EXPECT_EQ(read.width, 120);
    EXPECT_FALSE(read.visible);
    EXPECT_EQ(read.stringAction, 6);
    EXPECT_TRUE(read.doubles && read.charted);
    // The colour comes from SaveColumnChartColors; the 0 held in saved.graph was not written by
    // the other two calls.
    EXPECT_EQ(read.graph, 0x111111);
    // With no section at all, the type still drops from 9 to 0, while the width keeps its 55.
    Column fresh;
    fresh.type = 9;
    fresh.width = 55;
    qx::LoadColumnKeys(ini, "missing", fresh.keys());
    EXPECT_EQ(fresh.type, 0);
    EXPECT_EQ(fresh.width, 55);
}

TEST(SiteFiles, IconBlockAndSectionsKeyReadBack)
{
    // The size 5 must be given: without it QByteArray would stop at the first zero byte and the
    // second icon would be empty as well.
    for (const QByteArray &icon : {QByteArray(), QByteArray("\0\0\1\0x", 5)}) {
        TStreamEx s;
        qx::WriteSiteIcon(s, icon);
        s.WriteDataInt(7); // what follows the block stays in place
        s.SetPosition(0);
        EXPECT_EQ(qx::ReadSiteIcon(s), icon);
        // Reading 7 here proves that ReadSiteIcon consumed exactly the bytes WriteSiteIcon
        // produced, for an empty icon too.
        EXPECT_EQ(s.GetCurrentDataInt(), 7);
    }
    const QStringList sections = {"Мои", "Shop"};
    const QString key = qx::SectionsKeyText(sections);
    EXPECT_EQ(key, "D09CD0BED0B80D0A53686F700D0A"); // each name and CR LF, as the hex of UTF-8
    EXPECT_EQ(qx::SectionsFromKeyText(key), sections);
    // An empty name does not survive the round trip: three names go in, two come back.
    EXPECT_EQ(qx::SectionsFromKeyText(qx::SectionsKeyText({"a", "", "b"})), QStringList({"a", "b"}));
    EXPECT_TRUE(qx::SectionsFromKeyText("").isEmpty());
}
