#include "platform/RunFolder.h"

#include "platform/EarlierRuns.h"
#include "platform/ProtectedFolder.h"
#include "platform/TempFolder.h"

#include <windows.h>

#include <ntsecapi.h>

#include <cstdio>

namespace {

// The temporary folder's query answers at most MAX_PATH + 1 characters.
constexpr size_t kTempBufferSize = MAX_PATH + 2;
// A name is taken only when another program made it first: a few fresh names are more than enough.
constexpr int kNameAttempts = 16;

// Whether the volume keeps access control lists. FAT, exFAT and RAM disks do not: there the staging folder's
// protection would be dropped without a word, and its batch writable by every user before it runs.
bool KeepsAccessControl(const char* folder) {
    char volume[kTempBufferSize];
    DWORD flags = 0;
    return ::GetVolumePathNameA(folder, volume, sizeof volume) &&
           ::GetVolumeInformationA(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS) != 0;
}

// kRunFolderPrefix, a dash and 16 hexadecimal digits from the system's random source; false when it gives
// none.
bool RandomName(char (&name)[32]) {
    unsigned char bytes[8];
    if (!RtlGenRandom(bytes, sizeof bytes))
        return false;
    std::snprintf(name, sizeof name, "%s-%02x%02x%02x%02x%02x%02x%02x%02x", kRunFolderPrefix, bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return true;
}

} // namespace

TempFolderResult RunFolder::Get(char* buffer, size_t size) {
    if (!m_asked) {
        m_asked = true;
        m_result = Make();
    }
    if (m_result != TempFolderResult::Found)
        return m_result;
    if (m_path.size() + 1 > size)
        return TempFolderResult::TooLong;
    m_path.copy(buffer, m_path.size());
    buffer[m_path.size()] = '\0';
    return TempFolderResult::Found;
}

TempFolderResult RunFolder::Make() {
    char temp[kTempBufferSize];
    const TempFolderResult found = QueryAnsiTempFolder(temp, sizeof temp);
    if (found != TempFolderResult::Found)
        return found;
    if (!KeepsAccessControl(temp))
        return TempFolderResult::NoAcls;

    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[32];
        if (!RandomName(name))
            return TempFolderResult::CannotCreate;
        const std::string path = std::string(temp) + name;
        // A folder name longer than this cannot be created (room for an 8.3 file name in it).
        if (path.size() > MAX_PATH - 12)
            return TempFolderResult::TooLong;
        const DWORD error = CreateProtectedFolder(path.c_str());
        // Whatever holds the name (a folder, a file, a link) is someone else's: never opened, never changed.
        if (error == ERROR_ALREADY_EXISTS)
            continue;
        if (error != ERROR_SUCCESS)
            return TempFolderResult::CannotCreate;
        m_held = HoldPlainFolder(path.c_str());
        if (!m_held.valid())
            return TempFolderResult::CannotCreate;
        m_path = path + "\\";
        // Only now: the run's folder is ours before time is spent on the old ones.
        RemoveEarlierRunFolders(temp, name);
        return TempFolderResult::Found;
    }
    return TempFolderResult::CannotCreate;
}
