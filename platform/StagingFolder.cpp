#include "platform/StagingFolder.h"

#include "platform/ProtectedFolder.h"

namespace {

class HeldFolder : public HeldResource {
public:
    explicit HeldFolder(UniqueHandle handle) : m_handle(std::move(handle)) {}

private:
    UniqueHandle m_handle;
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
    result.held = std::make_unique<HeldFolder>(std::move(held));
    result.status = StagingFolderStatus::Ready;
    return result;
}
