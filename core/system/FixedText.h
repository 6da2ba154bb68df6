// Bounded text building into fixed-size buffers: a text either fits whole or is not built at all.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

// Copies the pieces, in order, into `buffer` of `size` bytes. When the whole text and its terminator do not
// fit, the buffer is left empty and the result is false: a truncated name is never handed on.
inline bool JoinText(char* buffer, size_t size, std::initializer_list<const char*> pieces) {
    if (size == 0)
        return false;
    size_t used = 0;
    for (const char* piece : pieces) {
        const size_t length = std::strlen(piece);
        if (length >= size - used) {
            buffer[0] = '\0';
            return false;
        }
        std::memcpy(buffer + used, piece, length);
        used += length;
    }
    buffer[used] = '\0';
    return true;
}

template <size_t N> bool JoinText(char (&buffer)[N], std::initializer_list<const char*> pieces) {
    return JoinText(buffer, N, pieces);
}
