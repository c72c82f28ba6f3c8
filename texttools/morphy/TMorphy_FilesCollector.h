#pragma once
// The open files of one engine, one object per full path, closed when the collector is freed.
#include "TMorphy_File.h"

#include <QHash>
#include <QString>

#include <memory>

class TMorphy_FilesCollector {
public:
    explicit TMorphy_FilesCollector(bool inMemory) : m_inMemory(inMemory) {}

    // The shared file of `path`, opened on first request; rewound to 0 when asked.
    TMorphy_File *OpenFile(const QString &path, bool rewind);

private:
    bool m_inMemory;
    QHash<QString, std::shared_ptr<TMorphy_File>> m_files;
};
