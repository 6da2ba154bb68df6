// The start of a program like the installer that does nothing: a windowed program with the libraries the
// installer imports (user32, shell32, advapi32), loaded and initialised by Windows, and no work of its
// own. What starting such a program costs is the floor an unattended action is measured against.
#include <windows.h>

#include <shlobj.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Referenced, never called: the loader maps and initialises each library all the same.
    static const void* volatile kImported[] = {reinterpret_cast<const void*>(&::IsUserAnAdmin),
                                               reinterpret_cast<const void*>(&::GetSysColorBrush),
                                               reinterpret_cast<const void*>(&::OpenProcessToken)};
    return kImported[0] != nullptr ? 0 : 1;
}
