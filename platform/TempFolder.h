// The user's temporary folder as an ANSI path that names the same folder.
#pragma once

#include "core/system/SystemServices.h"

#include <cstddef>

// A user named outside the ANSI code page (Иван on a Western-European Windows) has a temporary folder that
// the ANSI query returns with question marks, which names no folder. The folder is read in its wide form and
// converted exactly, or else its short (8.3) form, which is ASCII where the volume keeps short names.
TempFolderResult QueryAnsiTempFolder(char* buffer, size_t size);
