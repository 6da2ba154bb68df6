/*
 * Builds the staging folder's access list once, at the first call, and gives every caller the same
 * object.
 */
#include "prep/StagingAccess.h"

const FolderAccess& StagingFolderAccess() {
    static const FolderAccess access{
        Trustee::Administrators,
        {
            {Trustee::Administrators, AccessRights::FullControl},
            {Trustee::LocalSystem, AccessRights::FullControl},
            {Trustee::CurrentUser, AccessRights::ReadAndExecute},
        },
    };
    return access;
}
