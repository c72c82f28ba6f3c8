#include "PictureFiles.h"

#include "foundation/core/DataFolder.h"
#include "web/http/HttpClass.h"
#include "web/http/HttpStrings.h"
#include "web/links/LinkHelpers.h"
#include "foundation/formats/Md5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

bool LoadAnyPictureFromURL(const QString &url, const QString &extension, QString &fileName)
{
    static std::atomic<qint64> counter{0};
    fileName.clear();
    const QString u = url.trimmed();
    if (u.isEmpty())
        return false;
    THttpClass client;
    client.GetFavIcon = false;
    if (!client.HttpQuery(u, QStringLiteral("GET"), true))
        return false;
    const QString ext = extension.isEmpty() ? GetFileTypeByMimeType(client.HttpSend.MimeType) : extension;
    const QString name = qx::DataPath(QStringLiteral("projects/freeTemp/"))
                         + MyMd5(QString::number(counter++)) + ext;
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(client.HttpSend.Document) != client.HttpSend.Document.size())
        return false;
    fileName = name;
    return true;
}
