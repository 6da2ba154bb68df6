// Removes from the driver store every OEM INF file whose provider is the printer maker.
#pragma once

#include "platform/InstallerUi.h"
#include "platform/SystemServices.h"

void RemoveProviderOemInfs(SystemServices& system, InstallerUi& ui);
