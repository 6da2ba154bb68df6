// The check of the drivers after an action, and the texts that tell a failed one: the unattended log's lines
// and the completed progress window's text for the same finding are made here, from the same pieces.
#pragma once

#include "core/system/SequenceEvents.h"
#include "core/system/SystemServices.h"

#include <optional>
#include <string>
#include <vector>

enum class CheckedAction { Install, Reinstall, Uninstall, UninstallAll };

// A width whose driver is not in the state the action asked for.
enum class WidthState {
    NotInstalled,      // after an install: the description file is not in the spooler's folders
    StillInstalled,    // after an uninstall
    OldDriverLeftOver, // after a reinstall: the spooler's description file is not the one this run staged
};
struct WidthFinding {
    int headSize;
    WidthState state;
    std::optional<event::BatchEnded> lastRun; // the last batch that ran for that width, if any
    // A batch for that width that ended with 3010 or 1641: the file it replaces or removes is in use and goes
    // at the restart, so the width is pending, not failed.
    std::optional<event::BatchEnded> restartAsked;
};

struct DriverCheck {
    std::vector<WidthFinding> findings;
    // A batch whose exit code cannot be told, or is other than 0, 3010 and 1641.
    std::optional<event::BatchEnded> failedBatch;
    // The highest restart code (3010: a restart completes it; 1641: the batch started one), or 0.
    unsigned long restartCode = 0;
    // No failed batch, and every width is as asked or waits only for the restart its batch asked for.
    bool Holds() const;
    bool RestartPending() const;
};

// Whether the driver of that head-size index is installed, as /status tells.
bool IsWidthInstalled(SystemServices& system, int headSize);

// Probes the widths the action was about (every width after Uninstall All). After a reinstall the driver
// counts as installed only when the spooler's description file has the bytes of `stagedDescription`.
DriverCheck CheckDrivers(SystemServices& system, CheckedAction action, int headSize,
                         const std::vector<event::BatchEnded>& batches,
                         const char* stagedDescription = nullptr);

// "72 mm": a width as the texts name it.
std::string WidthText(int headSize);
// "batch <path> for 72 mm": a batch and the width it ran for, as the log names it.
std::string DescribeBatch(const std::string& batch, int headSize);

// The unattended log's line for a finding (a pending one says what stays as it is until the restart).
std::string FindingLogLine(const WidthFinding& finding);
// The unattended log's line for a restart code.
std::string RestartLogLine(unsigned long restartCode);
// What the completed progress window says instead of its template text; empty when the check holds and no
// restart is asked for, so the template text stands.
std::string CompletionText(const DriverCheck& check, const char* templateText);
