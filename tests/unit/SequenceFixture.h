// A machine for the sequence tests: a driver package in the current folder, an existing temporary folder, a
// Windows 7 workstation, and the main dialog's sequences wired to the fakes.
#pragma once

#include "core/prep/DriverFileNames.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/DriverSequences.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/FakeUi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, ActionStatus status) {
    const char* const names[] = {"Done", "NothingToDo",           "Cancelled",
                                 "Busy", "BlockedByOtherAccount", "Failed"};
    return out << names[static_cast<int>(status)];
}

class SequenceFixture : public ::testing::Test {
protected:
    // The package's templates: every token on one line, so a staged file shows what was filled in.
    static constexpr const char* kInstallTemplate = "install #MM# #DOTS# on [#PORT#]\n";
    static constexpr const char* kUninstallTemplate = "uninstall #MM# #DOTS# on [#PORT#]\n";
    static constexpr const char* kDescriptionTemplate = "*ModelName: \"Brovalin #MM#mm\"\n*Dots: #DOTS#\n";
    static constexpr const char* kSettingsTemplate = "[Paper]\nWidth=#MM#\n";
    static constexpr const char* kSetupTemplate = "[Version]\nProvider=Brovalin System ApS\n; #PORT#\n";

    Transcript transcript;
    FakeSystem system{transcript};
    FakeUi ui{transcript};
    DriverSequences dlg{system, ui};

    void SetUp() override {
        // The port is the run's own state; every test starts a fresh run.
        std::strcpy(g_szPortName, "USB001");
        system.AddFile("Brovalin\\install.bat", kInstallTemplate);
        system.AddFile("Brovalin\\uninstall.bat", kUninstallTemplate);
        system.AddFile("Brovalin\\Brovalin.gpd", kDescriptionTemplate);
        system.AddFile("Brovalin\\Brovalin.ini", kSettingsTemplate);
        system.AddFile("Brovalin\\Brovalin.inf", kSetupTemplate);
        for (const char* architecture : {"AMD64", "IA64", "X86"}) {
            const std::string folder = std::string("Brovalin\\win7\\") + architecture;
            system.AddFolder(folder);
            for (const char* module : {"Brovalin", "kovrel", "pelvanto"})
                system.AddFile(folder + "\\" + module + ".dll", std::string(module) + " for " + architecture);
        }
    }

    // Puts a width's description file where the spooler keeps installed drivers.
    void InstallDriver(const std::string& mm) { system.AddFile(SpoolerFile(mm)); }
    static std::string SpoolerFile(const std::string& mm) {
        return "C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin" + mm + "mm.gpd";
    }

    // The width the front end puts into each request (the main window: its checked radio button), or none.
    std::optional<int> selectedHeadSize;

    // Runs one action of the main dialog with a request for the selected width; keeps its result and answers
    // how it ended.
    ActionStatus Run(DriverSequences::Action action) { return Run(action, WindowRequest(selectedHeadSize)); }
    // What the main window asks: the package beside where it was started, the port from the port dialog; here
    // the fake keeps the steps as well.
    ActionRequest WindowRequest(std::optional<int> headSize) {
        ActionRequest request;
        request.headSize = headSize;
        request.packageFolder = kPackageFolderName;
        request.log = &ui;
        return request;
    }
    ActionStatus Run(DriverSequences::Action action, const ActionRequest& request) {
        actionResult = (dlg.*action)(request);
        return actionResult.status;
    }
    ActionResult actionResult;

    // A temporary folder of `length` characters, ending in a backslash, that exists.
    std::string UseTempFolderOfLength(size_t length) {
        std::string folder = "C:\\";
        folder += std::string(length - folder.size() - 1, 't');
        folder += "\\";
        system.tempFolder = folder;
        system.AddFolder(folder);
        return folder;
    }

    // The transcript's lines from the first one equal to `first` on, at most `count` of them.
    std::vector<std::string> LinesFrom(const std::string& first, size_t count = SIZE_MAX) const {
        std::vector<std::string> result;
        bool found = false;
        for (const std::string& line : transcript.lines) {
            found = found || line == first;
            if (found && result.size() < count)
                result.push_back(line);
        }
        return result;
    }

    // The transcript's line for a batch started through the command processor: what is started, by its full
    // path, and its whole command line.
    static std::string StartOf(const std::string& batch) {
        return "start C:\\Windows\\system32\\cmd.exe | \"C:\\Windows\\system32\\cmd.exe\" /d /v:off /c \"\"" +
               batch + "\"\"";
    }
    // The transcript's lines of batch starts.
    std::vector<std::string> BatchStarts() const {
        return transcript.Only("start C:\\Windows\\system32\\cmd.exe ");
    }

    // Where in the transcript a line first appears; the transcript's length when it does not.
    size_t IndexOf(const std::string& line) const {
        size_t index = 0;
        while (index < transcript.lines.size() && transcript.lines[index] != line)
            ++index;
        return index;
    }
};
