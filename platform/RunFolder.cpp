#include "platform/RunFolder.h"

#include "core/system/RunFolderName.h"
#include "platform/AnsiText.h"
#include "platform/EarlierRuns.h"
#include "platform/ProtectedFolder.h"
#include "platform/TempFolder.h"

#include <windows.h>

#include <ntsecapi.h>

#include <cstdio>
#include <cstring>

namespace {

// The temporary folder's query answers at most MAX_PATH + 1 characters.
constexpr size_t kTempBufferSize = MAX_PATH + 2;
// A name is taken only when another program made it first: a few fresh names are more than enough.
constexpr int kNameAttempts = 16;

// Whether the volume keeps access control lists. FAT, exFAT and RAM disks do not: there the staging folder's
// protection would be dropped without a word, and its batch writable by every user before it runs.
bool KeepsAccessControl(const char* folder) {
    wchar_t volume[kTempBufferSize];
    DWORD flags = 0;
    return ::GetVolumePathNameW(FromAnsi(folder).c_str(), volume, kTempBufferSize) &&
           ::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS) != 0;
}

// The prefix and 16 hexadecimal digits from the system's random source; false when it gives none.
bool RandomName(char (&name)[32]) {
    unsigned char bytes[8];
    if (!RtlGenRandom(bytes, sizeof bytes))
        return false;
    std::snprintf(name, sizeof name, "%s%02x%02x%02x%02x%02x%02x%02x%02x", run_folder_name::kPrefix, bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return true;
}

} // namespace

TempFolderResult RunFolder::Get(char* buffer, size_t size) {
    if (!m_asked) {
        m_asked = true;
        m_result = Name();
    }
    if (m_result != TempFolderResult::Found)
        return m_result;
    const std::string path = m_tempFolder + m_name + "\\";
    if (path.size() + 1 > size)
        return TempFolderResult::TooLong;
    path.copy(buffer, path.size());
    buffer[path.size()] = '\0';
    return TempFolderResult::Found;
}

TempFolderResult RunFolder::Name() {
    char temp[kTempBufferSize];
    const TempFolderResult found = QueryAnsiTempFolder(temp, sizeof temp);
    if (found != TempFolderResult::Found)
        return found;
    if (!KeepsAccessControl(temp))
        return TempFolderResult::NoAcls;
    m_tempFolder = temp;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[32];
        if (!RandomName(name))
            return TempFolderResult::CannotCreate;
        // A folder name longer than this cannot be created (room for an 8.3 file name in it).
        if (m_tempFolder.size() + std::strlen(name) > MAX_PATH - 12)
            return TempFolderResult::TooLong;
        // Whatever holds a name (a folder, a file, a link) is someone else's: passed over, never opened.
        if (::GetFileAttributesA((m_tempFolder + name).c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetLastError() == ERROR_FILE_NOT_FOUND) {
            m_name = name;
            return TempFolderResult::Found;
        }
    }
    return TempFolderResult::CannotCreate;
}

StagingFolderStatus RunFolder::Create() {
    if (m_held.valid())
        return StagingFolderStatus::Ready;
    if (m_result != TempFolderResult::Found)
        return StagingFolderStatus::CannotCreate;
    const std::string path = m_tempFolder + m_name;
    // Created with its protection in the same call: a name another program took since it was chosen (it
    // cannot have guessed it) is never opened, and the run stops.
    if (CreateProtectedFolder(path.c_str()) != ERROR_SUCCESS)
        return StagingFolderStatus::CannotCreate;
    // Judged on the handle held: between the creation and the hold, a user who may delete in the temporary
    // folder (its owner) could have put a folder of its own in its place.
    UniqueHandle held = HoldPlainFolder(path.c_str());
    if (!held.valid() || !IsOwnNewFolder(held.get(), path.c_str()))
        return StagingFolderStatus::Changed;
    m_held = std::move(held);
    // Only now: the run's folder is ours before time is spent on the old ones.
    RemoveEarlierRunFolders(m_tempFolder.c_str(), m_name.c_str());
    return StagingFolderStatus::Ready;
}
