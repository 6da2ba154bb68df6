// What earlier runs left in the temporary folder: their own folders, deleted so that the folder does not grow
// run after run. Anything that is not certainly theirs stays where it is, untouched.
#pragma once

// Deletes each folder directly in `tempFolder` (which ends in a backslash) whose name, as the wide listing
// gives it, has exactly the shape of a run's folder (core/system/RunFolderName.h), other than `ownName`, when
// an earlier run made it: owner Administrators, a protected DACL that lets nobody else change it, a plain
// folder (no link). Each is judged first on a handle that shares everything and waits on no other program's
// lock (a folder of another user's is never held, nor kept waiting for); only one judged an earlier run's is
// then held, checked to be the folder judged, and emptied through handles: links in it are removed, never
// followed.
void RemoveEarlierRunFolders(const char* tempFolder, const char* ownName);
