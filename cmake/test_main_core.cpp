// Test main for tests that need a QCoreApplication (event loops, timers, queued signals).
#include <QCoreApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "test_config_home.h"

int main(int argc, char **argv)
{
    QTemporaryDir configHome;
    UseOwnConfigHome(configHome);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
