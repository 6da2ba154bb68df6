// The run's own temporary folder: a new folder with an unpredictable name directly in the temporary folder
// Windows reports, which every user may write to (C:\Windows\Temp for SYSTEM before GetTempPath2W). Nothing a
// user leaves there can then stop or steer a run: the name cannot be guessed, a name that is taken is never
// opened but passed over, and the folder is created with its protection in the same call and held open.
#pragma once

#include "platform/SystemServices.h"
#include "platform/UniqueHandle.h"

#include <cstddef>
#include <string>

class RunFolder {
public:
    // Made at the first call, which also deletes earlier runs' folders; every later call answers the same.
    // The buffer receives the folder, ending in a backslash; its content is unspecified unless Found.
    TempFolderResult Get(char* buffer, size_t size);

private:
    TempFolderResult Make();

    bool m_asked = false;
    TempFolderResult m_result = TempFolderResult::CannotCreate;
    std::string m_path; // ends in a backslash
    UniqueHandle m_held;
};
