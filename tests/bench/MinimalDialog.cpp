// The floor for start-up time, file size and working set: a dialog program with a few controls and nothing
// else, built with the product's toolchain, flags and static runtime.
//
// Built a second time with BENCH_LOAD_SYSTEM_DLLS, it also loads what the installer loads before its window
// shows and makes the same two calls: shell32 (imported) for the administrator check, and comctl32, loaded by
// full path from the system folder, for the common controls. A floor that separates what those DLLs cost
// under Wine from what the program itself costs. (setupapi, winspool and ole32 the installer loads only
// once an action needs them.)
#include <windows.h>

#ifdef BENCH_LOAD_SYSTEM_DLLS
#include <commctrl.h>
#include <shlobj.h>

#include <string>
#endif

namespace {

constexpr int kMinimalDialogId = 100;

INT_PTR CALLBACK MinimalDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

#ifdef BENCH_LOAD_SYSTEM_DLLS
// As the installer does it: the system folder's comctl32 by full path, its function looked up by name.
bool InitCommonControlsFromSystemFolder() {
    char folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::string path = std::string(folder) + "\\comctl32.dll";
    const HMODULE library = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        return false;
    using InitCall = BOOL WINAPI(const INITCOMMONCONTROLSEX*);
    auto* init = reinterpret_cast<InitCall*>(
        reinterpret_cast<void*>(::GetProcAddress(library, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    return init != nullptr && init(&controls);
}
#endif

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef BENCH_LOAD_SYSTEM_DLLS
    if (!InitCommonControlsFromSystemFolder() || !::IsUserAnAdmin())
        return 1;
#endif
    return static_cast<int>(
        ::DialogBoxParamA(instance, MAKEINTRESOURCEA(kMinimalDialogId), nullptr, MinimalDialogProc, 0));
}
