// The name of a run's own folder in the temporary folder: "Brovalin-" and 16 hexadecimal digits. Portable
// (the unit tests build it with char16_t, Windows with wchar_t): no Windows header here.
#pragma once

#include <cstddef>

namespace run_folder_name {

// Every run's folder begins with it; the random part follows.
constexpr char kPrefix[] = "Brovalin-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kRandomDigits = 16;

template <class Char> bool IsHexDigit(Char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `name`, as the wide listing of a folder returns it, is exactly the shape of a run's folder: the
// prefix and 16 hexadecimal digits, every character plain ASCII, so that it converts to itself in every code
// page and can name nothing but that folder. (Names differ from it in case only where Windows ignores case.)
template <class Char> bool IsRunFolderName(const Char* name) {
    for (size_t i = 0; i < kPrefixLength; ++i) {
        const Char c = name[i];
        const Char expected = static_cast<Char>(kPrefix[i]);
        const bool letter = (expected >= 'a' && expected <= 'z') || (expected >= 'A' && expected <= 'Z');
        if (c != expected && !(letter && (c ^ 0x20) == expected))
            return false;
    }
    for (size_t i = kPrefixLength; i < kPrefixLength + kRandomDigits; ++i) {
        if (!IsHexDigit(name[i]))
            return false;
    }
    return name[kPrefixLength + kRandomDigits] == Char(0);
}

} // namespace run_folder_name
