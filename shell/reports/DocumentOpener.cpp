/*
 * Opens finished documents through a replaceable opener and reports refusals through a replaceable
 * notice. Both sit in globals under one mutex; each is copied out under the lock and called after
 * its release, so a callback may itself replace them.
 */
#include "DocumentOpener.h"

#include "foundation/helpers/FileHelpers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

namespace qx {

namespace {

std::mutex g_lock;
DocumentOpener g_opener;
std::function<void(const QString &path)> g_failure;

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

void SetDocumentOpenFailure(std::function<void(const QString &path)> notice)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_failure = std::move(notice);
}

void PostOpenDocument(const QString &path)
{
    // The path is captured by value because the queued call can run after PostOpenDocument has
    // returned.
    const auto open = [path] {
        if (OpenDocument(path))
            return;
        std::function<void(const QString &)> notice;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            notice = g_failure;
        }
        if (notice)
            notice(path);
    };
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no main thread's queue to post to, so the file opens
    // here.
    if (!app) {
        open();
        return;
    }
    QMetaObject::invokeMethod(app, open, Qt::QueuedConnection);
}

} // namespace qx
