// What another user of the machine left at %TEMP%\Brovalin, the staging folder's fixed name of earlier
// versions, before the run: a file, a folder full of files of its own (an install.bat that would leave a
// mark, a hard link to a file outside, a subfolder), the same folder held open without delete sharing by
// another program, a junction or symbolic link to another folder. None of it stops or steers the run: the
// program stages in a folder of its own beside it, the batch that runs is the package's own, and what was
// left is as it was, with nothing written where a link leads. Interactive and unattended alike.
//
// Wine 8.0 makes no junction or symbolic link of its own (CreateSymbolicLinkW answers TRUE and creates
// nothing; FSCTL_SET_REPARSE_POINT fails with ERROR_NOT_SUPPORTED), so those cases report themselves skipped
// there; a Unix symbolic link, which run-e2e.sh makes in the prefix (BROVALIN_E2E_LINKED_TEMP), runs.
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/StagingAttackerProcess.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

enum class Left { File, Folder, HeldFolder, Junction, SymbolicLink, UnixSymbolicLink };

const char* LeftName(Left left) {
    switch (left) {
    case Left::File:
        return "File";
    case Left::Folder:
        return "Folder";
    case Left::HeldFolder:
        return "HeldFolder";
    case Left::Junction:
        return "Junction";
    case Left::SymbolicLink:
        return "SymbolicLink";
    case Left::UnixSymbolicLink:
        return "UnixSymbolicLink";
    }
    return "?";
}
void PrintTo(Left left, std::ostream* out) {
    *out << LeftName(left);
}

using LeftCase = std::tuple<Left, RunMode>;

std::string CaseName(const ::testing::TestParamInfo<LeftCase>& info) {
    return std::string(LeftName(std::get<0>(info.param))) + RunModeName(std::get<1>(info.param));
}

constexpr char kFileContent[] = "another user's file\r\n";
constexpr char kOutsideBytes[] = "a file of another user, outside the temporary folder\r\n";

// The scratch paths are plain ASCII.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The mount-point reparse data a junction holds: the target in its NT form, then its printable form.
struct MountPointData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteNameOffset;
    WORD substituteNameLength;
    WORD printNameOffset;
    WORD printNameLength;
    wchar_t names[MAX_PATH * 2 + 8];
};

// An empty folder made into a junction to `target`; false (and no folder left) when the system cannot.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    const std::wstring substitute = L"\\??\\" + target;
    MountPointData data{};
    if (substitute.size() + target.size() + 2 > sizeof data.names / sizeof(wchar_t))
        return false;
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    data.substituteNameLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    data.printNameOffset = static_cast<WORD>(data.substituteNameLength + sizeof(wchar_t));
    data.printNameLength = static_cast<WORD>(target.size() * sizeof(wchar_t));
    std::memcpy(data.names, substitute.c_str(), data.substituteNameLength);
    std::memcpy(data.names + substitute.size() + 1, target.c_str(), data.printNameLength);
    // The four name fields and both names, each with its terminator.
    data.dataLength =
        static_cast<WORD>(4 * sizeof(WORD) + data.printNameOffset + data.printNameLength + sizeof(wchar_t));
    if (!::CreateDirectoryW(link.c_str(), nullptr))
        return false;
    const HANDLE folder = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD returned = 0;
    const bool made = folder != INVALID_HANDLE_VALUE &&
                      ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data,
                                        static_cast<DWORD>(offsetof(MountPointData, substituteNameOffset)) +
                                            data.dataLength,
                                        nullptr, 0, &returned, nullptr);
    if (folder != INVALID_HANDLE_VALUE)
        ::CloseHandle(folder);
    if (!made)
        ::RemoveDirectoryW(link.c_str());
    return made;
}

bool MakeLink(Left kind, const std::wstring& link, const std::wstring& target) {
    if (kind == Left::Junction)
        return MakeJunction(link, target);
    // Without an administrator's rights Windows 10 creates it only in developer mode, with the second flag.
    constexpr DWORD kAllowUnprivilegedCreate = 0x2;
    return ::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivilegedCreate) != FALSE;
}

// What the program itself looks at: the attributes of the folder's own handle, opened without following.
bool HandleReportsReparsePoint(const std::wstring& path) {
    const HANDLE folder =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool reparse = ::GetFileInformationByHandle(folder, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    ::CloseHandle(folder);
    return reparse;
}

bool PathReportsReparsePoint(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

class StagingFolderLeftByOthersTest : public UnattendedFixture,
                                      public ::testing::WithParamInterface<LeftCase> {
protected:
    void TearDown() override {
        m_holder.reset();
        const Left left = std::get<0>(GetParam());
        // The link itself, never what it leads to; the prefix's Unix link stays for the next case.
        if (left == Left::Junction || left == Left::SymbolicLink)
            ::RemoveDirectoryW(Widen(leftPath()).c_str());
        UnattendedFixture::TearDown();
    }

    std::string leftPath() const { return JoinPath(tempFolder(), "Brovalin"); }
    std::string markPath() const { return JoinPath(scratchFolder(), "planted-batch-ran.txt"); }
    std::string outsideFile() const { return JoinPath(JoinPath(scratchFolder(), "outside"), "kept.txt"); }

    // Leaves the case's object at %TEMP%\Brovalin, or says why this system cannot.
    void Leave(Left left, std::string* why) {
        switch (left) {
        case Left::File:
            ASSERT_TRUE(WriteWholeFile(leftPath(), kFileContent));
            return;
        case Left::Folder:
        case Left::HeldFolder:
            ASSERT_NO_FATAL_FAILURE(PlantFolder());
            if (left == Left::HeldFolder) {
                m_holder = std::make_unique<StagingAttackerProcess>();
                ASSERT_TRUE(
                    m_holder->Start("hold-folder", {leftPath(), m_holder->events()}, scratchFolder()));
            }
            return;
        case Left::UnixSymbolicLink: {
            const char* linkedTemp = std::getenv("BROVALIN_E2E_LINKED_TEMP");
            if (linkedTemp == nullptr || *linkedTemp == '\0') {
                *why = "no temporary folder with a Unix link was prepared (BROVALIN_E2E_LINKED_TEMP)";
                return;
            }
            UseTempFolder(linkedTemp);
            m_linkTarget = JoinPath(JoinPath(linkedTemp, ".."), "elsewhere");
            if (!PathReportsReparsePoint(Widen(leftPath())))
                *why = "the prepared Unix link is not reported as a reparse point";
            return;
        }
        case Left::Junction:
        case Left::SymbolicLink:
            m_linkTarget = JoinPath(scratchFolder(), "elsewhere");
            ASSERT_TRUE(CreateFolders(m_linkTarget));
            if (!MakeLink(left, Widen(leftPath()), Widen(m_linkTarget)) ||
                !HandleReportsReparsePoint(Widen(leftPath())))
                *why = std::string("this system made no ") + LeftName(left) +
                       " that a handle opened with FILE_FLAG_OPEN_REPARSE_POINT reports as a reparse point";
            return;
        }
    }

    // A folder of another user's files, the staged names among them: an install.bat and an uninstall.bat that
    // leave a mark, a hard link to a file outside and a subfolder.
    void PlantFolder() {
        ASSERT_TRUE(CreateFolders(JoinPath(scratchFolder(), "outside")));
        ASSERT_TRUE(WriteWholeFile(outsideFile(), kOutsideBytes));
        ASSERT_TRUE(CreateFolders(JoinPath(leftPath(), "sub")));
        const std::string planted = "@echo off\r\n>>\"" + markPath() + "\" echo the planted batch ran\r\n";
        const std::pair<const char*, std::string> files[] = {
            {"planted.txt", "planted by another user\r\n"},
            {"install.bat", planted},
            {"uninstall.bat", planted},
            {"Brovalin72mm.gpd", "*% planted by another user\r\n"},
            {"sub\\inner.txt", "planted one level down\r\n"},
        };
        for (const auto& file : files)
            ASSERT_TRUE(WriteWholeFile(JoinPath(leftPath(), file.first), file.second)) << file.first;
        ASSERT_TRUE(
            ::CreateHardLinkA(JoinPath(leftPath(), "linked.txt").c_str(), outsideFile().c_str(), nullptr))
            << "error " << ::GetLastError();
    }

    std::unique_ptr<StagingAttackerProcess> m_holder;
    std::string m_linkTarget;
};

TEST_P(StagingFolderLeftByOthersTest, TheRunGoesOnInAFolderOfItsOwnAndLeavesItAsItWas) {
    const Left left = std::get<0>(GetParam());
    std::string why;
    ASSERT_NO_FATAL_FAILURE(Leave(left, &why));
    if (!why.empty())
        GTEST_SKIP() << why;
    const auto before = install::SnapshotTree(leftPath());
    const bool isLink =
        left == Left::Junction || left == Left::SymbolicLink || left == Left::UnixSymbolicLink;
    const std::vector<std::string> runFoldersBefore = RunFolders(tempFolder());
    const std::string outsidePermissions =
        PathExists(outsideFile()) ? FilePermissionsText(outsideFile()) : "";

    std::string port;
    DWORD exitCode = 1;
    ASSERT_NO_FATAL_FAILURE(InstallAs(std::get<1>(GetParam()), {}, &port, &exitCode));
    if (m_holder) {
        ASSERT_TRUE(m_holder->Stop());
    }

    EXPECT_EQ(exitCode, 0u) << ::testing::PrintToString(TextsOf(LogLines(logPath())));
    EXPECT_FALSE(PathExists(markPath())) << "the planted batch ran";
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + port});
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", port));
    // The run staged in a new folder of its own beside what was left (in the shared linked temporary folder,
    // earlier cases' run folders may be there too).
    const std::vector<std::string> runFolders = RunFolders(tempFolder());
    ASSERT_FALSE(runFolders.empty()) << ::testing::PrintToString(ListFolder(tempFolder()));
    for (const std::string& earlier : runFoldersBefore)
        EXPECT_NE(runFolders.back(), earlier) << "the run staged in a folder that was there before it";
    if (!isLink) {
        EXPECT_TRUE(OneRunFolderIn(tempFolder()));
    }

    // What was left is as it was: the file's bytes, the folder's every file, nothing where a link leads.
    if (left == Left::File) {
        std::string content;
        EXPECT_TRUE(ReadWholeFile(leftPath(), &content));
        EXPECT_EQ(content, kFileContent);
    } else {
        EXPECT_EQ(install::SnapshotTree(leftPath()), before);
    }
    if (isLink) {
        EXPECT_EQ(ListFolder(m_linkTarget), std::vector<std::string>{});
        EXPECT_TRUE(PathReportsReparsePoint(Widen(leftPath()))) << "the link was replaced";
    }
    if (!outsidePermissions.empty()) {
        std::string outside;
        EXPECT_TRUE(ReadWholeFile(outsideFile(), &outside));
        EXPECT_EQ(outside, kOutsideBytes);
        EXPECT_EQ(FilePermissionsText(outsideFile()), outsidePermissions);
    }
}

INSTANTIATE_TEST_SUITE_P(Objects, StagingFolderLeftByOthersTest,
                         ::testing::Combine(::testing::Values(Left::File, Left::Folder, Left::HeldFolder,
                                                              Left::Junction, Left::SymbolicLink,
                                                              Left::UnixSymbolicLink),
                                            ::testing::Values(RunMode::Interactive, RunMode::Unattended)),
                         CaseName);

} // namespace
} // namespace unattended
} // namespace e2e
