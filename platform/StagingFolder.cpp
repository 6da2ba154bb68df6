#include "platform/StagingFolder.h"

#include "platform/AnsiText.h"
#include "platform/AsideName.h"
#include "platform/ProtectedFolder.h"

#include <string>
#include <vector>

namespace {

// Deeper than anything a run stages: what lies deeper stays, and is said to stay.
constexpr int kDeepestEmptying = 8;

// Deletes what the folder holds, depth first, by the names the wide listing gives. The folder is the run's
// own, which only administrators can write to, and held: nothing in it is swapped for a link behind our
// back, and a link a batch left in it is removed, never followed. Each entry is renamed aside before it is
// deleted: one that a scanner or the indexer holds with delete sharing is then only marked for deletion under
// a name nobody stages, and its own name is free at once. What stays is added to `left`.
void EmptyInto(const std::wstring& folder, int depth, std::vector<std::string>& left) {
    // Listed whole first: a name moved aside must not come up again in the same listing.
    struct Entry {
        std::wstring name;
        DWORD attributes;
    };
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({name, found.dwFileAttributes});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const Entry& entry : entries) {
        const std::wstring path = folder + L"\\" + entry.name;
        const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && depth < kDeepestEmptying)
            EmptyInto(path, depth + 1, left);
        std::wstring aside;
        const std::wstring& now = MoveAside(path, aside) ? aside : path;
        if (!(isFolder ? ::RemoveDirectoryW(now.c_str()) : ::DeleteFileW(now.c_str())))
            left.push_back(ToShownAnsi(path));
    }
}

class HeldFolder : public HeldStagingFolder {
public:
    HeldFolder(UniqueHandle handle, const char* path) : m_handle(std::move(handle)), m_path(path) {}

    // Emptied while held without delete sharing: the folder can be neither removed nor renamed meanwhile, so
    // its name stays ours for the next action.
    std::vector<std::string> Empty() override {
        std::vector<std::string> left;
        const std::wstring wide = FromAnsi(m_path);
        if (!wide.empty())
            EmptyInto(wide, 0, left);
        return left;
    }

private:
    UniqueHandle m_handle;
    std::string m_path;
};

} // namespace

StagingFolder MakeOwnStagingFolder(const char* path) {
    StagingFolder result;
    const DWORD error = CreateProtectedFolder(path);
    if (error != ERROR_SUCCESS) {
        result.status =
            error == ERROR_ALREADY_EXISTS ? StagingFolderStatus::Changed : StagingFolderStatus::CannotCreate;
        return result;
    }
    UniqueHandle held = HoldPlainFolder(path);
    if (!held.valid()) {
        result.status = StagingFolderStatus::Changed;
        return result;
    }
    result.held = std::make_unique<HeldFolder>(std::move(held), path);
    result.status = StagingFolderStatus::Ready;
    return result;
}
