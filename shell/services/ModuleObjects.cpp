/*
 * Holds what other parts register in one registry and runs it on request. Objects are created and
 * freed in registration order; the error list hooks and the worker drain are plain callbacks, and
 * an unregistered one is skipped or gives an empty answer.
 */
#include "ModuleObjects.h"

#include <exception>
#include <vector>

namespace qx {

namespace {

struct Registry {
    std::vector<TModuleObject> objects;
    // Runs parallel to objects, one flag for each index; both must grow together.
    std::vector<bool> created;
    std::vector<std::function<void()>> settingsSteps;
    TErrorListHook errors;
    std::function<void()> drain;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void RegisterModuleObject(TModuleObject object)
{
    registry().objects.push_back(std::move(object));
    registry().created.push_back(false);
}

bool InitializeModuleObjects(QString *fatal)
{
    Registry &r = registry();
    for (size_t i = 0; i < r.objects.size(); ++i) {
        try {
            if (r.objects[i].create)
                r.objects[i].create();
            r.created[i] = true;
        } catch (const std::exception &e) {
            if (fatal)
                *fatal = QString::fromUtf8(e.what());
            // created[i] is still false for the object that threw, so its free is not called: if
            // the object at index 2 fails, only 0 and 1 are freed.
            FreeModuleObjects();
            return false;
        }
    }
    return true;
}

void FreeModuleObjects()
{
    Registry &r = registry();
    for (size_t i = 0; i < r.objects.size(); ++i) {
        if (!r.created[i])
            continue;
        // Cleared before the call, so a second FreeModuleObjects does not free the object again.
        r.created[i] = false;
        if (r.objects[i].free)
            r.objects[i].free();
    }
}

void ClearModuleObjects()
{
    // This also drops the settings steps and hooks, and calls no free on objects still created.
    registry() = Registry();
}

void RegisterSettingsStep(std::function<void()> step) { registry().settingsSteps.push_back(std::move(step)); }

void RunSettingsSteps()
{
    for (const auto &step : registry().settingsSteps)
        step();
}

void RegisterErrorList(TErrorListHook hook) { registry().errors = std::move(hook); }

bool TakeNewErrorFlag()
{
    const auto &take = registry().errors.takeNewErrorFlag;
    return take ? take() : false;
}

QStringList GlobalErrorEntries()
{
    const auto &entries = registry().errors.entries;
    return entries ? entries() : QStringList();
}

void RegisterWorkerDrain(std::function<void()> drain) { registry().drain = std::move(drain); }

void DrainWorkerThreads()
{
    if (registry().drain)
        registry().drain();
}

} // namespace qx
