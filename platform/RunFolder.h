// The run's own temporary folder: a new folder with an unpredictable name directly in the temporary folder
// Windows reports, which every user may write to (C:\Windows\Temp for SYSTEM before GetTempPath2W). Nothing a
// user leaves there can then stop or steer a run: the name cannot be guessed, a name that is taken is never
// opened but passed over, and the folder is created with its protection in the same call and held open.
#pragma once

#include "core/system/SystemServices.h"
#include "platform/UniqueHandle.h"

#include <cstddef>
#include <string>

class RunFolder {
public:
    // Named at the first call (a name nothing holds yet); every later call answers the same. The buffer
    // receives the folder, ending in a backslash; its content is unspecified unless Found. Nothing is created
    // yet: a run that stops before it stages (a name too long, a refused folder) leaves nothing behind.
    TempFolderResult Get(char* buffer, size_t size);
    // Creates the folder named, protected, holds it and checks on the handle held that it is the folder made
    // (platform/ProtectedFolder.h); then deletes earlier runs' folders. CannotCreate when it cannot be
    // created as named (the name was taken since); Changed when what is held is not the plain, protected
    // folder made. Once made, every later call answers Ready.
    StagingFolderStatus Create();

private:
    TempFolderResult Name();

    bool m_asked = false;
    TempFolderResult m_result = TempFolderResult::CannotCreate;
    std::string m_tempFolder; // the one Windows reports, ending in a backslash
    std::string m_name;       // the run folder's own name
    UniqueHandle m_held;
};
