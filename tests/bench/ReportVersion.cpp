// Prints what the program is shown of Windows, the way the installer asks (GetVersionExA, no compatibility
// manifest), and the temporary folder it stages into: "<major> <minor> <product type> <temp folder>".
#include <windows.h>

#include <cstdio>

int main() {
    OSVERSIONINFOEXA info;
    ::ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
        return 1;
    char temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp)
        return 1;
    std::printf("%lu %lu %u %s\n", info.dwMajorVersion, info.dwMinorVersion, info.wProductType, temp);
    return 0;
}
