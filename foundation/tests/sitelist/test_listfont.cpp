// The columns' fonts as the ini files keep them, and the fresh ids of list items.
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/ListFont.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ListFont, SavedFontsReadBackAndDamagedKeysKeepTheFont)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("columns.ini"));
    const qx::MonitorFont bold{"Arial", 0x123456, 11, 1 | 4};
    qx::SaveMonitorFont(ini, "C", "Hg", bold);
    qx::MonitorFont read;
    qx::LoadMonitorFont(ini, "C", "Hg", read);
    EXPECT_EQ(read, bold);
    EXPECT_EQ(ini.ReadString("C", "HgName", ""), "Arial");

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
