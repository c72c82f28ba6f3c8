#include "DocumentOpener.h"

#include "foundation/helpers/FileHelpers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

namespace qx {

namespace {

std::mutex g_lock;
DocumentOpener g_opener;

DocumentOpener currentOpener()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_opener)
        return g_opener;
    return [](const QString &path) { return OpenProgram(path); };
}

} // namespace

void SetDocumentOpener(DocumentOpener opener)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_opener = std::move(opener);
}

bool OpenDocument(const QString &path)
{
    return currentOpener()(path);
}

void PostOpenDocument(const QString &path)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        OpenDocument(path);
        return;
    }
    QMetaObject::invokeMethod(app, [path] { OpenDocument(path); }, Qt::QueuedConnection);
}

} // namespace qx
