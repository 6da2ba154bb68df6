// File helpers for the end-to-end tests: scratch folders, the copy of the sample package, reading results.
// Paths are Windows paths; a Unix path (from the build) is reached through Wine's drive Z:.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// "/work/x" as Wine's "Z:\work\x"; a path with a drive letter comes back unchanged.
std::string ToWindowsPath(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);
// The wide form of one of the test's own texts, which are ANSI, as the program's are.
std::wstring Widen(const std::string& text);
// The value of an environment variable of this process; empty when it is not set.
std::string EnvironmentVariable(const char* name);

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// Creates the folder and any missing parents.
bool CreateFolders(const std::string& path);
// Removes a file or a folder with everything in it. True when nothing is left.
bool DeleteTree(const std::string& path);
// Copies a folder with everything in it; `to` is created.
bool CopyTree(const std::string& from, const std::string& to);
// The whole file, byte for byte.
bool ReadWholeFile(const std::string& path, std::string* content);
bool WriteWholeFile(const std::string& path, const std::string& content);
// The names in a folder (not "." or ".."), sorted; empty when the folder is missing or empty.
std::vector<std::string> ListFolder(const std::string& path);

} // namespace e2e
