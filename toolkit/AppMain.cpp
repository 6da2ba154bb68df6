// The program's entry point: restrict the library search, fill in the application object, run InitInstance,
// end.
#include "platform/AnsiText.h"
#include "platform/LibrarySearch.h"
#include "platform/ProgramPath.h"
#include "toolkit/WinApp.h"

#include <string>

namespace {

// For the message boxes' title only: it is shown, never used as a path.
std::string ExecutableBaseName(HINSTANCE instance) {
    const std::wstring path = ModuleFileName(instance);
    if (path.empty())
        return "Application";
    std::string name = ToShownAnsi(path.substr(path.find_last_of(L"\\/") + 1)); // npos + 1: the whole path
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    return name;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // First, before any of our code can load a library by name.
    RestrictLibrarySearchToSystemFolder();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    app->m_hInstance = instance;
    app->m_strAppName = ExecutableBaseName(instance);
    // No application-level message loop: the program's life is its modal main dialog, so it ends after
    // InitInstance whatever that answers.
    app->InitInstance();
    return app->ExitInstance();
}
