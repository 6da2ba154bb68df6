// Makes sure that what the elevated program stages, and later runs, stays ours: the staging folder lies in
// the user's temporary folder, where any unelevated program of the same user can write.
#pragma once

#include "platform/SystemServices.h"

// Opens the folder without following a reparse point and refuses one; keeps it open without delete sharing
// (so it cannot be renamed away and replaced while the run goes on); on file systems with ACLs gives it, and
// everything already in it, the owner and protected DACL that `access` describes.
FolderProtection ProtectFolder(const char* path, const FolderAccess& access,
                               std::unique_ptr<HeldResource>& held);
