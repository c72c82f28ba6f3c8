#include "shell/updates/UpdateLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void PlaceProgram(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

} // namespace

// A build tree keeps the updater beside the program; a package keeps it in /usr/lib/quorvex.
TEST(UpdaterPlace, BesideTheProgramOrAmongTheInstalledPrivatePrograms)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString bin = tree.filePath(QStringLiteral("usr/bin"));
    QDir().mkpath(bin);
    const QString installed = tree.filePath(QStringLiteral("usr/lib/quorvex/Fennup"));
    const QString beside = bin + QStringLiteral("/Fennup");

    // Neither: the name beside the program, which the caller reports as missing.
    EXPECT_EQ(qx::UpdaterProgramPath(bin), beside);
    PlaceProgram(installed);
    EXPECT_EQ(qx::UpdaterProgramPath(bin), installed);
    PlaceProgram(beside);
    EXPECT_EQ(qx::UpdaterProgramPath(bin), beside);
}
