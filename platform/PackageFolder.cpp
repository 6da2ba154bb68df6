#include "platform/PackageFolder.h"

#include "platform/AnsiText.h"
#include "platform/FinalPath.h"
#include "platform/ProgramPath.h"
#include "platform/Unfollowed.h"

#include <windows.h>

namespace {

std::wstring ParentOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The package folder the request names, as a full wide path, and how it was found; empty with the reason
// logged when there is none to look at.
std::wstring PackageToLookAt(const UnattendedRequest& request, const char*& how, InstallLog& log) {
    const std::wstring name = FromAnsi(kPackageFolderName);
    if (!request.packagePath.empty()) {
        how = "/package";
        const std::wstring package = FullPathOf(FromAnsi(request.packagePath));
        if (package.empty())
            log.Line("no driver package folder " + request.packagePath + " (/package)");
        return package;
    }
    how = "beside the program";
    const std::wstring programFolder = ParentOf(ModuleFileName(nullptr));
    std::string exact;
    if (!programFolder.empty() && !ToExactAnsi(programFolder, exact)) {
        log.Line("message: The program's folder " + ToShownAnsi(programFolder) +
                 " has characters that the system's code page cannot spell exactly, so the driver package "
                 "beside it cannot be used. Move the program and the Brovalin folder to a folder whose name "
                 "has none, or name the package with /package, then try again.");
        return std::wstring();
    }
    return programFolder.empty() ? std::wstring() : programFolder + L"\\" + name;
}

} // namespace

HeldPackage OpenPackage(const UnattendedRequest& request, InstallLog& log) {
    HeldPackage package;
    const char* how = "";
    std::wstring given = PackageToLookAt(request, how, log);
    // "C:\\x\\Brovalin\\" names the folder itself; its parent is what comes before its name.
    while (given.size() > 3 && given.back() == L'\\')
        given.pop_back();
    if (given.empty())
        return package;
    const std::string shownGiven = ToShownAnsi(given);

    // Opened once, never through a link at its own name; what is judged and read below is this folder.
    UniqueHandle folder(OpenWithoutFollowing(given.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE));
    BY_HANDLE_FILE_INFORMATION information;
    if (!folder.valid() || !::GetFileInformationByHandle(folder.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (request.packagePath.empty())
            log.Line("no driver package: looked for " + shownGiven +
                     " (beside the program); name another with /package");
        else
            log.Line("no driver package folder " + shownGiven + " (/package)");
        return package;
    }
    log.Line("driver package " + shownGiven + " (" + how + ")");

    // Every junction, symbolic link or mounted folder on the way resolved; Windows XP has no such query, and
    // there the path is judged as given.
    std::wstring final = FinalPathOf(folder.get());
    package.linksResolved = !final.empty();
    if (final.empty()) {
        const std::wstring longForm = LongFormOf(given);
        final = longForm.empty() ? given : longForm;
    }
    std::string exact;
    if (!ToExactAnsi(final, exact) || exact.empty()) {
        log.Line("message: The driver package folder " + ToShownAnsi(final) +
                 " has characters that the system's code page cannot spell exactly. Move the package to a "
                 "folder whose name has none, then try again.");
        return package;
    }
    if (::lstrcmpiW(final.c_str(), given.c_str()) != 0)
        log.Line("driver package judged and read at its final path " + exact);
    package.folder = std::move(folder);
    package.finalPath = exact;
    return package;
}
