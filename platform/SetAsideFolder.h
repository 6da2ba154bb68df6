// What becomes of the folder that lay where the staging folder is made, once it is moved aside.
#pragma once

// Deletes the folder when an earlier run made it (owner Administrators, a protected DACL that lets nobody
// else change it), holding it meanwhile so that it cannot be swapped for a link; true when it is gone. Any
// other folder stays where it is, untouched.
bool RemoveIfEarlierRunsFolder(const char* aside);
