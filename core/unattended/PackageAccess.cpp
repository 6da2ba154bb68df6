#include "core/unattended/PackageAccess.h"

#include "core/prep/BinariesStaging.h"
#include "core/prep/DriverFileNames.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace access_right;

// In the package: writing, appending, adding, deleting, or changing who may do so.
constexpr unsigned long kChangesThePackage =
    kWriteData | kAppendData | kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll | kGenericWrite;
// On the path: renaming or deleting the folder (replacing it, and so the package below it), deleting or
// renaming a folder in it, or giving oneself either right.
constexpr unsigned long kReplacesThePath = kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll;

// The relative identifier at the end of a domain account SID ("S-1-5-21-a-b-c-RID"); 0 for any other SID.
unsigned long DomainRid(const std::string& sid) {
    const char prefix[] = "S-1-5-21-";
    if (sid.compare(0, sizeof prefix - 1, prefix) != 0)
        return 0;
    int parts = 0;
    for (size_t at = sizeof prefix - 1; at < sid.size(); ++at) {
        if (sid[at] == '-')
            ++parts;
        else if (sid[at] < '0' || sid[at] > '9')
            return 0;
    }
    // Three sub-authorities name the domain, the fourth the account.
    if (parts != 3)
        return 0;
    return std::strtoul(sid.c_str() + sid.find_last_of('-') + 1, nullptr, 10);
}

// The first named right of `mask`, for the log.
const char* RightName(unsigned long mask) {
    if (mask & (kGenericAll))
        return "may have full control";
    if (mask & (kWriteData | kAppendData | kGenericWrite))
        return "may write";
    if (mask & kDelete)
        return "may delete or rename it";
    if (mask & kDeleteChild)
        return "may delete or rename what it holds";
    if (mask & kWriteDac)
        return "may change its permissions";
    return "may take ownership";
}

PackageFinding Finding(const SecuredObject& object, const std::string& trustee, const std::string& problem) {
    return PackageFinding{false, object.path, trustee, problem};
}

PackageFinding JudgeObject(const SecuredObject& object) {
    if (!object.read)
        return Finding(object, "", "its permissions cannot be read");
    if (object.isLink)
        return Finding(object, "", "it is a junction or symbolic link, which leads elsewhere");
    // An owner may always change the permissions.
    if (!IsTrustedAdministrator(object.owner))
        return Finding(object, object.owner, "owns it, and so may change its permissions");
    if (!object.hasDacl)
        return Finding(object, "S-1-1-0", "may have full control: it has no DACL");
    const unsigned long asked =
        object.place == PackagePlace::InPackage ? kChangesThePackage : kReplacesThePath;
    for (const AccessEntry& entry : object.dacl) {
        // A deny entry takes nothing away from what another entry grants to another group of the same
        // account; an entry Windows does not read grants nothing.
        if (entry.kind != EntryKind::Allow || entry.inheritOnly)
            continue;
        const unsigned long granted = entry.mask & asked;
        if (granted != 0 && !IsTrustedAdministrator(entry.trustee))
            return Finding(object, entry.trustee, RightName(granted));
    }
    return PackageFinding{};
}

} // namespace

bool IsTrustedAdministrator(const std::string& sid) {
    static const char* const kTrusted[] = {
        "S-1-5-32-544",                                                   // Administrators
        "S-1-5-18",                                                       // SYSTEM
        "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", // TrustedInstaller
        "S-1-3-0",                                                        // CREATOR OWNER
    };
    for (const char* trusted : kTrusted)
        if (sid == trusted)
            return true;
    const unsigned long rid = DomainRid(sid);
    // Domain Admins, Enterprise Admins, Group Policy Creator Owners: who can deploy start-up scripts anyway.
    return rid == 512 || rid == 519 || rid == 520;
}

std::vector<std::string> FoldersAbove(const std::string& path) {
    size_t rootLength = 0;
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
        rootLength = 3;
    } else if (path.compare(0, 2, "\\\\") == 0) {
        const size_t server = path.find('\\', 2);
        const size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
        rootLength = share == std::string::npos ? 0 : share + 1;
    }
    std::vector<std::string> folders;
    if (rootLength == 0 || path.size() <= rootLength)
        return folders;
    std::string folder = path;
    while (folder.size() > rootLength && folder.back() == '\\')
        folder.pop_back();
    for (;;) {
        const size_t slash = folder.find_last_of('\\');
        if (slash == std::string::npos || slash + 1 < rootLength)
            break;
        folder.resize(slash + 1 == rootLength ? rootLength : slash);
        folders.push_back(folder);
        if (folder.size() == rootLength)
            break;
    }
    return folders;
}

PackageFinding JudgePackageAccess(const std::vector<SecuredObject>& objects) {
    for (const SecuredObject& object : objects) {
        const PackageFinding finding = JudgeObject(object);
        if (!finding.safe)
            return finding;
    }
    return PackageFinding{};
}

std::vector<std::string> PackageEntriesRead(UnattendedAction action, const WindowsVersion& version) {
    // An install may turn out to be a reinstall, which runs the uninstall batch first.
    std::vector<std::string> entries{kPackageUninstallBatch};
    if (action != UnattendedAction::Install)
        return entries;
    for (const char* file :
         {kPackageInstallBatch, kPackageDescriptionTemplate, kPackageSettingsTemplate, kPackageSetupTemplate})
        entries.push_back(file);
    if (const char* modules = PackageModulesFolder(version))
        entries.push_back(modules);
    return entries;
}
