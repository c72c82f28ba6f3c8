#pragma once
// The back-link checker's program-wide texts: rule captions, the scanner's status and result lines
// and the worker grid's captions.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramStringTable blRuleCaption; // rule types 0 .. 12
extern TProgramString blStatusRobotsProbe;
extern TProgramString blStatusRequestUrl; // %s: the page address
extern TProgramString blStatusRobotsFetch;
extern TProgramString blStatusRule; // %s: the rule's display name
extern TProgramString blRuleFailed; // %s: the rule's text
extern TProgramString blLinkNotFound;
extern TProgramString blLinkFound;
extern TProgramString blOutOfPositionBand; // %s, %s: "5%", "70%"
extern TProgramString blMetaNoIndex;
extern TProgramString blRobotsTxtLocked;
extern TProgramString blMetaFlagsMismatch;
extern TProgramString blNotInHolderTag;   // %s: the tag
extern TProgramString blInForbiddenTag;   // %s: the tag
extern TProgramString blColumnThread;
extern TProgramString blColumnPage;
extern TProgramString blColumnAction;
// The checker window's page list and messages.
extern TProgramStringTable blPageColumn; // the six columns of the page list
extern TProgramString blStatusChecking;
extern TProgramString blStatusNo;
extern TProgramString blStatusYes;
extern TProgramString blPanelTotal;   // %d
extern TProgramString blPanelFound;   // %d
extern TProgramString blPanelMissing; // %d
extern TProgramString blPanelErrors;  // %d
extern TProgramString blPanelDone;
extern TProgramString blQueueEmpty;
extern TProgramString blAskDeleteSelected; // %d
extern TProgramString blAskDeleteAll;
extern TProgramString blAskOverwrite; // %s
extern TProgramString blNoPagesForChangeRules;
extern TProgramString blNoRuleObject;
extern TProgramString blTemplateNamePrompt;
extern TProgramString blNoTemplates;
extern TProgramString blViewFile;     // %s
extern TProgramString blSelectedPages; // %d
extern TProgramString blRunCaption;
} // namespace qx::str
