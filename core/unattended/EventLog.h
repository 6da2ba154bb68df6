// The log lines of what a sequence reported: what an administrator needs to know after an unattended run.
#pragma once

#include "core/sequences/DriverCheck.h"
#include "core/system/SequenceEvents.h"
#include "core/unattended/InstallLog.h"

#include <string>

void LogEvent(InstallLog& log, const SequenceEvent& event);
