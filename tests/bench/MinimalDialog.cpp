// The floor for start-up time, file size and working set: a dialog program with a few controls and nothing
// else, built with the product's toolchain, flags and static runtime.
//
// Built a second time with BENCH_LOAD_SYSTEM_DLLS, it also loads the system DLLs the installer imports and
// makes the two calls the installer makes before its window shows (common controls, the administrator
// check): a floor that separates what those DLLs cost under Wine from what the program itself costs.
#include <windows.h>

#ifdef BENCH_LOAD_SYSTEM_DLLS
#include <commctrl.h>
#include <setupapi.h>
#include <shlobj.h>
#include <winspool.h>

#include <cstring>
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
// Imports from setupapi and winspool, called only for a command line no run gives, so that the DLLs load
// but do no work.
void ReferenceOtherImports(const char* commandLine) {
    if (std::strcmp(commandLine, "--never") != 0)
        return;
    DWORD needed = 0;
    DWORD returned = 0;
    ::SetupGetInfFileListA(nullptr, INF_STYLE_WIN4, nullptr, 0, &needed);
    ::EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned);
}
#endif

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
#ifdef BENCH_LOAD_SYSTEM_DLLS
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    if (!::IsUserAnAdmin())
        return 1;
    ReferenceOtherImports(commandLine);
#else
    (void)commandLine;
#endif
    return static_cast<int>(
        ::DialogBoxParamA(instance, MAKEINTRESOURCEA(kMinimalDialogId), nullptr, MinimalDialogProc, 0));
}
