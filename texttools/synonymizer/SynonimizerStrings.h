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
extern TProgramString synbasemissingdownload;
} // namespace qx::str
