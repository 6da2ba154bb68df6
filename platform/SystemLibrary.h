// SystemLibrary: one of Windows' own libraries, loaded by its full path in the system folder and never found
// through the search path. The program is started as an administrator from a download folder, where anyone
// can leave a file; Windows looks beside the program first for every library that is not one of its "known
// DLLs", so a library named in the import table or loaded by bare name could come from there.
#pragma once

#include "platform/FatalError.h"

#include <windows.h>

#include <optional>

class SystemLibrary {
public:
    // Loads `fileName` ("setupapi.dll") from the system folder; a library that cannot be loaded is a fatal
    // error.
    SystemLibrary(const char* fileName, FatalErrorReporter& reporter);
    ~SystemLibrary();
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The exported function `name`, typed as its declaration `Function`; a missing one is a fatal error.
    // Use SYSTEM_FUNCTION below, which takes both from one name.
    template <class Function> Function* Get(const char* name) const {
        return reinterpret_cast<Function*>(Find(name));
    }

private:
    void* Find(const char* name) const;

    HMODULE m_module = nullptr;
    const char* m_fileName;
    FatalErrorReporter& m_reporter;
};

// Where the library search cannot be restricted to the system folder (Windows XP, Vista and 7 without the
// update that adds SetDefaultDllDirectories), loads by full path the libraries that system calls of ours load
// by bare name, which would otherwise be looked for beside the program first. A library that cannot be loaded
// is left to the system, which then finds its own.
void PreloadLibrariesTheSystemLoadsByName();

// The function of that name from `library`, typed as the Windows header declares it, so that the type and
// the looked-up name can never disagree.
#define SYSTEM_FUNCTION(library, name) (library).Get<decltype(::name)>(#name)

// A library and the table of its functions the program calls, both made at the first use, so that start-up
// pays only for what it needs. `Calls` is constructed from the loaded SystemLibrary and looks up every
// function it holds; it lives as long as the library.
template <class Calls> class SystemLibraryCalls {
public:
    SystemLibraryCalls(const char* fileName, FatalErrorReporter& reporter)
        : m_fileName(fileName), m_reporter(reporter) {}

    const Calls& operator*() {
        if (!m_calls) {
            m_library.emplace(m_fileName, m_reporter);
            m_calls.emplace(*m_library);
        }
        return *m_calls;
    }

private:
    const char* m_fileName;
    FatalErrorReporter& m_reporter;
    std::optional<SystemLibrary> m_library; // declared before the table, so it is released after it
    std::optional<Calls> m_calls;
};
