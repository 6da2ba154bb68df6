// One installation at a time on the whole machine, across sessions and users.
#pragma once

#include "core/system/SystemServices.h"

// Takes the machine-wide guard. Where Windows has private namespaces (Vista on) it is a mutex in a namespace
// bounded to Administrators, which no ordinary user can create; elsewhere (Windows XP, and Wine, which does
// not implement them) the mutex Global\BrovalinPrintInstaller.Installation, made with an owner and DACL of
// its own, so that a mutex of that name owned by another account is told apart from a busy machine. A guard
// left by a program that ended counts as free.
GuardResult TakeMachineWideGuard(std::unique_ptr<HeldResource>& held);
