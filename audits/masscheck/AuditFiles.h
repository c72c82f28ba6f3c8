#pragma once
// What the audits' list files and run settings share: saving an ini file that changed, reading a list
// file's sections with the loader's status, and the settings' whole numbers.
#include "MassCheckParamsLoader.h"

#include <QString>
#include <cstdint>
#include <functional>

class TIniFile;

namespace qx {

// Writes the file when it changed; false with the reason when that failed.
[[nodiscard]] bool FlushIni(TIniFile &ini, QString *error);
// position x 100 / total, rounded; 0 for no total.
int PercentOf(int64_t position, int64_t total);
// Every section of a list file in file order while not stopped, with `status` and the progress;
// empty names and the marker "HSq" skipped, every other one handed to `take`. True when the marker was
// among them.
bool ReadListSections(TIniFile &ini, const MassCheckLoadSteps &steps, const QString &status,
                      const std::function<void(const QString &id)> &take);
// A time-out text in milliseconds: a whole number above 0, else 0 (keep the client's own).
int TimeOutMs(const QString &text);

} // namespace qx
