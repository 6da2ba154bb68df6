// A staged file from an earlier run that another program holds open with full sharing (as an indexer or a
// virus scanner does) is replaced, not overwritten: that program keeps reading the old bytes through its
// handle, the install runs with the new expansion on disk, and once the handle is closed nothing of the old
// file is left beside the new one.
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

struct EarlierFile {
    const char* name;
    const char* content;
};
const EarlierFile kEarlierFiles[] = {
    {"install.bat", "@echo off\r\nrem staged by an earlier run\r\n"},
    {"Brovalin72mm.gpd", "*% staged by an earlier run\r\n"},
};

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

class HeldStagedFileTest : public InstallFlowTest {};

TEST_F(HeldStagedFileTest, HolderKeepsTheOldBytesAndTheInstallRunsTheNewExpansion) {
    ASSERT_TRUE(CreateFolders(stagingFolder()));
    std::vector<std::unique_ptr<ScopedHandle>> held;
    for (const EarlierFile& file : kEarlierFiles) {
        const std::string path = JoinPath(stagingFolder(), file.name);
        ASSERT_TRUE(WriteWholeFile(path, file.content));
        held.push_back(std::make_unique<ScopedHandle>(
            ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr)));
        ASSERT_NE(held.back()->get(), INVALID_HANDLE_VALUE) << path;
    }

    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio72mm, &port));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    const HWND progress = watch.window;
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(progress, &exitCode));
    EXPECT_EQ(exitCode, 0u);

    for (size_t i = 0; i < held.size(); ++i) {
        std::string content;
        EXPECT_TRUE(ReadThroughHandle(held[i]->get(), &content));
        EXPECT_EQ(content, kEarlierFiles[i].content) << kEarlierFiles[i].name << " as its holder reads it";
    }
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", port));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + port});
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
