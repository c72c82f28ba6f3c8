/*
 * Keeps the process's one line sink and one line source behind a mutex, and passes script output
 * and questions to them; callers copy the shared pointer under the lock and call it unlocked, so a
 * handler may block or install another meanwhile.
 */
#include "ScriptOutput.h"
#include <memory>
#include <mutex>

namespace qx {

namespace {
std::mutex g_lock;
std::shared_ptr<const ScriptLineSink> g_sink;
std::shared_ptr<const ScriptLineSource> g_source;
} // namespace

void SetScriptOutputSink(ScriptLineSink sink)
{
    auto p = sink ? std::make_shared<const ScriptLineSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> g(g_lock);
    g_sink = std::move(p);
}

void SetScriptInputSource(ScriptLineSource source)
{
    auto p = source ? std::make_shared<const ScriptLineSource>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> g(g_lock);
    g_source = std::move(p);
}

void ScriptWriteln(const QString &line)
{
    std::shared_ptr<const ScriptLineSink> sink;
    {
        std::lock_guard<std::mutex> g(g_lock);
        sink = g_sink;
    }
    if (sink) (*sink)(line);
}

void ScriptReadln(QString &text, const std::function<bool()> &stopped)
{
    std::shared_ptr<const ScriptLineSource> source;
    {
        std::lock_guard<std::mutex> g(g_lock);
        source = g_source;
    }
    QString answer;
    // A cancelled source may have written to answer, so its text is used only on true.
    if (source && (*source)(answer, stopped)) text = answer;
    else text.clear();
}

} // namespace qx
