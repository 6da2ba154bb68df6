/*
 * Snapshots taken here before and after a run can be compared directly, while the crash check
 * looks at the desktop only at the moment of the call.
 */
#include "tests/e2e/support/ActionRunSteps.h"

#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <algorithm>

namespace e2e {
namespace install {
namespace {

// Wine's crash dialog (winedbg) is titled so.
constexpr char kCrashDialogCaption[] = "Program Error";

} // namespace

const char* ActionName(Action action) {
    switch (action) {
    case Action::Install:
        return "Install";
    case Action::Uninstall:
        return "Uninstall";
    case Action::UninstallAll:
        return "UninstallAll";
    }
    return "?";
}

std::vector<std::pair<std::string, std::string>> TreeOutsideStaging(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files = SnapshotTree(folder);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::pair<std::string, std::string>& file) {
                                   // The first path component decides, so `a\b\c` is judged by
                                   // `a`. A file directly in `folder` has no backslash and stays,
                                   // whatever its name.
                                   const size_t separator = file.first.find('\\');
                                   return separator != std::string::npos &&
                                          IsRunFolderName(file.first.substr(0, separator));
                               }),
                files.end());
    return files;
}

bool CrashDialogShown() {
    // Left at its defaults to cover visible windows of any process, because the debugger's dialog
    // is not the tested program's own.
    uidriver::WindowQuery query;
    for (HWND window : uidriver::FindTopLevelWindows(query)) {
        // Matches a prefix, so a longer caption counts too.
        if (uidriver::CaptionOf(window).rfind(kCrashDialogCaption, 0) == 0)
            return true;
    }
    return false;
}

} // namespace install
} // namespace e2e
