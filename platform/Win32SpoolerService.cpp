/*
 * Asks the service manager how the Print Spooler stands and how it is set to start, and turns the
 * system's numbers into the core's values. Query opens whatever is not open yet, then reads the
 * state and the start type separately, so one can fail without the other. The handles stay in the
 * object until the destructor closes them.
 */
#include "platform/Win32SpoolerService.h"

#include <vector>

namespace {

SpoolerState StateOf(DWORD state) {
    switch (state) {
    case SERVICE_RUNNING:
        return SpoolerState::Running;
    case SERVICE_START_PENDING:
        return SpoolerState::Starting;
    case SERVICE_STOPPED:
        return SpoolerState::Stopped;
    // Paused, pausing, resuming or stopping: a service still on its way down does not count as
    // Stopped.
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
    // The record's strings lie behind it in the same buffer, and whole structures keep it aligned.
    // At 36 bytes each (32-bit), 300 needed bytes give 8 + 1 = 9 structures, or 324 bytes.
    std::vector<QUERY_SERVICE_CONFIGA> record(needed / sizeof(QUERY_SERVICE_CONFIGA) + 1);
    const DWORD size = static_cast<DWORD>(record.size() * sizeof(QUERY_SERVICE_CONFIGA));
    if (!services.QueryServiceConfigA(service, record.data(), size, &needed))
        return SpoolerStartType::Unknown;
    return StartTypeOf(record[0].dwStartType);
}

} // namespace

// The table is used once more here, so the object behind m_services must outlive this one.
SpoolerServiceQuery::~SpoolerServiceQuery() {
    if (m_service != nullptr)
        (*m_services).CloseServiceHandle(m_service);
    if (m_manager != nullptr)
        (*m_services).CloseServiceHandle(m_manager);
}

SpoolerService SpoolerServiceQuery::Query() {
    const ServiceCalls& services = *m_services;
    SpoolerService spooler;
    if (m_manager == nullptr)
        m_manager = services.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (m_manager != nullptr && m_service == nullptr)
        m_service = services.OpenServiceA(m_manager, "Spooler", SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG);
    if (m_service == nullptr)
        return spooler;
    SERVICE_STATUS status{};
    if (services.QueryServiceStatus(m_service, &status))
        spooler.state = StateOf(status.dwCurrentState);
    spooler.startType = QueryStartType(services, m_service);
    return spooler;
}
