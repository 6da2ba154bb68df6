// The names a staged file or folder is renamed to before it is deleted: a handle that another program (an
// indexer, a scanner) holds on it with delete sharing then keeps only that name taken, never the staged one.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// How many such names are tried before a move aside is given up.
constexpr int kAsideNameAttempts = 8;

// ".<process>-<tick>-<attempt>.old" in hexadecimal: plain ASCII, a name no staged file has, another for each
// attempt.
inline std::string AsideSuffix(int attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lx-%lx-%d.old", ::GetCurrentProcessId(), ::GetTickCount(),
                  attempt);
    return suffix;
}
