// A staged batch that another program (a scanner) holds open without delete sharing can be neither deleted
// nor renamed: the next pass of Uninstall All, which stages a batch of that name anew, stops there and names
// the file, in the log and in its message, rather than write into it or say only that a file could not be
// created.
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr DWORD kBoundMs = 60000;
constexpr DWORD kLookIntervalMs = 10;

// The log line whose text holds every one of `parts`; empty when there is none.
std::string LineWith(const std::vector<std::string>& log, const std::vector<std::string>& parts) {
    const auto found = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
        return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
            return TextOf(line).find(part) != std::string::npos;
        });
    });
    return found == log.end() ? std::string() : TextOf(*found);
}

class UnattendedHeldBatchTest : public UnattendedFixture {};

TEST_F(UnattendedHeldBatchTest, ABatchHeldWithoutDeleteSharingIsNamedInTheLogAndTheMessage) {
    // The first pass's batch runs a few seconds: time to open the batch it was started from.
    std::unique_ptr<RunningProgram> program;
    ASSERT_TRUE(Start({"/uninstall all /quiet", logPath(), 3}, &program));
    HANDLE held = INVALID_HANDLE_VALUE;
    const ULONGLONG start = ::GetTickCount64();
    while (held == INVALID_HANDLE_VALUE && !program->HasEnded() && ::GetTickCount64() - start < kBoundMs) {
        const std::string batch = JoinPath(StagingFolderIn(tempFolder()), "uninstall.bat");
        held = ::CreateFileA(batch.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            ::Sleep(kLookIntervalMs);
    }
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << "the staged batch could not be opened while the run lasted";
    const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> holding(held, ::CloseHandle);
    DWORD exitCode = 0;
    ASSERT_TRUE(program->WaitForExit(kBoundMs, &exitCode));

    EXPECT_EQ(exitCode, kActionFailed);
    EXPECT_EQ(FixtureLogLines().size(), 1u) << "a pass after the first ran";
    const std::vector<std::string> log = LogLines(logPath());
    EXPECT_NE(
        LineWith(log, {"earlier staged file ", "uninstall.bat is held open by another program and cannot "
                                               "be replaced"}),
        "")
        << ::testing::PrintToString(TextsOf(log));
    EXPECT_NE(LineWith(log, {"message: The file ", "uninstall.bat is in use by another program and cannot be "
                                                   "replaced. Close that program and try again."}),
              "")
        << ::testing::PrintToString(TextsOf(log));
}

} // namespace
} // namespace unattended
} // namespace e2e
