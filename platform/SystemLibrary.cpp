#include "platform/SystemLibrary.h"

#include "core/system/FixedText.h"
#include "platform/SystemCallTables.h"
#include "platform/SystemFolder.h"

#include <cstdio>

namespace {

// A system folder path and a library name; a path that does not fit is refused, never cut.
constexpr UINT kLibraryPathSize = MAX_PATH + 32;
constexpr size_t kMessageSize = kLibraryPathSize + 128;

} // namespace

void PreloadLibrariesTheSystemLoadsByName() {
    // ntmarta.dll: advapi32 loads it by name at the first GetSecurityInfo or SetSecurityInfo (the staging
    // folder, the installation guard).
    const char* const libraries[] = {"ntmarta.dll"};
    for (const char* fileName : libraries) {
        char folder[kLibraryPathSize];
        char path[kLibraryPathSize];
        // Kept for the whole run: a later load by name finds the module already loaded.
        if (QueryLibraryFolder(folder, sizeof folder) && JoinText(path, {folder, "\\", fileName}))
            ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
}

SystemLibrary::SystemLibrary(const char* fileName, FatalErrorReporter& reporter)
    : m_fileName(fileName), m_reporter(reporter) {
    char message[kMessageSize];
    char folder[kLibraryPathSize];
    char path[kLibraryPathSize];
    if (!QueryLibraryFolder(folder, sizeof folder) || !JoinText(path, {folder, "\\", fileName})) {
        JoinText(message,
                 {"The system library ", fileName, " could not be found: the system folder is unknown."});
        m_reporter.Fail(message);
    }
    // Its own imports are then looked for in the system folder too, not beside the program.
    m_module = ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m_module == nullptr) {
        std::snprintf(message, sizeof message, "The system library %s could not be loaded (error %lu).", path,
                      ::GetLastError());
        m_reporter.Fail(message);
    }
}

SystemLibrary::~SystemLibrary() {
    if (m_module != nullptr)
        ::FreeLibrary(m_module);
}

void* SystemLibrary::Find(const char* name) const {
    void* const function = reinterpret_cast<void*>(::GetProcAddress(m_module, name));
    if (function == nullptr) {
        char message[kMessageSize];
        if (!JoinText(message, {"The system library ", m_fileName, " has no function ", name, "."}))
            JoinText(message, {"A function of the system library ", m_fileName, " is missing."});
        m_reporter.Fail(message);
    }
    return function;
}
