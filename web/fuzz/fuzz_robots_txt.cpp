// A site's robots.txt is whatever the server sends. The first line of the input is the tested URL, the rest
// is the file: every line and every group layout must be read without fault, and a stopped check answers
// "not closed".
#include "web/links/RobotsTxt.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList lines = text.split(u'\n');
    const QString url = lines.takeFirst();
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);

    const std::atomic<bool> running{true};
    for (const bool lower : {false, true}) {
        CheckLokedLinkInRobotsTXTFile(lines, url, running, lower);
        CheckLokedLinkInRobotsTXTFile(lines, url, running, lower, QStringLiteral("*"));
        CheckLokedLinkInRobotsTXTFile(lines, url, running, lower, url.left(16));
    }
    for (const QString &line : lines)
        CheckForLocked(line, url.toLower(), true);

    const std::atomic<bool> stopped{false};
    if (CheckLokedLinkInRobotsTXTFile(lines, url, stopped, true))
        std::abort();
    return 0;
}
