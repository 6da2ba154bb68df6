// Where a run of the program stages: a folder of its own under the temporary folder, named Brovalin- and 16
// hexadecimal digits from the system's random source, with the staging folder Brovalin in it. The tests
// find it by that pattern; a test that expects one run folder says so with OneRunFolderIn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

// "Brovalin-" and 16 lower-case hexadecimal digits, as the program names its run folders.
bool IsRunFolderName(const std::string& name);
// The folders in `tempFolder` named as run folders (full paths), oldest first.
std::vector<std::string> RunFolders(const std::string& tempFolder);
// The latest run folder in `tempFolder`; when there is none, a path in `tempFolder` that does not exist.
std::string LatestRunFolder(const std::string& tempFolder);
// The staging folder `<run folder>\Brovalin` of the latest run folder in `tempFolder`; when there is none, a
// path in `tempFolder` that does not exist (PathExists answers false, ListFolder nothing).
std::string StagingFolderIn(const std::string& tempFolder);
// Success when `tempFolder` holds exactly one run folder, given in `runFolder`; else names what it holds.
::testing::AssertionResult OneRunFolderIn(const std::string& tempFolder, std::string* runFolder = nullptr);

} // namespace e2e
