// The Print Spooler service's state and start type, from the service manager through advapi32's table of
// calls.
#pragma once

#include "core/system/SystemServices.h"
#include "platform/SystemCallTables.h"

#include "platform/SystemLibrary.h"

// Asks with query rights only, which every account has: /status runs without administrative rights. The
// service manager is connected to and the service opened at the first look, and both are held until the
// object goes, so a later look (the install's, after the wait's) is one call.
class SpoolerServiceQuery {
public:
    explicit SpoolerServiceQuery(SystemLibraryCalls<ServiceCalls>& services) : m_services(services) {}
    ~SpoolerServiceQuery();
    SpoolerServiceQuery(const SpoolerServiceQuery&) = delete;
    SpoolerServiceQuery& operator=(const SpoolerServiceQuery&) = delete;

    SpoolerService Query();

private:
    SystemLibraryCalls<ServiceCalls>& m_services;
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr; // nullptr until opened; a failed open is tried again at the next look
};
