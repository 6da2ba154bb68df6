#include "platform/Win32SpoolerService.h"

#include <vector>

namespace {

// A service manager handle, closed through the same table that opened it.
class ServiceHandle {
public:
    ServiceHandle(const ServiceCalls& services, SC_HANDLE handle) : m_services(services), m_handle(handle) {}
    ~ServiceHandle() {
        if (m_handle != nullptr)
            m_services.CloseServiceHandle(m_handle);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE get() const { return m_handle; }

private:
    const ServiceCalls& m_services;
    SC_HANDLE m_handle;
};

SpoolerState StateOf(DWORD state) {
    switch (state) {
    case SERVICE_RUNNING:
        return SpoolerState::Running;
    case SERVICE_START_PENDING:
        return SpoolerState::Starting;
    case SERVICE_STOPPED:
        return SpoolerState::Stopped;
    default:
        return SpoolerState::Other;
    }
}

// A delayed automatic start is an automatic start with a flag kept elsewhere.
SpoolerStartType StartTypeOf(DWORD startType) {
    switch (startType) {
    case SERVICE_AUTO_START:
    case SERVICE_BOOT_START:
    case SERVICE_SYSTEM_START:
        return SpoolerStartType::Automatic;
    case SERVICE_DEMAND_START:
        return SpoolerStartType::Manual;
    case SERVICE_DISABLED:
        return SpoolerStartType::Disabled;
    default:
        return SpoolerStartType::Unknown;
    }
}

SpoolerStartType QueryStartType(const ServiceCalls& services, SC_HANDLE service) {
    // First the size, then the record; the documented largest is 8 KB.
    DWORD needed = 0;
    if (services.QueryServiceConfigA(service, nullptr, 0, &needed) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0 || needed > 8 * 1024)
        return SpoolerStartType::Unknown;
    std::vector<QUERY_SERVICE_CONFIGA> record(needed / sizeof(QUERY_SERVICE_CONFIGA) + 1);
    const DWORD size = static_cast<DWORD>(record.size() * sizeof(QUERY_SERVICE_CONFIGA));
    if (!services.QueryServiceConfigA(service, record.data(), size, &needed))
        return SpoolerStartType::Unknown;
    return StartTypeOf(record[0].dwStartType);
}

} // namespace

SpoolerService Win32Spooler::QueryService(const ServiceCalls& services) {
    SpoolerService spooler;
    const ServiceHandle manager(services, services.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.get() == nullptr)
        return spooler;
    const ServiceHandle service(services, services.OpenServiceA(manager.get(), "Spooler",
                                                                SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG));
    if (service.get() == nullptr)
        return spooler;
    SERVICE_STATUS status{};
    if (services.QueryServiceStatus(service.get(), &status))
        spooler.state = StateOf(status.dwCurrentState);
    spooler.startType = QueryStartType(services, service.get());
    return spooler;
}
