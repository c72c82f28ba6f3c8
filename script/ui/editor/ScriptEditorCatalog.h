#pragma once
// The script editor and its aids (find/replace and its confirmation, the completion list, the
// auto-replace info window, the go-to-line question) in the catalog of windows.

namespace qx {

void RegisterScriptEditorInCatalog();

} // namespace qx
