// Renaming a staged file or folder aside before it is deleted: a handle that another program (an indexer, a
// scanner) holds on it with delete sharing then keeps only that name taken, never the staged one.
#pragma once

#include <string>

// Renames what lies at `path` to a new, unused name beside it (`aside`): "<path>.<process>-<tick>-<n>.old",
// a few names tried. A rename never follows anything: whatever a folder holds, or wherever a link in it
// leads, stays as it is. False when it cannot be moved (another program holds it without delete sharing, the
// new name does not fit the path calls, or every name tried is taken).
bool MoveAside(const std::wstring& path, std::wstring& aside);
