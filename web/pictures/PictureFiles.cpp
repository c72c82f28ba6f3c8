#include "PictureFiles.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/formats/Md5.h"
#include "web/http/HttpClass.h"
#include "web/links/LinkHelpers.h"

#include <atomic>

namespace qx {

QString PictureExtension(const QString &extension)
{
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (ext.isEmpty() || ext.size() > 10)
        return {};
    for (const QChar c : ext)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return {};
    return QLatin1Char('.') + ext;
}

QString NextTempPicturePath(const QString &ext)
{
    static std::atomic<qint64> counter{0};
    return TempFolder() + MyMd5(QString::number(counter++)) + ext;
}

} // namespace qx

bool LoadAnyPictureFromURL(const QString &url, const QString &extension, QString &fileName)
{
    return LoadAnyPictureFromURL(url, extension, fileName, std::stop_token());
}

bool LoadAnyPictureFromURL(const QString &url, const QString &extension, QString &fileName, std::stop_token stop)
{
    fileName.clear();
    const QString u = url.trimmed();
    if (u.isEmpty())
        return false;
    // The extension becomes part of a path: only a plain one is taken.
    if (!extension.isEmpty() && qx::PictureExtension(extension).isEmpty())
        return false;
    THttpClass client;
    client.GetFavIcon = false;
    client.SetMaxBodySize(qx::kPictureAnswerLimit);
    client.SetStopToken(std::move(stop));
    if (!client.HttpQuery(u, QStringLiteral("GET"), true))
        return false;
    const QString ext = qx::PictureExtension(extension.isEmpty() ? GetFileTypeByMimeType(client.HttpSend.MimeType)
                                                                 : extension);
    const QString name = qx::NextTempPicturePath(ext);
    if (!qx::SaveFileAtomic(name, client.HttpSend.Document))
        return false;
    fileName = name;
    return true;
}
