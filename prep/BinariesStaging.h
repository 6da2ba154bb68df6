// Copies the driver modules built for the running Windows version into the staging folder, under names that
// carry the selected width. A module missing from the package, or a copy that fails, is passed over.
#pragma once

#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"

enum class BinariesStaging {
    Done,
    FolderRefused, // an architecture subfolder is a junction or symbolic link; nothing was copied into it
    FolderNotProtected, // an architecture subfolder could not be protected
    FileNotReplaced,    // an earlier staged module could not be removed, so it could not be written anew
};

// Stops at the first architecture subfolder or staged module it must not write into.
BinariesStaging StagePlatformBinaries(SystemServices& system, const HeadSizeSelection& dlg);
