// Template expansion: copies a package file into a staging file, writing the head width for #MM#, the dot
// width for #DOTS# and g_szPortName for #PORT#, with the C runtime's text-mode line ends on both sides.
#pragma once

#include "platform/InstallerUi.h"
#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"

// The expansion itself, on already-open binary streams.
extern const char kCannotCreateFileMessage[];

struct ExpansionResult {
    unsigned long long bytesWritten; // what the destination took
    bool complete;                   // false: it did not take every byte
};

ExpansionResult ExpandTemplate(InputStream& source, OutputStream& destination, const HeadSizeSelection& dlg);

// Opens both files, expands, closes. A file that cannot be opened is reported ("Unable to open file" or
// "Unable to create file") and ends the process with exit code 1.
void ExpandTemplateFile(SystemServices& system, InstallerUi& ui, const char* destinationPath,
                        const HeadSizeSelection& dlg, const char* sourcePath);
