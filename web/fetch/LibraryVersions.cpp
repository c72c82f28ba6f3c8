/*
 * Asks libcurl at run time for its version texts, so they name the library actually loaded, and
 * gives an empty string for a missing one.
 */
#include "LibraryVersions.h"

#include <curl/curl.h>

namespace qx {

QString CurlVersion()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && info->version ? QString::fromLatin1(info->version) : QString();
}

QString CurlTlsVersion()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version ? QString::fromLatin1(info->ssl_version) : QString();
}

} // namespace qx
