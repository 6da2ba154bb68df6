/*
 * Tells from a program file's PE header whether it is a 32-bit x86 build, and picks the matching
 * system library folder. A file that cannot be read or is no PE file counts as not 32-bit, which
 * leads to SystemFolder().
 */
#include "tests/e2e/support/ProgramKind.h"

#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <windows.h>

#include <cstring>

namespace e2e {

bool IsThirtyTwoBitProgram(const std::string& program) {
    std::string bytes;
    if (!ReadWholeFile(program, &bytes) || bytes.size() < 0x40)
        return false;
    DWORD peOffset = 0;
    std::memcpy(&peOffset, bytes.data() + 0x3C, sizeof peOffset);
    // The 6 bytes are the 4-byte signature and the 2-byte machine field after it.
    if (bytes.size() < peOffset + 6u || bytes.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    WORD machine = 0;
    std::memcpy(&machine, bytes.data() + peOffset + 4, sizeof machine);
    return machine == IMAGE_FILE_MACHINE_I386;
}

std::string Wow64SystemFolder() {
    char folder[MAX_PATH];
    const UINT length = ::GetSystemWow64DirectoryA(folder, MAX_PATH);
    // For a buffer too small the call returns the size it needs, hence the upper check.
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(folder, length);
}

std::string SystemLibraryFolderOf(const std::string& program) {
    const std::string wow64Folder = Wow64SystemFolder();
    return IsThirtyTwoBitProgram(program) && !wow64Folder.empty() ? wow64Folder : SystemFolder();
}

} // namespace e2e
