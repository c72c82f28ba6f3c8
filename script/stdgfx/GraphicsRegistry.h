#pragma once
// The pieces of RegisterGraphicsUnit, one file each: types, constants and plain routines; the drawing
// tools and the canvas; the graphics and the picture.
#include "GraphicsUnit.h"

namespace pscript::gfx {

using GfxClasses = GraphicsUnitClasses;

void RegisterGraphicsTypes(ScriptEngine &e);
void RegisterDrawingTools(ScriptEngine &e, const GfxClasses &k);
void RegisterCanvas(ScriptEngine &e, const GfxClasses &k);
void RegisterGraphics(ScriptEngine &e, const GfxClasses &k);
void RegisterPicture(ScriptEngine &e, const GfxClasses &k);

} // namespace pscript::gfx
