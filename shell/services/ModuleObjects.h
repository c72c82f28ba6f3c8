#pragma once
// The program-wide objects that live from start-up to the very end (the parameter cache, the
// temporary-folder cleaner, the IDN converter ...), the background error list the main window
// watches, and the drain of every worker thread. Their owners register them here from the program's
// entry; the shell runs them in order and knows none of them.
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

struct TModuleObject {
    QString name;
    std::function<void()> create; // throws (std::exception) to end the start with its text
    std::function<void()> free;   // may be empty
};

// Appends an object; InitializeModuleObjects creates in registration order.
void RegisterModuleObject(TModuleObject object);
// Creates every registered object in order. False with the first failure's text in `fatal`; the
// objects created before it are freed again.
bool InitializeModuleObjects(QString *fatal);
// Frees the created objects in registration order (the cache first). Call after DrainWorkers.
void FreeModuleObjects();
// Forgets every registration (tests).
void ClearModuleObjects();

// Steps of the settings start-up that later parts add to (cache loader, IDN tables ...), run after
// the settings are loaded, in registration order.
void RegisterSettingsStep(std::function<void()> step);
void RunSettingsSteps();

// The global error list as the main window sees it.
struct TErrorListHook {
    std::function<bool()> takeNewErrorFlag; // reads and clears the flag
    std::function<QStringList()> entries;
};
void RegisterErrorList(TErrorListHook hook);
bool TakeNewErrorFlag();
QStringList GlobalErrorEntries();

// Stops and joins every worker thread; the shutdown calls it before the objects are freed.
void RegisterWorkerDrain(std::function<void()> drain);
void DrainWorkerThreads();

} // namespace qx
