#pragma once
// The stock Graphics unit old scripts expect: TColor and its constants, TFont, TPen, TBrush, TCanvas,
// TGraphic, TBitmap, TIcon and TPicture, drawn with QPainter on a QImage.
//
// Register it from the unit register handler while "GRAPHICS" compiles, after the Classes unit
// (TPersistent and TStream come from there):
//   if (upperName == "GRAPHICS") { RegisterClassesUnit(eng) (once); pscript::RegisterGraphicsUnit(eng); }
// A second call in the same compile (TIcon known already) registers nothing and answers the classes.
// The builder keeps no state: it may run once per prepared unit and serve many compiles and threads.
//
// Host routines that hand out or take pictures (a favicon as TIcon, a picture loaded into a TBitmap)
// use the helpers below with the class of the compile: the one RegisterGraphicsUnit answered, or the
// one the compile knows by name while registering, captured in the routine.
//
// Text (TextOut, TextWidth, TextHeight, TextRect) needs a QGuiApplication for its fonts; without one
// those calls raise an exception. Everything else works in any Qt program and on any thread.
#include "GfxObjects.h"
#include "script/engine/ScriptEngine.h"

namespace pscript {

// The unit's classes as one registration made them, for host routines registered beside it.
struct GraphicsUnitClasses {
    ClassInfo *graphicsObject = nullptr;   // TGraphicsObject
    ClassInfo *font = nullptr;             // TFont
    ClassInfo *pen = nullptr;              // TPen
    ClassInfo *brush = nullptr;            // TBrush
    ClassInfo *canvas = nullptr;           // TCanvas
    ClassInfo *graphic = nullptr;          // TGraphic
    ClassInfo *bitmap = nullptr;           // TBitmap
    ClassInfo *icon = nullptr;             // TIcon
    ClassInfo *picture = nullptr;          // TPicture
};
GraphicsUnitClasses RegisterGraphicsUnit(ScriptEngine &e);

// A new script object of `cls` (TBitmap, TIcon or a descendant) owning a copy of `image`; the kind
// (bitmap or icon) follows the class name's ancestry.
Value NewGraphicValue(ClassInfo *cls, const QImage &image);
// Wraps an existing picture; the script object shares it with the caller.
Value WrapGraphic(ClassInfo *cls, const std::shared_ptr<ScriptImage> &image);
// The picture behind a script TGraphic (TBitmap, TIcon) or TPicture value; nullptr for nil, a freed
// object, an empty TPicture or an object of another class. The result stays valid while the caller
// holds it, whatever the script does with its object afterwards.
std::shared_ptr<ScriptImage> ScriptGraphic(const Value &v);

} // namespace pscript
