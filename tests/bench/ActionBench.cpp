// The program's own cost per unattended action: /install 72 and /uninstall 72 against the same staged batches
// run alone by the command processor, in alternating order; and /status in each form against the start of a
// program that does nothing. Every run is a process started and waited for. Prints one line per round and
// figure ("<figure> <round> <measured seconds> <floor seconds>"):
//   action-install, action-uninstall   the program's action / its batch run alone by cmd /c
//   status-plain, status-version, status-package, status-all, status-all-package
//                                      /status in that form, with 72 mm installed / a program that does
//                                      nothing
//   start-imports                      a windowed program with the installer's load-time libraries that
//                                      ends at once / a program that does nothing
//
//   ActionBench.exe <rounds> <program> <package folder> <staged folder> <do-nothing program>
//                   <imports-only program>
#include "tests/bench/BenchClock.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs the command line to its end; the seconds from the start call to the end, or -1. A run that ends with
// another exit code than `expected` is reported and counts as -1.
double TimeRun(const std::string& commandLine, DWORD expected = 0) {
    STARTUPINFOA startup;
    ::ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::string line = commandLine;
    const double start = SecondsNow();
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        std::fprintf(stderr, "cannot start %s\n", commandLine.c_str());
        return -1;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds = SecondsNow() - start;
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (exitCode != expected) {
        std::fprintf(stderr, "%s ended with %lu, not %lu\n", commandLine.c_str(), exitCode, expected);
        return -1;
    }
    return seconds;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: ActionBench <rounds> <program> <package> <staged folder> <do-nothing> "
                             "<imports-only>\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string program = Quoted(argv[2]);
    const std::string package = Quoted(argv[3]);
    const std::string staged = argv[4];
    const std::string nothing = Quoted(argv[5]);
    const std::string importsOnly = Quoted(argv[6]);
    char systemFolder[MAX_PATH];
    ::GetSystemDirectoryA(systemFolder, sizeof systemFolder);
    // The batch as the program starts it: the command processor by its full path, /d /v:off /c.
    const auto batch = [&](const char* name) {
        return Quoted(std::string(systemFolder) + "\\cmd.exe") + " /d /v:off /c \"" +
               Quoted(staged + "\\" + name) + "\"";
    };
    const struct {
        const char* figure;
        std::string arguments;
        DWORD exitCode;
    } statusForms[] = {
        {"status-plain", " /status 72 /quiet", 0},
        {"status-version", " /status 72 /version 1.0.0.1 /quiet", 0},
        {"status-package", " /status 72 /package " + package + " /quiet", 0},
        {"status-all", " /status all /quiet", 0},
        {"status-all-package", " /status all /package " + package + " /quiet", 0},
    };
    for (int round = 1; round <= rounds; ++round) {
        double programInstall = 0, programUninstall = 0, batchInstall = 0, batchUninstall = 0;
        // Alternating which side goes first; each side leaves the width uninstalled.
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (round % 2 == 1)) {
                programInstall = TimeRun(program + " /install 72 /quiet");
                for (const auto& form : statusForms) {
                    const double floor = TimeRun(nothing);
                    std::printf("%s %d %.4f %.4f\n", form.figure, round, TimeRun(program + form.arguments),
                                floor);
                }
                programUninstall = TimeRun(program + " /uninstall 72 /quiet");
                const double floor = TimeRun(nothing);
                std::printf("start-imports %d %.4f %.4f\n", round, TimeRun(importsOnly), floor);
            } else {
                batchInstall = TimeRun(batch("install.bat"));
                batchUninstall = TimeRun(batch("uninstall.bat"));
            }
        }
        std::printf("action-install %d %.4f %.4f\n", round, programInstall, batchInstall);
        std::printf("action-uninstall %d %.4f %.4f\n", round, programUninstall, batchUninstall);
        std::fflush(stdout);
    }
    return 0;
}
