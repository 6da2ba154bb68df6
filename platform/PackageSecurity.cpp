#include "platform/PackageSecurity.h"

#include "core/unattended/PackageAccess.h"
#include "platform/AnsiText.h"
#include "platform/RunningAccount.h"
#include "platform/Unfollowed.h"
#include "platform/UniqueHandle.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

// Deeper than any driver package; a package with more entries than this is not judged whole and is refused.
constexpr int kDeepestFolder = 8;
constexpr size_t kMostEntries = 5000;

AccessEntry EntryOf(const ACE_HEADER* header) {
    AccessEntry entry;
    entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
        entry.kind = EntryKind::Allow;
        break;
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        entry.kind = EntryKind::Deny;
        break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
        // Not found on files; its trustee stays unread, so any right it grants counts against the package.
        entry.kind = EntryKind::Allow;
        entry.mask = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(header)->Mask;
        return entry;
    default:
        entry.kind = EntryKind::Other;
        return entry;
    }
    // The plain and the callback entries share their layout up to the SID.
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
    entry.mask = allowed->Mask;
    entry.trustee = SidText(const_cast<DWORD*>(&allowed->SidStart));
    return entry;
}

// The object itself (never what a link at its name leads to), its owner and DACL. `linksCount`: a link here
// leads to what was not judged. `missing`, where given, is set when nothing of that name is there.
SecuredObject Read(const std::string& path, PackagePlace place, bool linksCount, bool* missing = nullptr) {
    SecuredObject object;
    object.path = path;
    object.place = place;
    const UniqueHandle handle(OpenWithoutFollowing(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (missing != nullptr)
        *missing = !handle.valid() &&
                   (::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND);
    BY_HANDLE_FILE_INFORMATION information;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    LocalMemory<void> descriptor;
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &information) ||
        ::GetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                          nullptr, descriptor.out()) != ERROR_SUCCESS) {
        object.read = false;
        return object;
    }
    object.isLink = linksCount && IsReparsePoint(information.dwFileAttributes, path.c_str());
    object.isFolder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    object.owner = SidText(owner);
    object.hasDacl = dacl != nullptr;
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!::GetAce(dacl, index, &ace)) {
            object.read = false;
            break;
        }
        object.dacl.push_back(EntryOf(static_cast<const ACE_HEADER*>(ace)));
    }
    return object;
}

// Everything in `folder`, depth first; false when the walk could not see all of it. Names are listed wide and
// used in their exact ANSI form: a name that has none is passed over, as nothing the run reads can have it
// (a best-fit look-alike would judge another object, or one outside the package).
bool ReadContents(const std::string& folder, int depth, std::vector<SecuredObject>& objects) {
    if (depth > kDeepestFolder)
        return false;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((FromAnsi(folder) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool complete = true;
    do {
        const std::wstring wide = entry.cFileName;
        std::string name;
        if (wide == L"." || wide == L".." || !ToExactAnsi(wide, name))
            continue;
        const std::string path = folder + "\\" + name;
        objects.push_back(Read(path, PackagePlace::InPackage, true));
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            complete = ReadContents(path, depth + 1, objects) && complete;
        if (objects.size() > kMostEntries)
            complete = false;
    } while (complete && ::FindNextFileW(search, &entry));
    ::FindClose(search);
    return complete;
}

std::string AccountOf(const std::string& sid) {
    LocalMemory<void> binary;
    if (sid.empty() || !::ConvertStringSidToSidA(sid.c_str(), binary.out()))
        return "an account that cannot be named";
    return AccountNameOf(binary.get()) + " (" + sid + ")";
}

// The entries an action reads in the package, each folder among them with everything it holds; false when
// the walk could not see all of it.
bool ReadEntries(const std::string& packageFolder, const std::vector<std::string>& entries,
                 std::vector<SecuredObject>& objects) {
    bool complete = true;
    for (const std::string& entry : entries) {
        const std::string path = packageFolder + "\\" + entry;
        bool missing = false;
        SecuredObject object = Read(path, PackagePlace::InPackage, true, &missing);
        if (missing)
            continue;
        const bool walkInto = object.read && object.isFolder && !object.isLink;
        objects.push_back(std::move(object));
        if (walkInto)
            complete = ReadContents(path, 1, objects) && complete;
    }
    return complete;
}

} // namespace

bool MayRunPackage(const std::string& packageFolder, const std::vector<std::string>& entries,
                   bool linksResolved, bool asSystem, InstallLog& log) {
    std::vector<SecuredObject> objects{Read(packageFolder, PackagePlace::InPackage, true)};
    PackageFinding finding;
    if (!ReadEntries(packageFolder, entries, objects)) {
        finding = PackageFinding{false, packageFolder, "", "not everything in it can be judged"};
    } else {
        for (const std::string& folder : FoldersAbove(packageFolder))
            objects.push_back(Read(folder, PackagePlace::OnPath, !linksResolved));
        finding = JudgePackageAccess(objects);
    }
    if (finding.safe) {
        log.Line("driver package: only administrators can change it");
        return true;
    }
    const std::string what =
        finding.path + ": " +
        (finding.trustee.empty() ? finding.problem : AccountOf(finding.trustee) + " " + finding.problem);
    if (!asSystem) {
        log.Line("warning: the driver package can be changed by an account other than an administrator (" +
                 what + "); a run as SYSTEM refuses it");
        return true;
    }
    log.Line("driver package refused: an account other than an administrator can change it (" + what +
             "). Keep the package in a folder that only administrators can change (under C:\\Windows, or in "
             "the deployment tool's own cache), then try again.");
    return false;
}
