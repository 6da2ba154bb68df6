#include "platform/AsideName.h"

#include <windows.h>

#include <cstdio>

namespace {

// Another program may have taken the first names.
constexpr int kAsideNameAttempts = 8;

// ".<process>-<tick>-<attempt>.old" in hexadecimal: plain ASCII, a name no staged file has, another for each
// attempt.
std::wstring AsideSuffix(int attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lx-%lx-%d.old", ::GetCurrentProcessId(), ::GetTickCount(),
                  attempt);
    const std::string ascii = suffix;
    return std::wstring(ascii.begin(), ascii.end()); // each ASCII character widens to itself
}

} // namespace

bool MoveAside(const std::wstring& path, std::wstring& aside) {
    for (int attempt = 0; attempt < kAsideNameAttempts; ++attempt) {
        aside = path + AsideSuffix(attempt);
        if (::MoveFileExW(path.c_str(), aside.c_str(), 0))
            return true;
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}
