#pragma once
// The pictures of the site-list windows: their five own images (3 the window icon, 4 a site without an
// icon) and a site's favicon bytes as a picture.
#include <QByteArray>
#include <QIcon>
#include <QVector>

namespace qx {

constexpr int kSiteWindowImage = 3;
constexpr int kSiteNoIconImage = 4;

QVector<QIcon> SiteListImages();
// The .ico bytes as a picture; null for none or bytes no picture can be read from.
QIcon DecodeSiteIcon(const QByteArray &bytes);

} // namespace qx
