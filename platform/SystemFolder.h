// Windows' own folders, read in their wide form and handed on in their exact ANSI form.
#pragma once

#include <cstddef>

// The system folder (C:\Windows\system32); false when it cannot be had whole and exact.
bool QuerySystemFolder(char* buffer, size_t size);

// The folder of Windows' own libraries for this program. A 32-bit program on 64-bit Windows names its
// 32-bit folder (SysWOW64) itself: the uninstall switches the thread's file-system redirection off, after
// which "system32" would lead it to the 64-bit libraries, which it cannot load.
bool QueryLibraryFolder(char* buffer, size_t size);
