#include "core/prep/PortName.h"

#include <cstring>

const char kUnsafePortNameMessage[] = "The port name contains characters that are not allowed";

// Only what port names are made of: the name reaches the install batch's text as #PORT#, where any other
// character of the command processor's (& | < > ^ % " ( ) !) could end a command or start one. Bytes from 128
// up are the code page's own letters (a port named in the user's language); the command processor interprets
// none of them.
bool IsSafePortName(const char* text) {
    if (text == nullptr)
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 128;
        if (!letterOrDigit && std::strchr(" :._-\\/", static_cast<char>(c)) == nullptr)
            return false;
    }
    return true;
}

std::string PortNameRefusal(const std::string& port) {
    if (port.size() > kMaxPortNameChars)
        return "The port name is longer than " + std::to_string(kMaxPortNameChars) + " characters";
    if (!IsSafePortName(port.c_str()))
        return kUnsafePortNameMessage;
    return std::string();
}
