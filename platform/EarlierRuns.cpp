#include "platform/EarlierRuns.h"

#include "core/system/RunFolderName.h"
#include "platform/AnsiText.h"
#include "platform/DeleteByHandle.h"
#include "platform/ProtectedFolder.h"
#include "platform/SystemCallTables.h"
#include "platform/Unfollowed.h"
#include "platform/UniqueHandle.h"

#include <string>

namespace {

// Deeper than anything a run stages: an earlier run's folder deeper than this is left where it is.
constexpr int kDeepestRemoval = 8;
// Opened only to be judged: its attributes, owner and DACL. With full sharing no other program's handle
// conflicts with it, so no handle-caching oplock is broken, and an access that asks for no data breaks no
// read or write caching either: the open never waits on another user's lock, and refuses no other program.
constexpr DWORD kJudgingAccess = READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kEverySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Held while it is emptied: listed and deleted by us, and neither renamed nor removed by anyone else.
constexpr DWORD kHoldingSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kFolderHoldingAccess = FILE_LIST_DIRECTORY | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kFileHoldingAccess = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Whether two handles are the same file or folder: the same volume and file index.
bool SameObject(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return ::GetFileInformationByHandle(first, &a) && ::GetFileInformationByHandle(second, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Whether `path` still names the held folder: what is opened by a path in it is then in it.
bool StillNames(HANDLE held, const std::wstring& path) {
    const UniqueHandle now(
        OpenWithoutFollowing(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kEverySharing));
    return now.valid() && SameObject(held, now.get());
}

// Deletes the object opened (with DELETE) through its own handle: its name is never looked up again. Windows
// XP has no such call: there the handle is closed and the name deleted, whose folder is held, so that the
// name still leads where it led.
bool DeleteOpened(const KernelCalls& kernel, UniqueHandle& object, const std::wstring& path, bool folder) {
    if (kernel.SetFileInformationByHandle != nullptr) {
        const bool marked = MarkForDeletion(kernel, object.get());
        object = UniqueHandle();
        return marked;
    }
    object = UniqueHandle();
    return (folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str())) != FALSE;
}

// Deletes what the held folder holds, depth first, by the names the wide listing gives: each is the object
// itself, whatever the code page. Each entry is opened itself (a link is opened as the link, never followed),
// checked to lie in the held folder, and deleted through its handle; a folder in it is held in turn while it
// is emptied. False when something stays.
bool EmptyHeld(const KernelCalls& kernel, HANDLE held, const std::wstring& folder, int depth) {
    if (depth > kDeepestRemoval)
        return false;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool removedAll = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        const bool listedAsFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        UniqueHandle child(OpenWithoutFollowing(
            path.c_str(), listedAsFolder ? kFolderHoldingAccess : kFileHoldingAccess, kHoldingSharing));
        BY_HANDLE_FILE_INFORMATION information;
        if (!child.valid() || !::GetFileInformationByHandle(child.get(), &information) ||
            !StillNames(held, folder)) {
            removedAll = false;
            continue;
        }
        const bool isFolder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool plainFolder = isFolder && !IsReparsePoint(information.dwFileAttributes, path.c_str());
        if (plainFolder && (!listedAsFolder || !EmptyHeld(kernel, child.get(), path, depth + 1))) {
            removedAll = false;
            continue;
        }
        removedAll = DeleteOpened(kernel, child, path, isFolder) && removedAll;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return removedAll;
}

// Deletes the folder when an earlier run made it; anything else stays where it is, and is never held.
bool RemoveIfEarlierRunsFolder(const KernelCalls& kernel, const std::wstring& folder) {
    UniqueHandle judged(OpenWithoutFollowing(folder.c_str(), kJudgingAccess, kEverySharing));
    if (!IsPlainFolder(judged.get(), folder.c_str()) || !HasProtection(judged.get()))
        return false;
    // Only now held, without delete sharing, so that it cannot be swapped for a link while it is emptied; and
    // only when the name still leads to the folder judged.
    UniqueHandle held(OpenWithoutFollowing(folder.c_str(), kFolderHoldingAccess, kHoldingSharing));
    if (!IsPlainFolder(held.get(), folder.c_str()) || !SameObject(judged.get(), held.get()))
        return false;
    judged = UniqueHandle();
    return EmptyHeld(kernel, held.get(), folder, 0) && DeleteOpened(kernel, held, folder, true);
}

} // namespace

void RemoveEarlierRunFolders(const char* tempFolder, const char* ownName) {
    // The temporary folder's ANSI form names it exactly (or is its short form); its wide form is the same
    // folder.
    const std::wstring temp = FromAnsi(tempFolder);
    const std::wstring own = FromAnsi(ownName);
    if (temp.empty() || own.empty())
        return;
    const KernelCalls kernel;
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        ::FindFirstFileW((temp + FromAnsi(run_folder_name::kPrefix) + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Only the exact shape of a run's folder, which can name nothing but itself; and only a plain folder:
        // a file or a link at such a name is not ours. Anything else is left unopened.
        const DWORD attributes = entry.dwFileAttributes;
        if (!run_folder_name::IsRunFolderName(entry.cFileName) ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            ::lstrcmpiW(entry.cFileName, own.c_str()) == 0)
            continue;
        RemoveIfEarlierRunsFolder(kernel, temp + entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}
