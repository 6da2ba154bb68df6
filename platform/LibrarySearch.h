// Where Windows looks for the libraries a program loads by name. The program is started from a download
// folder, where anyone can leave a file: from the start of WinMain on, neither the program's folder nor the
// current folder is searched.
#pragma once

// The system folder only, where Windows has the call for it (Vista with KB2533623, 7 and later); else at
// least not the current folder (XP SP1 and later); on XP without a service pack, nothing can be changed.
void RestrictLibrarySearchToSystemFolder();
