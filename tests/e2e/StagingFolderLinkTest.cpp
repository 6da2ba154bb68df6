// The staging folder %TEMP%\Brovalin as a link to another place (a junction, or a symbolic link to a folder):
// Install, Uninstall and Uninstall All refuse it with the link message and exit code 1 before anything is
// written, so nothing the elevated batch later runs can be put where the link leads.
//
// The program decides by the folder's own handle, opened without following a reparse point, and by the path's
// attributes. Wine 8.0 makes no link of its own: CreateSymbolicLinkW answers TRUE and creates nothing and
// FSCTL_SET_REPARSE_POINT fails with ERROR_NOT_SUPPORTED, so those cases report themselves skipped there (on
// Windows they run). A Unix symbolic link, which run-e2e.sh makes in the prefix (BROVALIN_E2E_LINKED_TEMP),
// is reported as a reparse point by the path's attributes, though a handle follows it: that case runs under
// Wine.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace e2e {
namespace install {
namespace {

constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;
constexpr char kStagingFolderIsLink[] =
    "The folder Brovalin in the TEMP path is a link to another place. Delete it and try again.";

enum class Action { Install, Uninstall, UninstallAll };
enum class LinkKind { Junction, SymbolicLink, UnixSymbolicLink };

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
const char* LinkKindName(LinkKind kind) {
    switch (kind) {
    case LinkKind::Junction:
        return "Junction";
    case LinkKind::SymbolicLink:
        return "SymbolicLink";
    case LinkKind::UnixSymbolicLink:
        return "UnixSymbolicLink";
    }
    return "?";
}
void PrintTo(Action action, std::ostream* out) {
    *out << ActionName(action);
}
void PrintTo(LinkKind kind, std::ostream* out) {
    *out << LinkKindName(kind);
}

using LinkCase = std::tuple<LinkKind, Action>;

std::string CaseName(const ::testing::TestParamInfo<LinkCase>& info) {
    return std::string(LinkKindName(std::get<0>(info.param))) + ActionName(std::get<1>(info.param));
}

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

bool MakeLink(LinkKind kind, const std::wstring& link, const std::wstring& target) {
    if (kind == LinkKind::Junction)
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

class StagingFolderLinkTest : public InstallFlowTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    void TearDown() override {
        // The link itself, never what it leads to; the prefix's Unix link stays for the next case.
        if (std::get<0>(GetParam()) != LinkKind::UnixSymbolicLink)
            ::RemoveDirectoryW(Widen(stagingFolder()).c_str());
        InstallFlowTest::TearDown();
    }

    // Makes the staging folder a link of the case's kind, or says why this system cannot.
    bool PrepareLink(LinkKind kind, std::string* why) {
        if (kind == LinkKind::UnixSymbolicLink) {
            const char* linkedTemp = std::getenv("BROVALIN_E2E_LINKED_TEMP");
            if (linkedTemp == nullptr || *linkedTemp == '\0') {
                *why = "no temporary folder with a Unix link was prepared (BROVALIN_E2E_LINKED_TEMP)";
                return false;
            }
            UseTempFolder(linkedTemp);
            m_linkTarget = JoinPath(JoinPath(linkedTemp, ".."), "elsewhere");
            if (!PathReportsReparsePoint(Widen(stagingFolder()))) {
                *why = "the prepared Unix link is not reported as a reparse point";
                return false;
            }
            return true;
        }
        m_linkTarget = JoinPath(scratchFolder(), "elsewhere");
        if (!CreateFolders(m_linkTarget)) {
            *why = "cannot create " + m_linkTarget;
            return false;
        }
        const bool made = MakeLink(kind, Widen(stagingFolder()), Widen(m_linkTarget));
        if (made && HandleReportsReparsePoint(Widen(stagingFolder())))
            return true;
        *why = std::string("this system made no ") + LinkKindName(kind) +
               " that a handle opened with FILE_FLAG_OPEN_REPARSE_POINT reports as a reparse point" +
               (made ? " (the call answered that it had)" : "");
        return false;
    }

    const std::string& linkTarget() const { return m_linkTarget; }

    std::string m_linkTarget;
    HWND m_main = nullptr;
};

TEST_P(StagingFolderLinkTest, IsRefusedWithExitCodeOneAndNothingIsWrittenWhereItLeads) {
    const LinkKind kind = std::get<0>(GetParam());
    const Action action = std::get<1>(GetParam());
    std::string why;
    if (!PrepareLink(kind, &why))
        GTEST_SKIP() << why;
    if (action == Action::Uninstall) {
        ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    }

    ASSERT_TRUE(StartProgram(&m_main));
    switch (action) {
    case Action::Install: {
        std::string port;
        ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(m_main, kRadio72mm, &port));
        break;
    }
    case Action::Uninstall:
        ASSERT_TRUE(ChooseHeadSize(m_main, kRadio72mm));
        ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallButtonId));
        break;
    case Action::UninstallAll:
        ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallAllButtonId));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(kStagingFolderIsLink));
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));

    EXPECT_EQ(ListFolder(linkTarget()), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{"Brovalin"});
    EXPECT_TRUE(PathReportsReparsePoint(Widen(stagingFolder()))) << "the link was replaced";
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(IsGpdInstalled("x64", "72"), action == Action::Uninstall);
}

INSTANTIATE_TEST_SUITE_P(Links, StagingFolderLinkTest,
                         ::testing::Combine(::testing::Values(LinkKind::Junction, LinkKind::SymbolicLink,
                                                              LinkKind::UnixSymbolicLink),
                                            ::testing::Values(Action::Install, Action::Uninstall,
                                                              Action::UninstallAll)),
                         CaseName);

} // namespace
} // namespace install
} // namespace e2e
