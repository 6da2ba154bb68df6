// The arguments as the program read them from the system's wide command line: each in its exact ANSI form,
// or marked as having none.
#pragma once

#include "core/unattended/UnattendedRequest.h"

#include <string>
#include <vector>

struct ReadArgument {
    std::string text;  // the exact ANSI form; where there is none, a form to show ('?' for what has none)
    bool exact = true; // false: a character has no form of its own in the code page
};

// Parses the arguments as ParseCommandLine does, but never acts on one without an exact ANSI form: its
// best-fit look-alike would name another file or folder ("C:\logs＼..\x" read as "C:\logs\..\x"). On a line
// with a switch (or where such an argument itself looks like one) the line is refused and the problem names
// the first such argument by its position; a line of words alone stays the interactive program's, whose words
// are ignored as always.
UnattendedRequest ParseReadArguments(const std::vector<ReadArgument>& arguments);
