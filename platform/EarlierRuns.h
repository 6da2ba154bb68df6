// What earlier runs left in the temporary folder: their own folders, deleted so that the folder does not grow
// run after run. Anything that is not certainly theirs stays where it is, untouched.
#pragma once

// Deletes each folder directly in `tempFolder` (which ends in a backslash) whose name, as the wide listing
// gives it, has exactly the shape of a run's folder (core/system/RunFolderName.h), other than `ownName`, when
// an earlier run made it: owner Administrators, a protected DACL that lets nobody else change it, a plain
// folder (no link). Each is held while it is judged and emptied, so that it cannot be swapped for a link that
// the walk would follow; links in it are removed, never followed.
void RemoveEarlierRunFolders(const char* tempFolder, const char* ownName);

// Deletes what the run's own folder `folder` (no final backslash) holds, depth first; links in it are
// removed, never followed. False when something stays.
bool RemoveRunFolderContents(const char* folder);
