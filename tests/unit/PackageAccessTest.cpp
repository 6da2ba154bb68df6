// Whether an account other than an administrator could change the package a run as SYSTEM reads: a table of
// descriptors, each judged as part of the package and as a folder of its path. Only this tier can show the
// judgement: Wine keeps no DACL and no owner given at creation (it makes both up from the Unix mode, the
// owner always the running user) and runs every program as an administrator, never as SYSTEM, so under Wine a
// package is always reported as changeable and an unattended run only warns.
#include "core/unattended/PackageAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace access_right;

// Trustees are compared as SID strings, not account names: the built-in groups' names differ with
// the language of Windows, while their SIDs are the same on every machine.
constexpr char kAdministrators[] = "S-1-5-32-544";
constexpr char kSystem[] = "S-1-5-18";
constexpr char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr char kCreatorOwner[] = "S-1-3-0";
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kAuthenticatedUsers[] = "S-1-5-11";
constexpr char kEveryone[] = "S-1-1-0";
// An ordinary account: the domain's identifier in kDomain with one more part, 1001, at its end.
// The test builds the domain's groups the same way, by appending "-512", "-513" and so on to
// kDomain.
constexpr char kAUser[] = "S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr char kDomain[] = "S-1-5-21-1004336348-1177238915-682003330";

// The three masks each contain the one before. Read and execute holds no right to change anything.
// Modify adds 0x10116: write data, append, write attributes, write extended attributes and delete.
// Full control adds 0xc0040 more: delete child, change the DACL and take ownership. A row that
// uses kModify therefore tests delete as well as write.
constexpr unsigned long kReadAndExecute = 0x1200a9;
constexpr unsigned long kModify = 0x1301bf;
constexpr unsigned long kFullControl = 0x1f01ff;

// An inherit-only entry does not apply to the object that carries it, only to what is created
// inside. The default is false, so an entry counts for the object itself unless a row asks
// otherwise.
AccessEntry Allow(const std::string& trustee, unsigned long mask, bool inheritOnly = false) {
    return AccessEntry{EntryKind::Allow, inheritOnly, mask, trustee};
}
AccessEntry Deny(const std::string& trustee, unsigned long mask) {
    return AccessEntry{EntryKind::Deny, false, mask, trustee};
}

// Sets only the path, place, owner and entries; the flags for a missing DACL, an unread object and
// a link keep their defaults, and a test that needs one changes it afterwards. An empty vector
// here therefore stands for a DACL that is present but has no entries, which grants nobody
// anything. The owner defaults to the administrators so that the entries alone decide the verdict.
SecuredObject Object(std::vector<AccessEntry> dacl, PackagePlace place,
                     const std::string& owner = kAdministrators) {
    SecuredObject object;
    // The table test compares the path in a finding with this same text, so the two must change
    // together.
    object.path = "C:\\Deploy\\Brovalin\\install.bat";
    object.place = place;
    object.owner = owner;
    object.dacl = std::move(dacl);
    return object;
}

// The descriptors an administrator's own folders have: administrators and SYSTEM change them, users read.
std::vector<AccessEntry> AdministratorsOnly() {
    // Passes in both places, which makes it the neutral DACL: where a test varies the owner or a
    // flag instead, a refusal can come only from that.
    return {Allow(kAdministrators, kFullControl), Allow(kSystem, kFullControl),
            Allow(kUsers, kReadAndExecute)};
}

// One row is judged twice, with the same entries and owner, once in each place. The pointers are
// not owned: whatever they point to has to outlive the table.
struct Case {
    const char* what;
    std::vector<AccessEntry> dacl;
    const char* owner;
    bool safeInPackage;
    // Separate from the verdict in the package because the rights that matter differ. Someone who
    // may only add files to a folder above cannot replace the package that is already there, but
    // someone who may delete or rename can put another in its place.
    bool safeOnPath;
    const char* blamed; // the SID named when it is not safe in the package
};

// Each row changes one thing against an acceptable descriptor. The verdicts differ between the two
// places where the grant is only write, append or generic write: refused in the package, accepted
// on the path. Delete, delete child, change DACL, take ownership and generic all are refused in
// both. For example, kWriteData for users gives false and true, while kModify gives false and
// false because it includes delete.
TEST(PackageAccess, JudgesEachEntryByWhoItGrantsWhatAndWhere) {
    // The last part tells the groups apart: 512, 519 and 520 are administrative and accepted,
    // while 513, every user of the domain, is refused. They are named locals because a row keeps
    // domainUsers.c_str(), which would dangle if it came from a temporary.
    const std::string domainAdmins = std::string(kDomain) + "-512";
    const std::string enterpriseAdmins = std::string(kDomain) + "-519";
    const std::string policyCreators = std::string(kDomain) + "-520";
    const std::string domainUsers = std::string(kDomain) + "-513";
    const Case cases[] = {
        {"administrators, SYSTEM and users' read", AdministratorsOnly(), kAdministrators, true, true, ""},
        {"owned by SYSTEM", AdministratorsOnly(), kSystem, true, true, ""},
        {"owned by TrustedInstaller, as C:\\Windows is", AdministratorsOnly(), kTrustedInstaller, true, true,
         ""},
        {"the domain's administrative groups",
         {Allow(domainAdmins, kFullControl), Allow(enterpriseAdmins, kFullControl),
          Allow(policyCreators, kModify), Allow(kAuthenticatedUsers, kReadAndExecute)},
         kAdministrators,
         true,
         true,
         ""},
        {"CREATOR OWNER's entry", {Allow(kCreatorOwner, kFullControl)}, kAdministrators, true, true, ""},
        {"an empty DACL: nobody has access", {}, kAdministrators, true, true, ""},
        {"users may write", {Allow(kUsers, kWriteData)}, kAdministrators, false, true, kUsers},
        {"users may append", {Allow(kUsers, kAppendData)}, kAdministrators, false, true, kUsers},
        {"users may delete", {Allow(kUsers, kDelete)}, kAdministrators, false, false, kUsers},
        {"users may delete what a folder holds",
         {Allow(kUsers, kDeleteChild)},
         kAdministrators,
         false,
         false,
         kUsers},
        {"users may change the DACL", {Allow(kUsers, kWriteDac)}, kAdministrators, false, false, kUsers},
        {"users may take ownership", {Allow(kUsers, kWriteOwner)}, kAdministrators, false, false, kUsers},
        {"generic write", {Allow(kEveryone, kGenericWrite)}, kAdministrators, false, true, kEveryone},
        {"generic all", {Allow(kEveryone, kGenericAll)}, kAdministrators, false, false, kEveryone},
        {"authenticated users' modify, as folders made under C:\\ get",
         {Allow(kAdministrators, kFullControl), Allow(kAuthenticatedUsers, kModify)},
         kAdministrators,
         false,
         false,
         kAuthenticatedUsers},
        {"domain users are not administrators",
         {Allow(domainUsers, kModify)},
         kAdministrators,
         false,
         false,
         domainUsers.c_str()},
        {"a user account", {Allow(kAUser, kFullControl)}, kAdministrators, false, false, kAUser},
        {"a SID that could not be read", {Allow("", kWriteData)}, kAdministrators, false, true, ""},
        {"a SID of the domain's form with one part too few",
         {Allow("S-1-5-21-1004336348-1177238915-512", kFullControl)},
         kAdministrators,
         false,
         false,
         "S-1-5-21-1004336348-1177238915-512"},
        {"read and execute only for everyone",
         {Allow(kEveryone, kReadAndExecute)},
         kAdministrators,
         true,
         true,
         ""},
        {"inherit-only: applies to what is created inside, judged there",
         {Allow(kAuthenticatedUsers, kModify, true), Allow(kCreatorOwner, kFullControl, true)},
         kAdministrators,
         true,
         true,
         ""},
        {"a deny entry grants nothing", {Deny(kEveryone, kFullControl)}, kAdministrators, true, true, ""},
        {"a deny entry does not cancel another group's allow",
         {Deny(kAUser, kWriteData), Allow(kUsers, kWriteData)},
         kAdministrators,
         false,
         true,
         kUsers},
        {"owned by a user, who may change the DACL", AdministratorsOnly(), kAUser, false, false, kAUser},
        {"an owner that could not be read", AdministratorsOnly(), "", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A list of one object, so the finding can only be about this row.
        const PackageFinding inPackage =
            JudgePackageAccess({Object(c.dacl, PackagePlace::InPackage, c.owner)});
        EXPECT_EQ(inPackage.safe, c.safeInPackage);
        // A safe finding has nobody to blame, so its details are compared only after a refusal. A
        // wrong verdict has already been recorded by the line above.
        if (!inPackage.safe) {
            EXPECT_EQ(inPackage.path, "C:\\Deploy\\Brovalin\\install.bat");
            // In the rows where a SID or an owner could not be read, the expected name is empty.
            // The check that the problem text is not empty then makes sure the report still says
            // something.
            EXPECT_EQ(inPackage.trustee, c.blamed);
            EXPECT_FALSE(inPackage.problem.empty());
        }
        // Only the verdict is compared here; who is blamed on the path is checked in
        // NamesTheFirstObjectThatFails.
        EXPECT_EQ(JudgePackageAccess({Object(c.dacl, PackagePlace::OnPath, c.owner)}).safe, c.safeOnPath);
    }
}

// Each of the three objects has exactly one flag set against it and would otherwise pass, so each
// refusal is due to that flag.
TEST(PackageAccess, WhatCannotBeJudgedIsNotTrusted) {
    SecuredObject nullDacl = Object({}, PackagePlace::OnPath);
    // A null DACL is the opposite of an empty one: Windows gives everyone full access. The entries
    // are empty in both cases, so only this flag tells them apart.
    nullDacl.hasDacl = false;
    SecuredObject unread = Object(AdministratorsOnly(), PackagePlace::InPackage);
    // The owner and entries still look acceptable, to show that they are not believed once the
    // object counts as unread.
    unread.read = false;
    SecuredObject link = Object(AdministratorsOnly(), PackagePlace::InPackage);
    // A link is refused even with a good descriptor of its own, because that descriptor says
    // nothing about who may change the target.
    link.isLink = true;
    for (const SecuredObject& object : {nullDacl, unread, link}) {
        const PackageFinding finding = JudgePackageAccess({object});
        EXPECT_FALSE(finding.safe);
        EXPECT_FALSE(finding.problem.empty());
    }
    // Nobody is listed in a null DACL, so the finding has to name Everyone, the group that in
    // effect has the access.
    EXPECT_EQ(JudgePackageAccess({nullDacl}).trustee, kEveryone);
}

// The order of the list decides which object is reported. Both parent and root fail, the root even
// more widely, but parent comes first, so its path and its trustee are the ones expected.
TEST(PackageAccess, NamesTheFirstObjectThatFails) {
    SecuredObject safe = Object(AdministratorsOnly(), PackagePlace::InPackage);
    SecuredObject parent = Object({Allow(kUsers, kDelete)}, PackagePlace::OnPath);
    parent.path = "C:\\Deploy";
    SecuredObject root = Object({Allow(kEveryone, kGenericAll)}, PackagePlace::OnPath);
    root.path = "C:\\";
    const PackageFinding finding = JudgePackageAccess({safe, parent, root});
    EXPECT_FALSE(finding.safe);
    EXPECT_EQ(finding.path, "C:\\Deploy");
    EXPECT_EQ(finding.trustee, kUsers);
    // The exact wording is fixed here, so a change of the message has to change this line too.
    EXPECT_EQ(finding.problem, "may delete or rename it");
    // The same object twice is no problem in itself; a list passes when each object in it passes.
    EXPECT_TRUE(JudgePackageAccess({safe, safe}).safe);
}

} // namespace

namespace {

// The result is compared as an ordered list: the nearest folder first, the top last. The folder
// passed in is not part of it. The top keeps its closing backslash, since "C:" without one means
// the current folder of that drive.
TEST(PackageAccess, FoldersAboveThePackageUpToTheRootOrShare) {
    using Folders = std::vector<std::string>;
    EXPECT_EQ(FoldersAbove("C:\\Windows\\IMECache\\Brovalin"),
              (Folders{"C:\\Windows\\IMECache", "C:\\Windows", "C:\\"}));
    // A closing backslash on the input is not taken for another level: the answer is the root
    // alone, without C:\Brovalin itself.
    EXPECT_EQ(FoldersAbove("C:\\Brovalin\\"), (Folders{"C:\\"}));
    // For a network path the share is the top. The server's name is never listed, because it is
    // not a folder and has no descriptor to judge.
    EXPECT_EQ(FoldersAbove("\\\\dc\\SYSVOL\\corp\\Policies\\Brovalin"),
              (Folders{"\\\\dc\\SYSVOL\\corp\\Policies", "\\\\dc\\SYSVOL\\corp", "\\\\dc\\SYSVOL\\"}));
    // Nothing stands above a root. A relative name and a server without a share also give an empty
    // list rather than a guess.
    EXPECT_EQ(FoldersAbove("C:\\"), Folders{});
    EXPECT_EQ(FoldersAbove("Brovalin"), Folders{});
    EXPECT_EQ(FoldersAbove("\\\\server"), Folders{});
}

} // namespace

namespace {

// Only what an action reads is judged: the uninstall batch always (an install may turn out a reinstall), the
// install's templates and the modules folder of this Windows version; no other version's modules.
TEST(PackageAccess, EntriesReadAreWhatTheActionReads) {
    using Entries = std::vector<std::string>;
    // The vectors are compared in order, so this is also the expected sequence: the uninstall
    // batch first, the other templates next, the modules folder last.
    const Entries templates{"uninstall.bat", "install.bat", "Brovalin.gpd", "Brovalin.ini", "Brovalin.inf"};
    // Copies the list at each call, so one expectation's modules folder does not stay behind in
    // the next.
    const auto with = [&templates](const char* modules) {
        Entries entries = templates;
        entries.push_back(modules);
        return entries;
    };
    const WindowsVersion seven{true, 6, 1, kProductTypeWorkstation};
    const WindowsVersion xp{true, 5, 1, kProductTypeWorkstation};
    // Version 6.0 as a server shares the winvista folder: the modules are expected by version
    // number, not by product type.
    const WindowsVersion server2008{true, 6, 0, 3};
    EXPECT_EQ(PackageEntriesRead(UnattendedAction::Install, seven), with("win7"));
    EXPECT_EQ(PackageEntriesRead(UnattendedAction::Install, xp), with("winxp"));
    EXPECT_EQ(PackageEntriesRead(UnattendedAction::Install, server2008), with("winvista"));
    // A version that was never filled in matches no modules folder, so only the templates are
    // expected.
    EXPECT_EQ(PackageEntriesRead(UnattendedAction::Install, WindowsVersion{}), templates);
    EXPECT_EQ(PackageEntriesRead(UnattendedAction::Uninstall, seven), Entries{"uninstall.bat"});
    EXPECT_EQ(PackageEntriesRead(UnattendedAction::UninstallAll, xp), Entries{"uninstall.bat"});
}

} // namespace
