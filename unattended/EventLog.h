// The log lines of what a sequence reported: what an administrator needs to know after an unattended run.
#pragma once

#include "platform/SequenceEvents.h"
#include "sequences/DriverCheck.h"
#include "unattended/InstallLog.h"

#include <string>

void LogEvent(InstallLog& log, const SequenceEvent& event);
