// The run folders the program makes under the temporary folder.
#include "tests/e2e/support/RunFolders.h"

#include "tests/e2e/support/ScratchFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace e2e {
namespace {

constexpr char kRunFolderPrefix[] = "Brovalin-";
constexpr size_t kRandomDigits = 16;
constexpr char kStagingFolderName[] = "Brovalin";

// The creation time, for the order of the runs; 0 when it cannot be read.
ULONGLONG CreationTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The time comes as two 32-bit halves. The high one must be widened before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(data.ftCreationTime.dwHighDateTime) << 32) |
           data.ftCreationTime.dwLowDateTime;
}

} // namespace

bool IsRunFolderName(const std::string& name) {
    const size_t prefix = std::strlen(kRunFolderPrefix);
    // The length must be 9 + 16 = 25 characters, which also keeps begin() + prefix below within
    // the name. The staging folder's own name, with 8 characters, fails here.
    if (name.size() != prefix + kRandomDigits || name.compare(0, prefix, kRunFolderPrefix) != 0)
        return false;
    return std::all_of(name.begin() + prefix, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<std::string> RunFolders(const std::string& tempFolder) {
    std::vector<std::pair<ULONGLONG, std::string>> found;
    for (const std::string& name : ListFolder(tempFolder)) {
        const std::string path = JoinPath(tempFolder, name);
        if (IsRunFolderName(name) && IsFolder(path))
            found.emplace_back(CreationTime(path), path);
    }
    // Pairs sort by time and then by path, so equal times still give a fixed order. A folder whose
    // time could not be read has 0 and comes first, so it is the latest only if no other has a
    // readable time.
    std::sort(found.begin(), found.end());
    std::vector<std::string> folders;
    for (const auto& folder : found)
        folders.push_back(folder.second);
    return folders;
}

std::string LatestRunFolder(const std::string& tempFolder) {
    const std::vector<std::string> folders = RunFolders(tempFolder);
    return folders.empty() ? JoinPath(tempFolder, "Brovalin-(no run folder)") : folders.back();
}

std::string StagingFolderIn(const std::string& tempFolder) {
    // The folder is listed anew on each call, so the answer moves on when another run starts.
    return JoinPath(LatestRunFolder(tempFolder), kStagingFolderName);
}

::testing::AssertionResult OneRunFolderIn(const std::string& tempFolder, std::string* runFolder) {
    const std::vector<std::string> folders = RunFolders(tempFolder);
    if (folders.size() == 1) {
        // runFolder is written only on success; a caller that just wants the count checked passes
        // null.
        if (runFolder != nullptr)
            *runFolder = folders.front();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << tempFolder << " holds " << folders.size() << " run folders, not one; it holds:";
    // Everything in the folder is named, files and folders with other names too, so that a near
    // miss in the naming shows in the failure.
    for (const std::string& name : ListFolder(tempFolder))
        failure << " " << name;
    return failure;
}

} // namespace e2e
