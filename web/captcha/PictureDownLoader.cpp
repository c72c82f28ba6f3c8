/*
 * Turns a picture address into a QImage by way of a temporary file: the answer's body is saved
 * under the next temporary name, then read back along the path that also serves local files. A
 * file must pass an extension check before Qt decodes it, and the caller's image is written only
 * once that has worked. The HTTP client may be shared with other work, so its size limit is put
 * back after the query.
 */
#include "PictureDownLoader.h"

#include "foundation/core/AtomicFile.h"
#include "web/http/HttpClass.h"
#include "web/links/LinkHelpers.h"
#include "web/pictures/PictureFiles.h"

#include <QFileInfo>
#include <QImageReader>

TPictureDownLoader::TPictureDownLoader(THttpClass *client) : m_client(client)
{
    // The other methods use m_client alone; m_own stays null for a borrowed client, so only a
    // client made here is freed.
    if (!m_client) {
        m_own = std::make_unique<THttpClass>();
        m_own->GetFavIcon = false;
        m_own->fGetTitle = false;
        m_client = m_own.get();
    }
}

TPictureDownLoader::~TPictureDownLoader() = default;

bool TPictureDownLoader::LoadPictureFromURL(const QString &url, const QString &extension, QImage &target)
{
    if (url.trimmed().isEmpty())
        return false;
    bool ok = false;
    // The client may be a page reader's: a picture has its own, smaller limit for this query.
    const qint64 readerLimit = m_client->HttpSend.MaxBodySize;
    m_client->SetMaxBodySize(qx::kPictureAnswerLimit);
    const bool got = m_client->HttpQuery(url, QStringLiteral("GET"), false);
    // Put back before the result is looked at, so a failed query leaves the client with its old
    // limit too.
    m_client->SetMaxBodySize(readerLimit);
    if (got) {
        const QString ext = qx::PictureExtension(
            extension.isEmpty() ? GetFileTypeByMimeType(m_client->HttpSend.MimeType) : extension);
        const QString name = qx::NextTempPicturePath(ext);
        ok = qx::SaveFileAtomic(name, m_client->HttpSend.Document) && LoadPictureFromFile(name, target);
    }
    m_client->HttpSend.Document.clear();
    return ok;
}

bool TPictureDownLoader::LoadPictureFromFile(const QString &fileName, QImage &target)
{
    if (!CanDisplayPic(fileName))
        return false;
    QImage image;
    if (!image.load(fileName))
        return false;
    // The bound is the picture's own longer side, so this call takes the copying branch: 200 by 70
    // gives a bound of 200.
    RescaleImage(image, target, qMax(image.width(), image.height()));
    return true;
}

bool TPictureDownLoader::CanDisplayPic(const QString &fileName)
{
    if (fileName.trimmed().isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    // The list is built at the first call and kept. Entries are lower case with a dot, so
    // "code.PNG" is looked up as ".png".
    if (!m_listBuilt) {
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            m_extensions.append(QLatin1Char('.') + QString::fromLatin1(format).toLower());
        if (!m_extensions.contains(QStringLiteral(".gif")))
            m_extensions.append(QStringLiteral(".gif"));
        m_extensions.sort();
        m_listBuilt = true;
    }
    return m_extensions.contains(QLatin1Char('.') + QFileInfo(fileName).suffix().toLower());
}

void TPictureDownLoader::RescaleImage(const QImage &source, QImage &target, int bound)
{
    // With a bound of 200, a 400 by 100 picture becomes 200 by 50.
    if (source.width() <= bound && source.height() <= bound)
        target = source.copy();
    else
        target = source.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
