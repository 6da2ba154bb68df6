/*
 * Checks a port text byte by byte: null is refused, an empty text passes.
 */
#include "prep/PortName.h"

#include <cstring>

const char kUnsafePortNameMessage[] = "The port name contains characters that are not allowed";

bool IsSafePortName(const char* text) {
    if (text == nullptr)
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        // Unsigned, since a signed char from 128 up would count as below 32.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c == 127 || std::strchr("&|<>^%\"", c) != nullptr)
            return false;
    }
    return true;
}
