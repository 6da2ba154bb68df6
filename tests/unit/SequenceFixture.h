// A machine for the sequence tests: a driver package in the current folder, an existing temporary folder, a
// Windows 7 workstation, and the main dialog's sequences wired to the fakes.
#pragma once

#include "core/prep/DriverFileNames.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/DriverSequences.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/FakeUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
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

    // Whether lines beginning with `earlier` and with `later` both appear, every one of the first kind before
    // every one of the second.
    ::testing::AssertionResult AllBefore(const std::string& earlier, const std::string& later) const {
        const size_t last = transcript.Last(earlier);
        const size_t first = transcript.First(later);
        if (last != Transcript::npos && first != Transcript::npos && last < first)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not every \"" << earlier << "\" line comes before every \""
                                             << later << "\" line" << Shown();
    }

    // The guard is taken before anything else and released after everything else, once each.
    ::testing::AssertionResult GuardSpansTheRun() const {
        const std::vector<std::string>& lines = transcript.lines;
        if (!lines.empty() && lines.front() == "take guard" && lines.back() == "release guard" &&
            transcript.Only("take guard").size() == 1 && transcript.Only("release guard").size() == 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the guard does not span the run once" << Shown();
    }

    // Once the bar stands at 100 the run only lets go of what it holds.
    ::testing::AssertionResult NothingFollowsTheCompletion() const {
        const size_t completed = transcript.First("progress 100");
        if (completed == Transcript::npos)
            return ::testing::AssertionFailure() << "the bar never completes" << Shown();
        for (size_t index = completed + 1; index < transcript.lines.size(); ++index)
            if (transcript.lines[index].compare(0, 8, "release ") != 0)
                return ::testing::AssertionFailure()
                       << "\"" << transcript.lines[index] << "\" follows the completion" << Shown();
        return ::testing::AssertionSuccess();
    }

    // The bar only climbs, through positions of its own, and ends completed.
    ::testing::AssertionResult BarClimbsToCompletion() const {
        const std::vector<int> positions = transcript.Positions();
        if (!positions.empty() && positions.back() == 100 &&
            std::adjacent_find(positions.begin(), positions.end(), std::greater_equal<int>()) ==
                positions.end())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the bar goes " << ::testing::PrintToString(positions);
    }

    // A file the run writes (a "create" line, or a "copy" line's target) and where in the transcript it does.
    struct Write {
        std::string path;
        size_t index;
    };
    std::vector<Write> Writes() const {
        std::vector<Write> writes;
        for (size_t index = 0; index < transcript.lines.size(); ++index) {
            const std::string& line = transcript.lines[index];
            const size_t arrow = line.find(" -> ");
            if (line.compare(0, 7, "create ") == 0)
                writes.push_back({line.substr(7), index});
            else if (line.compare(0, 5, "copy ") == 0 && arrow != std::string::npos)
                writes.push_back({line.substr(arrow + 4), index});
        }
        return writes;
    }

    // Nothing is removed, written or made before the staging folder is; each file is removed before it is
    // written, so no file someone else left there is used; and all of them are written before `start`.
    void ExpectStagedAfreshBefore(const std::string& start) const {
        SCOPED_TRACE(Shown());
        const size_t folderMade = transcript.First("make staging folder ");
        ASSERT_NE(folderMade, Transcript::npos);
        for (const char* step : {"remove ", "create ", "copy ", "mkdir "})
            EXPECT_LT(folderMade, transcript.First(step)) << step;
        const size_t started = IndexOf(start);
        ASSERT_LT(started, transcript.lines.size()) << start;
        for (const Write& write : Writes()) {
            EXPECT_LT(IndexOf("remove " + write.path), write.index) << write.path;
            EXPECT_LT(write.index, started) << write.path;
        }
    }

    // The whole transcript, for a failure's message.
    std::string Shown() const {
        std::string shown = "\nThe transcript:";
        for (const std::string& line : transcript.lines)
            shown += "\n  " + line;
        return shown;
    }

    // Where in the transcript a line first appears; the transcript's length when it does not.
    size_t IndexOf(const std::string& line) const {
        size_t index = 0;
        while (index < transcript.lines.size() && transcript.lines[index] != line)
            ++index;
        return index;
    }
};
