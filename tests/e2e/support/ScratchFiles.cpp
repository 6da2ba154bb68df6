// File helpers for the end-to-end tests.
#include "tests/e2e/support/ScratchFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace e2e {
namespace {

// Ends a file search on every way out of its scope. A failed search is INVALID_HANDLE_VALUE, not
// null, and a search handle needs FindClose, not CloseHandle. Copying is ruled out because two
// owners would close the same handle twice.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    ~FindHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool ok() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A failed fopen gives an empty File, for which unique_ptr does not call fclose; callers test it
// before use.
File OpenFile(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

} // namespace

std::string ToWindowsPath(const std::string& path) {
    std::string windows = path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    // The test looks at the original path, as the slashes in the copy are already turned:
    // "/work/x" becomes "\work\x" and then "Z:\work\x".
    if (!path.empty() && path[0] == '/')
        windows = "Z:" + windows;
    return windows;
}

std::wstring Widen(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    // The first call only measures and the second fills. The length is passed explicitly, so no
    // terminating null is counted in the size.
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder gives the name alone, without a leading backslash that would mean the root.
    // Only a backslash counts as a separator here.
    if (folder.empty() || folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

std::string EnvironmentVariable(const char* name) {
    // This size includes the terminating null while the second call's length does not: for "abc"
    // they are 4 and 3.
    const DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0)
        return std::string();
    std::string value(size, '\0');
    const DWORD length = ::GetEnvironmentVariableA(name, &value[0], size);
    // A length of size or more means the value grew between the two calls and did not fit; the
    // result is then empty, not cut short.
    value.resize(length < size ? length : 0);
    return value;
}

bool PathExists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolders(const std::string& path) {
    if (IsFolder(path))
        return true;
    const size_t separator = path.find_last_of('\\');
    // Parents are made first, from the top down. A separator at index 2 or less belongs to the
    // root, as in "C:\a", and ends the recursion; "C:\a\b" goes on to "C:\a".
    if (separator != std::string::npos && separator > 2 && !CreateFolders(path.substr(0, separator)))
        return false;
    // Creation also fails when the folder has appeared in the meantime, which is fine; a file of
    // that name still gives false.
    return ::CreateDirectoryA(path.c_str(), nullptr) || IsFolder(path);
}

bool DeleteTree(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    // DeleteFileA refuses a read-only file, so the attributes are reset before it is deleted.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return ::DeleteFileA(path.c_str()) != FALSE;
    }
    // The results for the entries need no check: RemoveDirectoryA removes only an empty folder, so
    // anything left behind makes the last line answer false.
    for (const std::string& name : ListFolder(path))
        DeleteTree(JoinPath(path, name));
    return ::RemoveDirectoryA(path.c_str()) != FALSE;
}

bool CopyTree(const std::string& from, const std::string& to) {
    if (!CreateFolders(to))
        return false;
    for (const std::string& name : ListFolder(from)) {
        const std::string source = JoinPath(from, name);
        const std::string destination = JoinPath(to, name);
        const bool copied = IsFolder(source)
                                ? CopyTree(source, destination)
                                : ::CopyFileA(source.c_str(), destination.c_str(), FALSE) != FALSE;
        // Stops at the first failure and leaves what was copied so far. Files already in the
        // destination are overwritten.
        if (!copied)
            return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* content) {
    File file = OpenFile(path, "rb");
    if (!file)
        return false;
    content->clear();
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content->append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. After
    // an error content holds the part read before it.
    return std::ferror(file.get()) == 0;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
    File file = OpenFile(path, "wb");
    // Opening with "wb" empties an existing file. For empty content 0 bytes are asked for and
    // written, which counts as success.
    return file && std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    FindHandle find(::FindFirstFileA(JoinPath(path, "*").c_str(), &entry));
    if (!find.ok())
        return names;
    // FindFirstFileA has already filled in the first entry, so it is handled before the next one
    // is fetched.
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileA(find.get(), &entry));
    // The order of a search depends on the file system; sorting makes results and messages
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace e2e
