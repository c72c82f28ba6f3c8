#pragma once
// The shared helper routines in one include: SQL text encodings, text formats and the date
// identifier, files and folders, internet probes, and sending a text frame to another program's
// receiver (SendMessageToApp). Window, font, canvas and clipboard helpers are in foundation/ui/helpers.
#include "FileHelpers.h"
#include "InternetProbes.h"
#include "foundation/ipc/MessagesResiver.h"
#include "SqlText.h"
#include "TextFormats.h"
