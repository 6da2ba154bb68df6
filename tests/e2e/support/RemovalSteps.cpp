// The steps of a removal as a user goes through them.
#include "tests/e2e/support/RemovalSteps.h"

#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace removal {
namespace {

constexpr DWORD kPollIntervalMs = 20;

bool ElapsedSince(ULONGLONG start, DWORD timeoutMs) {
    return ::GetTickCount64() - start >= timeoutMs;
}

} // namespace

// The index ties a width to its radio button: entry i belongs to control kFirstHeadSizeRadioId +
// i, so the order must not change.
const HeadSize kHeadSizes[6] = {{"48", "384"}, {"54", "432"}, {"56", "448"},
                                {"72", "576"}, {"80", "640"}, {"104", "832"}};

void RemovalFixture::SetUp() {
    InstallerFixture::SetUp();
    // A fatal assertion inside the base SetUp returns only from that function, so it has to be
    // looked for here; the driver state is not touched after a failed setup.
    if (HasFatalFailure())
        return;
    ResetDriverState();
}

::testing::AssertionResult RemovalFixture::StartProgram(int batchSeconds, HWND* main) {
    std::vector<std::pair<std::string, std::string>> variables = {{"BROVALIN_FIXTURE_LOG", fixtureLog()}};
    // With 0 or less the variable is left out altogether instead of being passed as "0".
    if (batchSeconds > 0)
        variables.emplace_back("BROVALIN_FIXTURE_SECONDS", std::to_string(batchSeconds));
    const ::testing::AssertionResult launched = Launch(std::move(variables));
    if (!launched)
        return launched;
    return WaitForMainWindow(main);
}

::testing::AssertionResult RemovalFixture::CheckHeadSize(HWND main, int headSize) {
    // Index 2 gives control 1002, the button of the 56 mm width in kHeadSizes[2].
    const int radioId = kFirstHeadSizeRadioId + headSize;
    if (!uidriver::PostClick(main, radioId))
        return ::testing::AssertionFailure() << "no radio button " << radioId;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        int state = BST_UNCHECKED;
        // A query that fails counts like a button not yet checked, and both are tried again until
        // kWaitMs has passed.
        if (uidriver::QueryCheck(main, radioId, &state) && state == BST_CHECKED)
            return ::testing::AssertionSuccess();
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure()
                   << "radio button " << radioId << " not checked within " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
}

::testing::AssertionResult RemovalFixture::WaitForExitWatchingMain(HWND main, DWORD* exitCode,
                                                                   bool* mainWindowShown) {
    *mainWindowShown = false;
    const ULONGLONG start = ::GetTickCount64();
    while (IsRunning()) {
        // Once true it stays true, even if the window hides again. The window is looked at every
        // 20 ms, so a shorter appearance can go unseen.
        if (::IsWindowVisible(main))
            *mainWindowShown = true;
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure() << "the program still runs after " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
    // The process has ended by now, so this call is for the exit code; on the timeout above
    // exitCode is left unwritten.
    return WaitForExit(exitCode);
}

} // namespace removal
} // namespace e2e
