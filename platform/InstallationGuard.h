// One installation at a time on the whole machine, across sessions and users.
#pragma once

#include "platform/SystemServices.h"

// Takes the machine-wide guard, a named mutex in the Global\ namespace; nullptr when another program holds it
// (or has made it so that we cannot even open it). A guard left by a program that ended counts as free.
std::unique_ptr<HeldResource> TakeMachineWideGuard();
