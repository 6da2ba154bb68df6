// Copies the driver modules built for the running Windows version into the staging folder, under names that
// carry the selected width. Reports nothing and always completes.
#pragma once

#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"

void StagePlatformBinaries(SystemServices& system, const HeadSizeSelection& dlg);
