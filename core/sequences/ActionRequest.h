// What a front end asks of one action, built whole before the action starts: the core reads no control, asks
// for no input it was not told to ask for, and learns where the package is from here.
#pragma once

#include "core/system/SequenceEvents.h"

#include <optional>
#include <string>

struct ActionRequest {
    // The head-size index the user chose (0..5); none: Install and Uninstall ask for one. Uninstall All takes
    // every width and reads none.
    std::optional<int> headSize;
    // The driver package folder as the file calls take it: the window's "Brovalin", relative to the folder
    // the program was started from, or the full path of the folder an unattended run judged. Every package
    // file is read below it.
    std::string packageFolder;
    // The port the install uses; none: the user chooses one in the port dialog, from the ports the system
    // lists.
    std::optional<std::string> port;
    // Whether the width is installed, as the front end's own look just before found it; none: the action
    // looks itself. (An unattended run has looked already and must not be told another answer by a second
    // look.)
    std::optional<bool> installed;
    // Where each step is told as it happens; nullptr: nowhere (the windows show the bar and the messages).
    ActionLog* log = nullptr;
};
