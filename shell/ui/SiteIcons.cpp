/*
 * Supplies the stock pictures of the site lists from the application style and turns favicon bytes
 * into an icon.
 */
#include "SiteIcons.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QStyle>

QVector<QIcon> qx::SiteListImages()
{
    QStyle *style = QApplication::style();
    // Callers index this list: kSiteWindowImage (3) gets the computer picture, kSiteNoIconImage
    // (4) the file picture, so the order must stay.
    return {style->standardIcon(QStyle::SP_DirIcon), style->standardIcon(QStyle::SP_FileIcon),
            style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_ComputerIcon),
            style->standardIcon(QStyle::SP_FileIcon)};
}

QIcon qx::DecodeSiteIcon(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
