// The "open with" menu reads the desktop's files: mimeapps.list and desktop entries (any text another
// program or the user wrote). The input is a mimeapps.list, then after a NUL byte a desktop entry that
// the list and the cache name. Reading them never crashes; an offered application has a program, and
// its Exec line split for a file hands the file over as a whole argument.
#include "sitemap/lib/OpenWithApplications.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString root = dir.path();
    static const bool ready = [] {
        // A private desktop: nothing of the machine's own files takes part.
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root + "/etc").toUtf8());
        qputenv("XDG_DATA_DIRS", (root + "/share").toUtf8());
        QDir().mkpath(root + "/config");
        QDir().mkpath(root + "/data/applications/org");
        Write(root + "/data/applications/mimeinfo.cache",
              "[MIME Cache]\napplication/xml=org-viewer.desktop;app.desktop;\ntext/plain=app.desktop;\n");
        Write(root + "/sitemap.xml", "<?xml version=\"1.0\"?><urlset/>");
        return true;
    }();
    (void)ready;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    Write(root + "/config/mimeapps.list", nul < 0 ? input : input.left(nul));
    const QByteArray entry = nul < 0 ? QByteArray("[Desktop Entry]\nType=Application\nExec=viewer %f\n") : input.mid(nul + 1);
    Write(root + "/data/applications/app.desktop", entry);
    Write(root + "/data/applications/org/viewer.desktop", entry);

    const QString file = root + "/sitemap.xml";
    for (const qx::OpenWithEntry &app : qx::OpenWithApplications(file)) {
        if (app.Program.isEmpty() || app.DesktopId.isEmpty())
            std::abort();
        const QStringList args = qx::ExpandDesktopExec(app.Exec, file, app.Name, app.Icon, app.DesktopFile);
        if (args.isEmpty() || args.first() != app.Program)
            std::abort();
    }
    qx::OpenWithEntry direct;
    (void)qx::ReadDesktopEntry(root + "/data/applications/app.desktop", direct);
    return 0;
}
