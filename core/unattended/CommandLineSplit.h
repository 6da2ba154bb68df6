// Splitting a Windows command line into arguments, portably.
#pragma once

#include <string>
#include <vector>

// Tells whether a byte starts a double-byte character in the caller's ANSI code page (IsDBCSLeadByte on
// Windows). nullptr: no byte does (UTF-8 and the single-byte code pages).
using LeadBytePredicate = bool (*)(unsigned char byte);

// Splits `commandLine` the way CommandLineToArgvW does, so an argument means here what it means to every
// other Windows program:
// - blanks (space, tab) outside quotes separate arguments; a run of them is one separator;
// - a quote outside quotes opens a quoted part and one inside closes it; quoted parts join the characters
//   around them into one argument, so `"C:\My logs\a.log"` is one argument and `""` an empty one;
// - 2n backslashes before a quote give n backslashes and the quote acts as above; 2n+1 give n backslashes
//   and a literal quote; backslashes before anything else are literal (`C:\logs\` stays as it is);
// - inside quotes, `""` gives a literal quote and ends the quoted part; in general every third quote of a run
//   is literal (the rule of CommandLineToArgvW, not of the newer C runtimes).
// With `skipProgramName`, the line starts with the program's name, which follows its own rule: when it
// starts with a quote it runs to the next quote, else to the first blank; backslashes mean nothing there.
// Without a lead-byte predicate a byte 0x5C is always a backslash. In a double-byte code page (Japanese,
// Chinese, Korean) it is also the second byte of many characters: pass the predicate so those stay part of
// their character and never escape the quote after them.
std::vector<std::string> SplitCommandLine(const char* commandLine, bool skipProgramName,
                                          LeadBytePredicate isLeadByte = nullptr);
