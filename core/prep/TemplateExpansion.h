// Template expansion: copies a package file into a staging file, writing the head width for #MM#, the dot
// width for #DOTS# and g_szPortName for #PORT#, with the C runtime's text-mode line ends on both sides.
#pragma once

#include "core/prep/HeadSizeCatalogue.h"
#include "core/system/SequenceEvents.h"
#include "core/system/SystemServices.h"

#include <string>

// The expansion itself, on already-open binary streams.
extern const char kCannotOpenFileMessage[];
extern const char kCannotCreateFileMessage[];

// Why a staged file cannot be written anew when another program holds the earlier one without delete sharing:
// the message names it, so that the user can close that program.
std::string HeldFileMessage(const std::string& path);

struct ExpansionResult {
    unsigned long long bytesWritten; // what the destination took
    bool complete;                   // false: it did not take every byte
};

ExpansionResult ExpandTemplate(InputStream& source, OutputStream& destination, const HeadSizeSelection& dlg);

// Opens both files, expands, closes. Empty when the file was staged whole; else the message for the user
// ("Unable to open file", "Unable to create file", "Unable to write file <path>", or the held file's
// message), the run to stop there.
std::string ExpandTemplateFile(SystemServices& system, ActionLog& log, const char* destinationPath,
                               const HeadSizeSelection& dlg, const char* sourcePath);
