#include "platform/InstallationGuard.h"

#include "platform/RunningAccount.h"
#include "platform/SystemCallTables.h"
#include "platform/UniqueHandle.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace {

const wchar_t kNamespaceName[] = L"BrovalinPrintInstaller";
const wchar_t kMutexInNamespace[] = L"BrovalinPrintInstaller\\Installation";
const char kGlobalMutexName[] = "Global\\BrovalinPrintInstaller.Installation";
// Owner Administrators, and only Administrators and SYSTEM may use it.
const char kGuardSecurity[] = "O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)";

// The private-namespace calls of Vista and later: Windows XP has none of them.
bool HasPrivateNamespaces(const KernelCalls& kernel) {
    return kernel.CreateBoundaryDescriptorW && kernel.AddSIDToBoundaryDescriptor &&
           kernel.DeleteBoundaryDescriptor && kernel.CreatePrivateNamespaceW &&
           kernel.OpenPrivateNamespaceW && kernel.ClosePrivateNamespace;
}

class GuardSecurity {
public:
    GuardSecurity() {
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorA(kGuardSecurity, SDDL_REVISION_1,
                                                                   m_descriptor.out(), nullptr))
            m_attributes = {sizeof m_attributes, m_descriptor.get(), FALSE};
    }
    SECURITY_ATTRIBUTES* get() { return m_descriptor.get() != nullptr ? &m_attributes : nullptr; }

private:
    LocalMemory<void> m_descriptor;
    SECURITY_ATTRIBUTES m_attributes{};
};

// The private namespace, open for as long as the guard is held.
class PrivateNamespace {
public:
    explicit PrivateNamespace(const KernelCalls& kernel) : m_kernel(kernel) {}
    ~PrivateNamespace() {
        if (m_namespace != nullptr)
            m_kernel.ClosePrivateNamespace(m_namespace, 0); // the namespace ends with its last user
        if (m_boundary != nullptr)
            m_kernel.DeleteBoundaryDescriptor(m_boundary);
    }
    PrivateNamespace(const PrivateNamespace&) = delete;
    PrivateNamespace& operator=(const PrivateNamespace&) = delete;

    // False when the system cannot make boundary descriptors at all (Wine); `opened` then says nothing.
    bool Enter(SECURITY_ATTRIBUTES* security, bool& opened) {
        opened = false;
        m_boundary = m_kernel.CreateBoundaryDescriptorW(kNamespaceName, 0);
        if (m_boundary == nullptr)
            return false;
        BYTE administrators[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof administrators;
        if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) ||
            !m_kernel.AddSIDToBoundaryDescriptor(&m_boundary, administrators))
            return true;
        m_namespace = m_kernel.CreatePrivateNamespaceW(security, m_boundary, kNamespaceName);
        if (m_namespace == nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS)
            m_namespace = m_kernel.OpenPrivateNamespaceW(m_boundary, kNamespaceName);
        opened = m_namespace != nullptr;
        return true;
    }

private:
    const KernelCalls m_kernel; // its own copy: the namespace is closed long after the guard was taken
    HANDLE m_boundary = nullptr;
    HANDLE m_namespace = nullptr;
};

class HeldGuard : public HeldResource {
public:
    HeldGuard(HANDLE mutex, std::unique_ptr<PrivateNamespace> space)
        : m_space(std::move(space)), m_mutex(mutex) {}
    ~HeldGuard() override { ::ReleaseMutex(m_mutex.get()); }

private:
    std::unique_ptr<PrivateNamespace> m_space; // outlives the mutex in it
    UniqueHandle m_mutex;
};

// A mutex that existed before is ours only if an administrator's program made it: ordinary users can give
// an object neither of these owners.
bool OwnedByAdministration(HANDLE mutex) {
    PSID owner = nullptr;
    LocalMemory<void> descriptor;
    return ::GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                             nullptr, descriptor.out()) == ERROR_SUCCESS &&
           IsAdministrationSid(owner);
}

GuardResult Take(HANDLE mutex, std::unique_ptr<PrivateNamespace> space, std::unique_ptr<HeldResource>& held) {
    switch (::WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // its holder ended without releasing it; what it left is the new run's to redo
        held = std::make_unique<HeldGuard>(mutex, std::move(space));
        return GuardResult::Taken;
    default:
        ::CloseHandle(mutex);
        return GuardResult::Busy;
    }
}

} // namespace

GuardResult TakeMachineWideGuard(std::unique_ptr<HeldResource>& held) {
    held.reset();
    GuardSecurity security;
    const KernelCalls kernel;
    if (HasPrivateNamespaces(kernel)) {
        auto space = std::make_unique<PrivateNamespace>(kernel);
        bool opened = false;
        if (space->Enter(security.get(), opened)) {
            // Only an administrator's program can have made a namespace with this boundary: any failure here
            // is a passing one.
            if (!opened)
                return GuardResult::Busy;
            const HANDLE mutex = ::CreateMutexW(security.get(), FALSE, kMutexInNamespace);
            if (mutex == nullptr)
                return GuardResult::Busy;
            return Take(mutex, std::move(space), held);
        }
    }
    const HANDLE mutex = ::CreateMutexA(security.get(), FALSE, kGlobalMutexName);
    if (mutex == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED ? GuardResult::OtherAccount : GuardResult::Busy;
    if (::GetLastError() == ERROR_ALREADY_EXISTS && !OwnedByAdministration(mutex)) {
        ::CloseHandle(mutex);
        return GuardResult::OtherAccount;
    }
    return Take(mutex, nullptr, held);
}
