#pragma once
// The synonymizer's texts (language file section [Const_List]).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString checkworddata;
extern TProgramString foloadingstopwordslist;
extern TProgramString errorinphpmorphyanaliz;
extern TProgramString erroringetsyndataexception;
extern TProgramString stringstatusreplasedsyn;
extern TProgramString preperetoinitproject;
extern TProgramString initmorphylibraryobj;
extern TProgramString connectedtosqldatabase;
extern TProgramString loadingblacklistdata;
extern TProgramString preperetoinitprojectcomplited;
extern TProgramString succesinitproject;
extern TProgramString errorinitsynserviceproject;
extern TProgramString sc_general_synbasefile;
// The name the main base is shown by while it keeps the name it is stored with ("General").
extern TProgramString sc_general_synbasetitle;
extern TProgramString synbasemissingdownload;
// The synonymizer window and its workers.
extern TProgramString preperetoloadudatalist;
extern TProgramString preperetostartsynonimize;
extern TProgramString getcurentbasecontrol;
extern TProgramString getselectdatabase;
extern TProgramString getanalizedwordlist;
extern TProgramString getsynintextresultsel;
extern TProgramString getinitializeprojectnow;
extern TProgramString gethelppageprog;
extern TProgramString lookmorebasesandcontrolit;
extern TProgramString lookmorebasesandcontrolit1;
extern TProgramString captionoflistwordactions;
extern TProgramString erroringetassestomsword;
extern TProgramString doselnextsynonimresult;
extern TProgramString doselectnextword;
extern TProgramString addspecifywordtoblacklist;
extern TProgramString addwordtoblacklistwords;
extern TProgramString wordisaddedtoblacklist;
extern TProgramString synwindownotinbuild;
extern TProgramString synnodownloadpage;
extern TProgramString synopendialogtitle;
extern TProgramString synsavedialogtitle;
// The alternatives menu of the result editor.
extern TProgramString restoreoriginalword;
extern TProgramString selectathersynfromlist;
extern TProgramString lookallsynonimofword;
extern TProgramString allwordsformgetlist;
extern TProgramString replaceonenywordtoword;
extern TProgramString menudeleteworditem;
// The text tools: caption patterns and the editors' names.
extern TProgramString clearnomatchspacesenuaction;
extern TProgramString getallprodlogenieonnewline;
extern TProgramString dosortalllinesasesc;
extern TProgramString dosortalllinesasdesc;
extern TProgramString clearallbreaklines;
extern TProgramString creatpredlogenieclearbreakandspace;
extern TProgramString replacenumberstonumberstext;
extern TProgramString mixeralltextdata;
extern TProgramString resulttextdataedit;
extern TProgramString originaltextdataedit;
// Search and replace.
extern TProgramString STextNotFound;
extern TProgramString SNoSelectionAvailable;
extern TProgramString confirmreplaceoccurrence;
// The synonym picker's caption.
extern TProgramString synonymsforword;
// The base editor.
extern TProgramString baseeditorrecords;
extern TProgramString baseeditorwordcolumn;
extern TProgramString baseeditorcountcolumn;
// The end of a base import.
extern TProgramString wblistaddedwords;
extern TProgramString synbaseimportfailed;
extern TProgramString wblistfiledate;
// The base editor's workers.
extern TProgramString synbasecheckdata;
extern TProgramString synbaseloading;
extern TProgramString synbaseexporting;
extern TProgramString synbaseimporting;
extern TProgramString synbase_no_separation; // the import example without separators
} // namespace qx::str
