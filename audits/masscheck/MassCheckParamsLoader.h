#pragma once
// Loading the mass check's column list (the window's loader thread runs it): the columns of the file in
// file order, or, on the very first load, the default set.
#include <QString>
#include <functional>

class TMassCheckParamsColumns;

namespace qx {

struct MassCheckLoadSteps {
    std::function<bool()> stopped;                               // asked between columns
    std::function<void(const QString &text, int percent)> status; // status line and progress
};

} // namespace qx

class TMassCheckParamsLoader {
public:
    // `russian`: the interface language (Alexa Rank joins the defaults only outside Russian). The list
    // is renumbered at the end also after a stop or a failure. False with `error` when a default column
    // or the marker could not be written.
    [[nodiscard]] static bool DoLoadColumnsList(TMassCheckParamsColumns &columns, bool russian,
                                                const qx::MassCheckLoadSteps &steps, QString *error = nullptr);
};
