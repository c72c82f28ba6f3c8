// A proxy answers CONNECT with any bytes. The checker reads lines until one begins with "HTTP/" and is
// longer than 11 characters (or a blank one), then takes the status code of that line: any line gives a
// code without a crash, and a code other than 0 is the number written after the line's first blank.
#include "web/proxycheck/ProxyCheckerList.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    for (QByteArray line : answer.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromLatin1(line);
        const int code = GetAnswerCode(text);
        // The code is the number the line holds after its first blank, never one made up.
        if (code != 0 && !text.mid(text.indexOf(QLatin1Char(' '))).contains(QString::number(qAbs(qint64(code)))))
            std::abort();
        if ((line.startsWith("HTTP/") && line.size() > 11) || line.isEmpty() || line == "\r")
            break;
    }
    return 0;
}
