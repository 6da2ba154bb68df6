// The program's command line, read in its wide form: the ANSI form would hand over best-fit look-alikes.
#pragma once

#include "core/unattended/ReadArguments.h"

#include <string>
#include <vector>

// The arguments after the program's name, split as every Windows program splits them, each in its exact ANSI
// form or marked as having none.
std::vector<ReadArgument> ReadCommandLineArguments();

// The whole command line to show in a log ('?' for what the code page cannot spell).
std::string ShownCommandLine();
