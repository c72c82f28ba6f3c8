#pragma once
// Reading and writing the pictures of TBitmap and TIcon: files and byte blocks in every format the
// Qt image plugins of this installation read; writing picks the format from the file extension.
#include "GfxObjects.h"
#include <QByteArray>

namespace pscript::gfx {

// The outcome of a load or save: on failure the script exception class and message to raise.
struct IoResult {
    bool ok = true;
    QString errorClass;
    QString message;
    static IoResult fail(const QString &cls, const QString &msg) { return {false, cls, msg}; }
};

// A picture file a script names: "\" counts as a directory separator, relative names are taken from
// the run's current folder.
QString ScriptPath(const QString &fileName);

// Decodes a picture of any readable format (for icons, the first image of the file).
IoResult DecodeGraphic(ScriptImage &target, const QByteArray &data, const QString &formatHint = QString());
IoResult LoadGraphicFile(ScriptImage &target, const QString &fileName);

// The file format for a file name: "BMP", "PNG", "JPEG" or "ICO" by extension; any other extension
// (or one this installation cannot write) gives the graphic's own format, BMP or ICO, as Delphi does.
QByteArray FormatForFile(const ScriptImage &g, const QString &fileName);
IoResult EncodeGraphic(const ScriptImage &g, const QByteArray &format, QByteArray &out);
// Saved through the atomic writer: a failed save leaves an existing file as it was.
IoResult SaveGraphicFile(const ScriptImage &g, const QString &fileName);

} // namespace pscript::gfx
