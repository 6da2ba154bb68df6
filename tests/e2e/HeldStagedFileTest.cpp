// A staged file of an earlier run that another program holds open with full sharing (as an indexer or a virus
// scanner does) stops nothing: the next run stages in a folder of its own and runs its own expansion, that
// program keeps reading the old bytes through its handle, and the earlier run's folder is deleted as far as
// the held file lets it.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

const char* const kHeldFiles[] = {"install.bat", "Brovalin72mm.gpd"};

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return m_handle; }
    void Close() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// Everything the handle reads from the start of its file.
bool ReadThroughHandle(HANDLE file, std::string* content) {
    if (::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    content->clear();
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content->append(buffer, got);
    return true;
}

class HeldStagedFileTest : public InstallFlowFixture {};

TEST_F(HeldStagedFileTest, HolderKeepsTheOldBytesAndTheNextRunStagesItsOwn) {
    // The earlier run installs 104 mm, whose expansion differs from the next run's.
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    std::string earlierPort;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio104mm, &earlierPort));
    ProgressWatch earlier;
    ASSERT_TRUE(WatchRunToCompletion(&earlier));
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(earlier.window, &exitCode));
    ASSERT_EQ(exitCode, 0u);
    const std::string earlierStaging = stagingFolder();
    std::vector<std::string> earlierContents;
    std::vector<std::unique_ptr<ScopedHandle>> held;
    for (const char* name : kHeldFiles) {
        const std::string path =
            JoinPath(earlierStaging, std::string(name) == "install.bat" ? std::string(name)
                                                                        : std::string("Brovalin104mm.gpd"));
        earlierContents.emplace_back();
        ASSERT_TRUE(ReadWholeFile(path, &earlierContents.back())) << path;
        held.push_back(std::make_unique<ScopedHandle>(
            ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr)));
        ASSERT_NE(held.back()->get(), INVALID_HANDLE_VALUE) << path;
    }

    ASSERT_TRUE(StartProgram(&main));
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio72mm, &port));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);

    EXPECT_NE(stagingFolder(), earlierStaging) << "the run staged in the earlier run's folder";
    for (size_t i = 0; i < held.size(); ++i) {
        std::string content;
        EXPECT_TRUE(ReadThroughHandle(held[i]->get(), &content));
        EXPECT_EQ(content, earlierContents[i]) << kHeldFiles[i] << " as its holder reads it";
    }
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", port));
    EXPECT_EQ(FixtureLogLines(),
              (std::vector<std::string>{"install 104 832 " + earlierPort, "install 72 576 " + port}));
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));

    held.clear();
    std::vector<std::string> files;
    for (const std::string& name : ListFolder(stagingFolder())) {
        if (!IsFolder(JoinPath(stagingFolder(), name)))
            files.push_back(name);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"Brovalin72mm.gpd", "Brovalin72mm.inf", "Brovalin72mm.ini",
                                               "install.bat"}));
}

} // namespace
} // namespace install
} // namespace e2e
