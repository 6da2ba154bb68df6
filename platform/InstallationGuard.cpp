#include "platform/InstallationGuard.h"

#include "platform/UniqueHandle.h"

#include <windows.h>

namespace {

const char kGuardName[] = "Global\\BrovalinPrintInstaller.Installation";

class HeldMutex : public HeldResource {
public:
    explicit HeldMutex(HANDLE mutex) : m_mutex(mutex) {}
    ~HeldMutex() override { ::ReleaseMutex(m_mutex.get()); }

private:
    UniqueHandle m_mutex;
};

} // namespace

std::unique_ptr<HeldResource> TakeMachineWideGuard() {
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, kGuardName);
    if (mutex == nullptr)
        return nullptr;
    switch (::WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // its holder ended without releasing it; what it left is the new run's to redo
        return std::make_unique<HeldMutex>(mutex);
    default:
        ::CloseHandle(mutex);
        return nullptr;
    }
}
