// Shared by the test mains: a test program keeps the user's per-user settings (the key of stored secrets
// among them) in a folder of its own, never in the user's ~/.config. A folder a parent test handed to this
// program (a child run of it) is kept; a test that needs another sets its own.
#pragma once
#include <QDir>
#include <QTemporaryDir>

inline void UseOwnConfigHome(QTemporaryDir &dir)
{
    const QString given = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!given.isEmpty() && QDir(given) != QDir(QDir::homePath() + QStringLiteral("/.config")))
        return;
    if (dir.isValid())
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
}
