#pragma once
// Texts of the dictionary and base download and of the base list (language file section [Const_List]).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString dictsmissingquestion;
extern TProgramString dictsbuildorloadquestion; // Yes: build, No: download, Cancel
extern TProgramString dictsphpmorphydescription;
extern TProgramString dictsbasedescription;
extern TProgramString dictsloadingpercent;
extern TProgramString dictsloadcomplete;
extern TProgramString dictsnotloaded;
extern TProgramString dictscopyerror;
extern TProgramString dictsnotplacedset; // a dictionary not placed because another of its set failed
extern TProgramString dictsindexnottrusted;
extern TProgramString dictsfilenottrusted;
extern TProgramString dictsnoupdatekey;
extern TProgramString dictsnoupdateserver;
extern TProgramString dictsnoscaner;
extern TProgramString dictsnewbasetitle;
extern TProgramString dictsinformationtitle;
extern TProgramString dictsinformationtext;
// The base list window.
extern TProgramString synbaselistinit;
extern TProgramString synbasefilenotfound;
extern TProgramString synbasebadformat;
extern TProgramString synbaseaccesserror;
extern TProgramString synbasebadfilename;
extern TProgramString synbasefileexists;
extern TProgramString synbasealreadylisted;
extern TProgramString synbaseforbiddenchars;
extern TProgramString synbasedeletequestion;
extern TProgramString synbasecreatefailed;
} // namespace qx::str
