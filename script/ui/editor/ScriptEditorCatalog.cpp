/*
 * Enters the script window and its helper windows in the catalog of windows, each under a fixed
 * name with a function that creates it for a given parent. The functions run when a window is
 * asked for, not during registration, so registering creates no widgets. Two entries also name a
 * caption-dependent or fixed detail: TForm30 passes a button's name, and the input dialog passes
 * its texts.
 */
#include "ScriptEditorCatalog.h"

#include "EditorStrings.h"
#include "ScriptRedactorForm.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "script/ui/aids/FindReplaceForms.h"
#include "script/ui/aids/InfoReplaceForm.h"
#include "script/ui/aids/ScriptCompliterDialogForm.h"

namespace qx {

void RegisterScriptEditorInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TScriptRedactorForm"),
                           [](QWidget *parent) -> QWidget * { return new TScriptRedactorForm(parent); }, QString()});
    RegisterCatalogWindow({QStringLiteral("TForm30"), [](QWidget *parent) -> QWidget * { return new TForm30(parent); },
                           QStringLiteral("Button1")});
    // The confirmation's default button is the one the user pressed last, not a fixed one.
    RegisterCatalogWindow({QStringLiteral("TForm31"), [](QWidget *parent) -> QWidget * { return new TForm31(parent); },
                           QString()});
    RegisterCatalogWindow({QStringLiteral("TScriptCompliterDialogForm"),
                           [](QWidget *parent) -> QWidget * { return new TScriptCompliterDialogForm(QString(), parent); },
                           QString()});
    RegisterCatalogWindow({QStringLiteral("TInfoReplaceForm"),
                           [](QWidget *parent) -> QWidget * { return new TInfoReplaceForm(parent); }, QString()});
    // "Go to line" (Ctrl+L) of the editor.
    RegisterCatalogWindow({QStringLiteral("RedactorInputDialog"),
                           [](QWidget *parent) -> QWidget * {
                               // Uses the same caption, prompt and starting value as
                               // TScriptRedactorForm::GotoLine, so a change there belongs here
                               // too.
                               return MakeRedactorInputDialog(parent, str::_input_int_param_data,
                                                              str::script_input_line_number, QStringLiteral("1"));
                           },
                           QString()});
}

} // namespace qx
