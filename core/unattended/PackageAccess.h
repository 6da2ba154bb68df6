// Whether an account other than an administrator could change the driver package that a run as SYSTEM reads
// and runs: judged from the security descriptors of the package folder, everything in it and every folder of
// its path up to the root. Portable: the Windows side reads the descriptors (platform/PackageSecurity.cpp).
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/UnattendedRequest.h"

#include <string>
#include <vector>

// The access rights the judgement asks about, as Windows numbers them.
namespace access_right {
constexpr unsigned long kWriteData = 0x0002;   // a file's content; adds a file to a folder
constexpr unsigned long kAppendData = 0x0004;  // appends to a file; adds a subfolder to a folder
constexpr unsigned long kDeleteChild = 0x0040; // deletes or renames anything in a folder
constexpr unsigned long kDelete = 0x00010000;
constexpr unsigned long kWriteDac = 0x00040000;
constexpr unsigned long kWriteOwner = 0x00080000;
constexpr unsigned long kGenericAll = 0x10000000;
constexpr unsigned long kGenericWrite = 0x40000000;
} // namespace access_right

enum class EntryKind { Allow, Deny, Other };

// One entry of a DACL.
struct AccessEntry {
    EntryKind kind = EntryKind::Allow;
    bool inheritOnly = false; // applies only to what is created inside, not to the object itself
    unsigned long mask = 0;
    std::string trustee; // the SID as text ("S-1-5-32-545"); empty when it cannot be read
};

// Where an object stands: in the package (the package folder itself and all it holds), or a folder of the
// package folder's path (its parent up to the root).
enum class PackagePlace { InPackage, OnPath };

struct SecuredObject {
    std::string path;
    PackagePlace place = PackagePlace::InPackage;
    bool read = true;    // false: its descriptor could not be read
    bool isLink = false; // a junction or symbolic link inside the package: what it leads to is not judged
    bool isFolder = false;
    std::string owner;   // the owner's SID as text
    bool hasDacl = true; // false: a null DACL, which grants everyone everything
    std::vector<AccessEntry> dacl;
};

// The first thing found that lets another account change the package; none when `safe`.
struct PackageFinding {
    bool safe = true;
    std::string path;
    std::string trustee; // the account's SID, where an account is to blame
    std::string problem; // for the log, after the account where there is one: "may write", ...
};

// Whether the SID is one the judgement trusts: the machine's Administrators, SYSTEM, TrustedInstaller,
// CREATOR OWNER, and the domain's administrative groups (Domain Admins, Enterprise Admins, Group Policy
// Creator Owners).
bool IsTrustedAdministrator(const std::string& sid);

// The folders above `path` (a full path: C:\a\b or \\server\share\a), nearest first, up to its drive's root
// (C:\) or its share (\\server\share\); empty for a path of another form.
std::vector<std::string> FoldersAbove(const std::string& path);

// What an action reads of the package, named inside it: the templates it expands, and for an install the
// modules folder of this Windows version. Only these, with the package folder and the folders above it, are
// judged: nothing else in the package is read.
std::vector<std::string> PackageEntriesRead(UnattendedAction action, const WindowsVersion& version);

// Judges the objects in order and answers the first finding.
PackageFinding JudgePackageAccess(const std::vector<SecuredObject>& objects);
