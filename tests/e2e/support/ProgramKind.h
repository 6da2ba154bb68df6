// What kind of Windows program the test drives, and so what the system shows it: a 32-bit program on 64-bit
// Windows (WOW64, in the test guest) gets its system libraries from SysWOW64, the x86_64 one from system32.
#pragma once

#include <string>

namespace e2e {

// Whether the program file is a PE32 program for Intel 386 (the shipped build).
bool IsThirtyTwoBitProgram(const std::string& program);
// The system's folder of 32-bit libraries (SysWOW64); empty on a system without WOW64.
std::string Wow64SystemFolder();
// The folder from which `program` loads the system libraries it loads by full path.
std::string SystemLibraryFolderOf(const std::string& program);

} // namespace e2e
