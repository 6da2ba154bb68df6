#include "platform/StagingFolder.h"

#include "platform/EarlierRuns.h"
#include "platform/ProtectedFolder.h"

#include <string>

namespace {

class HeldFolder : public HeldStagingFolder {
public:
    HeldFolder(UniqueHandle handle, const char* path) : m_handle(std::move(handle)), m_path(path) {}

    // Emptied while still held, so that the folder cannot be swapped for a link that the walk would follow;
    // only an empty folder is let go and removed.
    bool Remove() override {
        if (!m_handle.valid())
            return true;
        if (!RemoveRunFolderContents(m_path.c_str()))
            return false;
        m_handle = UniqueHandle();
        ::RemoveDirectoryA(m_path.c_str());
        return true;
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
