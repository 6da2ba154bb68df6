// Making any text safe to put on one line of the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Returns `text` as it may stand inside one log line, at most `maxChars` characters long:
// - every control byte (below 32, and 127) is shown as a tag, <CR>, <LF>, <TAB> or <1B> in hex, so no text
//   (a file name, a hostile INF's provider name) can end the line early or forge a line of its own. '<' and
//   '>' cannot be in a Windows file name, so a tag never reads as part of a path;
// - bytes 128 to 255 are kept as they are: they are the code page's letters;
// - a longer result is cut before a whole character or tag and ends with "... [cut, N bytes]", N being the
//   length of `text`; when even that marker does not fit, the result is the marker's first maxChars.
// Safe text passes through unchanged, so cutting a line that holds an already cut text changes nothing else.
std::string CutForLog(std::string_view text, size_t maxChars);

// A duration as the log states it, to the tenth of a second below: "12.3 s".
std::string SecondsText(unsigned long long milliseconds);
