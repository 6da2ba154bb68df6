// Who the program runs as, and where: for the unattended log's first lines, for deciding whether anybody
// can see a message box, and for the staging folder's read entry.
#pragma once

#include "core/system/SystemServices.h"

#include <string>
#include <vector>

struct RunningAccount {
    std::string name;         // DOMAIN\name, or "unknown" when the system cannot tell
    bool localSystem = false; // the SYSTEM account, as deployment tools run programs
};

RunningAccount QueryRunningAccount();

// DOMAIN\name of a SID, or "unknown" when the system cannot tell.
std::string AccountNameOf(void* sid);

// A SID as text ("S-1-5-32-544"); empty when it is missing, not valid or cannot be converted.
std::string SidText(void* sid);

// The running account's SID, held in `buffer`; nullptr when it cannot be read.
void* QueryTokenUser(std::vector<unsigned char>& buffer);

// Whether a SID is the Administrators group or SYSTEM: what no ordinary user can make an object's owner or
// act as.
bool IsAdministrationSid(void* sid);

WindowsVersion QueryWindowsVersion();

// Whether a box the program shows can be seen and answered: not as SYSTEM (a deployment tool's service, or
// its session), and only on a visible window station (not a service's). When the system cannot tell, false:
// a box nobody sees would wait for ever.
bool HasInteractiveDesktop(const RunningAccount& account);

// "UTC+01:00 (W. Europe Standard Time)": the offset in force now and the zone's name.
std::string DescribeTimeZone();
