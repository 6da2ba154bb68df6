// The environment block of a started program: the program's own variables, with some set to new values.
// Portable (the unit tests build it with char, Windows with wchar_t): no Windows header here.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace environment_block {

template <class Char> Char FoldAscii(Char c) {
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// The entry's name: up to its first '=' after the first character ("=C:=C:\x" is the current folder of C:,
// named "=C:").
template <class Char> std::basic_string<Char> NameOf(const std::basic_string<Char>& entry) {
    const size_t equals = entry.find(Char('='), 1);
    return entry.substr(0, equals);
}

// Windows compares variable names without regard to case, and keeps a block sorted by them.
template <class Char> int CompareNames(const std::basic_string<Char>& a, const std::basic_string<Char>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const Char x = FoldAscii(a[i]);
        const Char y = FoldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace environment_block

// `block` (entries "NAME=value", each closed by a NUL, the block by an empty one; nullptr: no variables) with
// each of `settings` set: an entry of that name (in any case) gets the new value where it stands, a missing
// one is inserted where the order of names puts it. The result is a whole block, closed by its empty entry.
template <class Char>
std::basic_string<Char>
EnvironmentWith(const Char* block,
                const std::vector<std::pair<std::basic_string<Char>, std::basic_string<Char>>>& settings) {
    using String = std::basic_string<Char>;
    std::vector<String> entries;
    for (const Char* entry = block; entry != nullptr && *entry != 0; entry += entries.back().size() + 1)
        entries.emplace_back(entry);
    for (const auto& setting : settings) {
        const String entry = setting.first + Char('=') + setting.second;
        size_t at = 0;
        int order = 1;
        for (; at < entries.size(); ++at) {
            // The hidden "=C:" entries stand first, before every name.
            if (entries[at][0] == Char('='))
                continue;
            order = environment_block::CompareNames(environment_block::NameOf(entries[at]), setting.first);
            if (order >= 0)
                break;
        }
        if (at < entries.size() && order == 0)
            entries[at] = entry;
        else
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    String whole;
    for (const String& entry : entries) {
        whole += entry;
        whole += Char(0);
    }
    whole += Char(0);
    return whole;
}
