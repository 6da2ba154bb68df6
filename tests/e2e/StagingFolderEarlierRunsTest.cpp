// Each run leaves its own folder under the temporary folder; the next run deletes the earlier runs' folders,
// so that the temporary folder does not grow run after run, and nothing else. What another user left at a
// name of the same pattern (a folder with its own descriptor and an install.bat that would leave a mark, a
// file, a folder owned by Administrators but open to everyone) is left as it was and never run.
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// The run folder's own descriptor, but with Everyone given full control: not an earlier run's folder.
constexpr char kOpenToEveryone[] = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;WD)";

// Whether the folder reads as an earlier run's: owned by Administrators, with a protected DACL; else what it
// reads as.
bool ReadsAsARunsOwnFolder(const std::string& folder, std::string* what) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        *what = "no descriptor";
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const bool isProtected =
        ::GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
    const bool byAdministrators = owner != nullptr && ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    char* text = nullptr;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
            nullptr)) {
        *what = text;
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return isProtected && byAdministrators;
}

std::string ToLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class StagingFolderEarlierRunsTest : public UnattendedFixture {
protected:
    std::string markPath() const { return JoinPath(scratchFolder(), "planted-batch-ran.txt"); }
    std::string planted(const char* name) const { return JoinPath(tempFolder(), name); }

    void PlantFolder(const std::string& folder) {
        ASSERT_TRUE(WriteWholeFile(JoinPath(folder, "install.bat"),
                                   "@echo off\r\n>>\"" + markPath() + "\" echo the planted batch ran\r\n"));
        ASSERT_TRUE(CreateFolders(JoinPath(folder, "Brovalin")));
        ASSERT_TRUE(WriteWholeFile(JoinPath(folder, "Brovalin\\install.bat"),
                                   "@echo off\r\n>>\"" + markPath() + "\" echo the planted batch ran\r\n"));
    }

    static bool CreateFolderWith(const std::string& path, const char* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                                    nullptr))
            return false;
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        const bool made = ::CreateDirectoryA(path.c_str(), &attributes) != FALSE;
        ::LocalFree(descriptor);
        return made;
    }

    void Install() {
        std::string port;
        DWORD exitCode = 1;
        ASSERT_NO_FATAL_FAILURE(InstallAs(RunMode::Unattended, {}, &port, &exitCode));
        ASSERT_EQ(exitCode, 0u) << ::testing::PrintToString(TextsOf(LogLines(logPath())));
    }
};

TEST_F(StagingFolderEarlierRunsTest, WhatAnotherUserLeftAtTheirNamesIsNeitherTouchedNorRun) {
    // Another user's objects at names of the pattern, one with the run folders' own descriptor but open to
    // all.
    ASSERT_TRUE(CreateFolders(planted("Brovalin-0123456789abcdef")));
    ASSERT_NO_FATAL_FAILURE(PlantFolder(planted("Brovalin-0123456789abcdef")));
    ASSERT_TRUE(CreateFolderWith(planted("Brovalin-00000000000000ff"), kOpenToEveryone));
    ASSERT_NO_FATAL_FAILURE(PlantFolder(planted("Brovalin-00000000000000ff")));
    ASSERT_TRUE(WriteWholeFile(planted("Brovalin-fedcba9876543210"), "another user's file\r\n"));
    ASSERT_TRUE(CreateFolders(planted("Brovalin-other")));
    ASSERT_NO_FATAL_FAILURE(PlantFolder(planted("Brovalin-other")));
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> before;
    for (const char* name : {"Brovalin-0123456789abcdef", "Brovalin-00000000000000ff", "Brovalin-other"})
        before.emplace_back(name, install::SnapshotTree(planted(name)));

    ASSERT_NO_FATAL_FAILURE(Install());

    EXPECT_FALSE(PathExists(markPath())) << "a planted batch ran";
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB001"});
    for (const auto& folder : before)
        EXPECT_EQ(install::SnapshotTree(planted(folder.first.c_str())), folder.second) << folder.first;
    std::string content;
    EXPECT_TRUE(ReadWholeFile(planted("Brovalin-fedcba9876543210"), &content));
    EXPECT_EQ(content, "another user's file\r\n");
    // The planted folders of the pattern and the run's own, which holds the staged files.
    EXPECT_EQ(RunFolders(tempFolder()).size(), 3u) << ::testing::PrintToString(ListFolder(tempFolder()));
    EXPECT_EQ(ListFolder(tempFolder()).size(), 5u) << ::testing::PrintToString(ListFolder(tempFolder()));
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", "USB001"));
}

TEST_F(StagingFolderEarlierRunsTest, TheNextRunDeletesTheEarlierRunsFolder) {
    ASSERT_NO_FATAL_FAILURE(Install());
    std::string earlier;
    ASSERT_TRUE(OneRunFolderIn(tempFolder(), &earlier));
    std::string what;
    if (!ReadsAsARunsOwnFolder(earlier, &what))
        GTEST_SKIP() << "this system keeps no owner and protected DACL on the run's folder (it reads as "
                     << what << "), so no run can know an earlier one's folder";
    ResetDriverState();

    ASSERT_NO_FATAL_FAILURE(Install());

    EXPECT_FALSE(PathExists(earlier)) << "the earlier run's folder is still there";
    EXPECT_TRUE(OneRunFolderIn(tempFolder()));
    EXPECT_EQ(FixtureLogLines(),
              (std::vector<std::string>{"install 72 576 USB001", "install 72 576 USB001"}));
}

// An earlier run's folder that another program works in (a handle on it with DELETE access and no delete
// sharing, and a byte-range lock on its install.bat, as a scanner or a backup holds what it reads) stops
// nothing: the sweep judges it without waiting on anyone, passes over what it cannot hold, and the run goes
// on and leaves that folder as it is.
TEST_F(StagingFolderEarlierRunsTest, AnEarlierRunsFolderHeldByAnotherProgramDoesNotStopTheRun) {
    ASSERT_NO_FATAL_FAILURE(Install());
    std::string earlier;
    ASSERT_TRUE(OneRunFolderIn(tempFolder(), &earlier));
    ResetDriverState();
    const auto before = install::SnapshotTree(earlier);
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> folder(
        ::CreateFileA(earlier.c_str(), FILE_LIST_DIRECTORY | DELETE | SYNCHRONIZE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                      nullptr),
        ::CloseHandle);
    ASSERT_NE(folder.get(), INVALID_HANDLE_VALUE) << earlier;
    const std::string batch = JoinPath(earlier, "Brovalin\\install.bat");
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> file(::CreateFileA(batch.c_str(), GENERIC_READ,
                                                                    FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                                    nullptr, OPEN_EXISTING, 0, nullptr),
                                                      ::CloseHandle);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << batch;
    ASSERT_TRUE(::LockFile(file.get(), 0, 0, 1, 0));

    ASSERT_NO_FATAL_FAILURE(Install());

    EXPECT_EQ(FixtureLogLines(),
              (std::vector<std::string>{"install 72 576 USB001", "install 72 576 USB001"}));
    EXPECT_TRUE(IsFolder(earlier));
    EXPECT_EQ(RunFolders(tempFolder()).size(), 2u) << ::testing::PrintToString(ListFolder(tempFolder()));
    // Read once that program has let go: its lock and its handle keep this test from reading it too.
    ::UnlockFile(file.get(), 0, 0, 1, 0);
    file.reset();
    folder.reset();
    EXPECT_EQ(install::SnapshotTree(earlier), before);
}

// A folder another user names with fullwidth reverse solidi reads, through the ANSI listing's best-fit table,
// as "Brovalin-\\..\\..\\Deploy": joined to the temporary folder it names a folder outside it, which the
// sweep would open and judge (and, where the system keeps its owner and protected DACL, empty and remove).
// Wine keeps no owner, so what shows the fault here is its trace of every file the program opens.
TEST_F(StagingFolderEarlierRunsTest, ANameThatBestFitsIntoAPathIsNeverOpened) {
    std::string temp = tempFolder();
    while (!temp.empty() && temp.back() == '\\')
        temp.pop_back();
    const std::string outside = JoinPath(temp.substr(0, temp.find_last_of('\\')), "Deploy");
    ASSERT_TRUE(CreateFolderWith(outside, "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"));
    ASSERT_TRUE(WriteWholeFile(JoinPath(outside, "keep.txt"), "the deployment share's own file\r\n"));
    const std::wstring odd = Widen(JoinPath(temp, "")) + L"Brovalin-\uFF3C..\uFF3C..\uFF3CDeploy";
    ASSERT_TRUE(::CreateDirectoryW(odd.c_str(), nullptr));
    const auto outsideBefore = install::SnapshotTree(outside);

    // Wine writes the program's traces to the standard error it inherits from this test program.
    const std::string errors = EnvironmentVariable("BROVALIN_E2E_STDERR");
    if (errors.empty())
        GTEST_SKIP() << "no file of this test program's standard error is named (BROVALIN_E2E_STDERR), so "
                        "Wine's trace of the program's file opens cannot be read";
    std::string before;
    ASSERT_TRUE(ReadWholeFile(errors, &before));
    Invocation install{"/install 72 /quiet", logPath()};
    install.variables = {{"WINEDEBUG", "-all,trace+file"}};
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(install, &run));
    EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(TextsOf(LogLines(logPath())));

    std::string opened;
    ASSERT_TRUE(ReadWholeFile(errors, &opened));
    opened.erase(0, before.size());
    ASSERT_NE(opened.find("NtCreateFile"), std::string::npos) << "Wine traced no file open";
    // Wine's trace writes each backslash of a name twice.
    std::string traced;
    for (const char c : outside) {
        traced += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    EXPECT_EQ(ToLower(opened).find(ToLower(traced)), std::string::npos) << "the folder outside was opened";
    EXPECT_EQ(install::SnapshotTree(outside), outsideBefore);
    EXPECT_NE(::GetFileAttributesW(odd.c_str()), INVALID_FILE_ATTRIBUTES) << "the oddly named folder is gone";
}

} // namespace
} // namespace unattended
} // namespace e2e
