// Writing an unattended action's event to the system's Application log.
#pragma once

#include "core/unattended/ApplicationEvent.h"

#include <string>

// Writes the event as the source kEventSourceName, registered first (as the elevated program can) where its
// registration is missing or another. Answers what went wrong ("not written: ...", "written, but ..."), or
// nothing. A source that cannot be registered still gets its event written: the event viewer then shows its
// text after a note that the description cannot be found.
std::string WriteApplicationEvent(const ApplicationEvent& event);
