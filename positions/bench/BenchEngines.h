/*
 * Writes a synthetic engines file and its ini index for benchmarks. Each engine is serialized to
 * its own stream, prefixed with its name and size and added to one buffer, which is written in a
 * single call after the loop. The index gets one position per engine, equal to its place in the
 * file.
 */
#pragma once
// Engines files for the competitor search's benchmarks.
#include "foundation/formats/BinObjFile.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"

#include <QFile>

namespace qx::bench {

// An engines file of `count` engines with a few regions each, stored places growing in file order.
inline void WriteEngines(const QString &folder, int count)
{
    // The folder is joined directly to the file names, so it has to end with a slash.
    QByteArray file;
    TMemIniFile index(folder + "fposindex.ini");
    for (int i = 0; i < count; ++i) {
        TEngineElementItem e;
        e.fName = QString("Engine %1").arg(i);
        e.fHost = QString("engine%1.example").arg(i);
        e.fSourceData.fQueryLink = "http://" + e.fHost + "/search?q=[query_text]&lr=[region]";
        e.fSourceData.fScript = QString("uses POSINGINES; begin AddURLElement(1, 'x', 'y', False, False); end.").repeated(4);
        for (int r = 0; r < 5; ++r) {
            auto *region = new TRegionEngineItem;
            region->FText = QString("Region %1").arg(r);
            region->fValue = QString::number(r);
            e.fRegions.Add(region);
        }
        TStreamEx data;
        e.WriteDataToStream(data);
        // The head is built after the data because it carries the size of the serialized engine.
        TStreamEx head;
        TbinObjFile::WriteSectionName(head, e.fName);
        TbinObjFile::WriteSectionSize(head, data.Size());
        file += head.Bytes() + data.Bytes();
        index.WriteInteger(qx::EngineSection(e.fName), "position", i);
    }
    QFile f(folder + "fposengines.bin");
    f.open(QIODevice::WriteOnly);
    f.write(file);
    f.close();
    (void)index.UpdateFile();
}

} // namespace qx::bench
