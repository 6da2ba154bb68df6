// Removes from the driver store every OEM INF file whose provider is the printer maker.
#pragma once

#include "core/system/SequenceEvents.h"
#include "core/system/SystemServices.h"

void RemoveProviderOemInfs(SystemServices& system, ActionLog& log);
