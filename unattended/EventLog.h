// The log lines of what a sequence reported: what an administrator needs to know after an unattended run.
#pragma once

#include "platform/SequenceEvents.h"
#include "unattended/InstallLog.h"

#include <string>

void LogEvent(InstallLog& log, const SequenceEvent& event);

// "72 mm": a width as the log names it.
std::string WidthText(int headSize);
// "batch <path> for 72 mm": a batch and the width it ran for, as the log names it.
std::string DescribeBatch(const std::string& batch, int headSize);
