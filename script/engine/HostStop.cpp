// Stop functions of host objects: what a stop of the run calls so that an object's blocking call ends.
#include "Runtime_p.h"
#include "ScriptEngine.h"

namespace pscript {

void ScriptEngine::setStopFunction(const Value &object, std::function<void(void *)> stop)
{
    if (object.t != VT::Heap || !object.h || !stop) return;
    auto *o = static_cast<ObjectObj *>(object.h);
    if (!o->run || !o->run->stoppers || !o->native || o->freed) return;
    {
        std::lock_guard<std::mutex> lock(o->run->stoppers->m);
        o->run->stoppers->byNative[o->native] = std::move(stop);
    }
    o->hasStop = true;
}

} // namespace pscript
