#include "platform/LogFile.h"

#include "platform/AnsiText.h"
#include "platform/DeleteByHandle.h"
#include "platform/FinalPath.h"
#include "platform/SystemCallTables.h"
#include "platform/Unfollowed.h"

#include <vector>

namespace {

constexpr int kCompareEqual = 2; // CSTR_EQUAL

// The length of the drive ("C:\") or share ("\\server\share\") a full path starts with; 0 for anything else.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return 3;
    if (path.compare(0, 2, L"\\\\") != 0)
        return 0;
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos)
        return 0;
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? 0 : share + 1;
}

// Every folder from below the drive or share down to the log's own folder, each opened without following a
// link and found a plain folder, and held without delete sharing: none of them can be renamed, removed or
// replaced by a link until the log file is open. The drive or share itself is not judged: a mapped or
// substituted drive is the administrator's own choice, and its final path shows where it leads.
class HeldWay {
public:
    // `folder`: a full path, without a final backslash unless it is the drive or share itself.
    explicit HeldWay(const std::wstring& folder) {
        if (folder.empty())
            return;
        const std::wstring way = folder.back() == L'\\' ? folder : folder + L'\\';
        const size_t rootLength = RootLength(way);
        if (rootLength == 0)
            return;
        m_folder = UniqueHandle(::CreateFileW(way.substr(0, rootLength).c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        for (size_t start = rootLength; m_folder.valid() && start < way.size();) {
            const size_t end = way.find(L'\\', start);
            const std::wstring step = way.substr(0, end);
            UniqueHandle held(
                OpenWithoutFollowing(step.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE));
            if (!IsPlainFolder(held.get(), step.c_str()))
                held = UniqueHandle();
            m_above.push_back(std::move(m_folder));
            m_folder = std::move(held);
            start = end + 1;
        }
    }

    // The log's own folder, or no handle when a folder on the way is missing or not a plain folder.
    HANDLE folder() const { return m_folder.valid() ? m_folder.get() : nullptr; }

private:
    std::vector<UniqueHandle> m_above;
    UniqueHandle m_folder;
};

// Whether the file's final path is its folder's followed by its name. Without the final-path query
// (Windows XP) the held way is all there is to go by.
bool FinalPathIsAsked(const KernelCalls& kernel, HANDLE folder, const std::wstring& name, HANDLE file) {
    if (kernel.GetFinalPathNameByHandleW == nullptr)
        return true;
    if (kernel.CompareStringOrdinal == nullptr)
        return false;
    std::wstring expected = FinalPathOf(folder);
    const std::wstring actual = FinalPathOf(file);
    if (expected.empty() || actual.empty())
        return false;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += name;
    return kernel.CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), actual.c_str(),
                                       static_cast<int>(actual.size()), TRUE) == kCompareEqual;
}

} // namespace

LogFile::LogFile(const char* path) {
    const std::wstring full = FullPathOf(FromAnsi(path));
    const size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == full.size())
        return; // no file name: a folder
    const std::wstring name = full.substr(slash + 1);
    // "C:\\x.log" lies in the drive's own folder, "C:\\".
    const HeldWay way(full.substr(0, slash == 2 && full[1] == L':' ? 3 : slash));
    if (way.folder() == nullptr)
        return;

    m_file = UniqueHandle(::CreateFileW(full.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const bool created = m_file.valid() && ::GetLastError() != ERROR_ALREADY_EXISTS;
    const KernelCalls kernel;
    BY_HANDLE_FILE_INFORMATION information;
    m_accepted = m_file.valid() && ::GetFileInformationByHandle(m_file.get(), &information) &&
                 !IsReparsePoint(information.dwFileAttributes, full.c_str()) &&
                 (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                 information.nNumberOfLinks == 1 &&
                 FinalPathIsAsked(kernel, way.folder(), name, m_file.get());
    if (created && !m_accepted)
        MarkForDeletion(kernel, m_file.get()); // where the system can: Vista on
}

bool LogFile::WriteLine(const std::string& line) {
    const std::string text = line + "\r\n";
    DWORD written = 0;
    return ::WriteFile(m_file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

LocalTime LocalTimeNow() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}
