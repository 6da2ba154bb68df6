// A wide text from a Windows query of the common shape (GetFullPathNameW, GetLongPathNameW, GetTempPathW,
// GetFinalPathNameByHandleW, ...): the query writes into the buffer it is given and answers the length
// without the terminator, or, when the buffer is too small, the size it needs with it; 0 when it fails.
#pragma once

#include <windows.h>

#include <string>

// Asks `query(buffer, size)` with MAX_PATH + 1 characters first, then with the size it says it needs, at most
// `attempts` times in all (what it names can grow between two calls). Empty when the query fails or never
// fits.
template <class Query> std::wstring GrownText(Query query, int attempts) {
    std::wstring text(MAX_PATH + 1, L'\0');
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const DWORD length = query(&text[0], static_cast<DWORD>(text.size()));
        if (length == 0)
            return std::wstring();
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length + 1); // the answer was the size it needs
    }
    return std::wstring();
}
