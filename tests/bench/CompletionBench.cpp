// Completion latency: from the moment the uninstall batch ends to the moment the sequence sets the bar to
// 100. Runs the real DriverSequences::OnUninstall with the real Win32SystemServices in a scratch package
// whose uninstall batch runs BenchSleep for a chosen time and ends off the one-second grid of the wait's
// slices (a wait that sat out its slice would show up as hundreds of milliseconds). The batch's end is the
// exit time the system records for its process (GetProcessTimes); the bar's 100 is stamped by a timestamping
// InstallerUi. Prints one line per round:
//   completion <round> <latency milliseconds> <batch run milliseconds>
#include "core/sequences/DriverSequences.h"
#include "core/system/InstallerUi.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32SystemServices.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// 72 mm: the fourth radio button.
constexpr int kBenchHeadSize = 3;
const char kBenchProbeName[] = "Brovalin72mm.gpd";
// Batch run times that end in different parts of a one-second slice.
constexpr int kBatchMilliseconds[] = {300, 1250, 2600, 700, 1900};
constexpr int kOtherMakersInfs = 40;
constexpr int kFirstBenchInfNumber = 9000;

long long PreciseNow() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

long long ToTicks(const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Only the bar's positions matter here; every other request of the windows is answered as a user would
// who picked 72 mm.
class TimestampingUi : public InstallerUi {
public:
    MessageAnswer ShowMessage(const char* text, MessageButtons) override {
        std::fprintf(stderr, "unexpected message: %s\n", text);
        ++m_messages;
        return MessageAnswer::Ok;
    }
    void HideMainWindow() override {}
    void RestoreMainWindow() override {}
    bool AskForPort(const std::vector<std::string>&, std::string&) override { return false; }
    void OpenProgressWindow() override {}
    void SetInstallProgress(int position) override {
        if (position == 100 && m_completedAt == 0)
            m_completedAt = PreciseNow();
    }
    void DestroyProgressWindow() override {}

    long long CompletedAt() const { return m_completedAt; }
    int Messages() const { return m_messages; }

private:
    long long m_completedAt = 0;
    int m_messages = 0;
};

// A system library the bench cannot load ends the run, with the reason on the error stream.
class FatalErrorToStderr : public FatalErrorReporter {
public:
    [[noreturn]] void Fail(const char* message) override {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
};

// The real services, which also keep a handle of the batch's process so its exit time can be read after the
// sequence has closed its own.
class ObservedSystem : public SystemServices {
public:
    ObservedSystem() : m_real(m_fatalError) {}

    TempFolderResult GetTempFolder(char* buffer, size_t size) override {
        return m_real.GetTempFolder(buffer, size);
    }
    bool GetSystemFolder(char* buffer, size_t size) override { return m_real.GetSystemFolder(buffer, size); }
    CreateFolderResult CreateFolder(const char* path) override { return m_real.CreateFolder(path); }
    bool Exists(const char* path) override { return m_real.Exists(path); }
    RemoveResult RemoveFile(const char* path) override { return m_real.RemoveFile(path); }
    bool CopyToNewFile(const char* from, const char* to) override { return m_real.CopyToNewFile(from, to); }
    StagingFolder MakeStagingFolder(const char* path) override { return m_real.MakeStagingFolder(path); }
    GuardResult TakeInstallationGuard(std::unique_ptr<HeldResource>& held) override {
        return m_real.TakeInstallationGuard(held);
    }
    WindowsVersion QueryVersion() override { return m_real.QueryVersion(); }
    std::unique_ptr<InputStream> OpenForReading(const char* path) override {
        return m_real.OpenForReading(path);
    }
    OpenedForReading OpenToLook(const char* path) override { return m_real.OpenToLook(path); }
    std::unique_ptr<OutputStream> CreateNewFile(const char* path) override {
        return m_real.CreateNewFile(path);
    }
    std::unique_ptr<StartedProcess> StartHidden(const HiddenStart& start) override {
        std::unique_ptr<StartedProcess> started = m_real.StartHidden(start);
        // The uninstall batch is the one the bench times.
        if (started && start.redirectionOff)
            OpenNewestChild();
        return started;
    }
    bool GetInfFileList(char* buffer, size_t size, size_t* required) override {
        return m_real.GetInfFileList(buffer, size, required);
    }
    std::unique_ptr<InfFile> OpenInf(const char* name) override { return m_real.OpenInf(name); }
    bool UninstallOemInf(const char* name) override { return m_real.UninstallOemInf(name); }
    PortList EnumeratePorts() override { return m_real.EnumeratePorts(); }
    SpoolerService QuerySpooler() override { return m_real.QuerySpooler(); }
    void Pause(unsigned milliseconds) override { m_real.Pause(milliseconds); }

    // The batch process's start and exit times; false when it was not found or has not ended.
    bool BatchTimes(long long& startedAt, long long& endedAt) const {
        if (!m_batch)
            return false;
        FILETIME creation, exit, kernel, user;
        if (!::GetProcessTimes(m_batch->get(), &creation, &exit, &kernel, &user) || ToTicks(exit) == 0)
            return false;
        startedAt = ToTicks(creation);
        endedAt = ToTicks(exit);
        return true;
    }

private:
    // The batch is the command interpreter our process just started.
    void OpenNewestChild() {
        m_batch.reset();
        const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot.valid())
            return;
        PROCESSENTRY32 entry;
        entry.dwSize = sizeof(entry);
        for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
             more = ::Process32Next(snapshot.get(), &entry)) {
            if (entry.th32ParentProcessID == ::GetCurrentProcessId() &&
                lstrcmpiA(entry.szExeFile, "cmd.exe") == 0) {
                const HANDLE batch = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                                   entry.th32ProcessID);
                if (batch != nullptr) {
                    m_batch.emplace(batch);
                    break;
                }
            }
        }
    }

    FatalErrorToStderr m_fatalError;
    Win32SystemServices m_real;
    std::optional<UniqueHandle> m_batch; // once found; emplaced, since a handle owner is never moved
};

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// The driver the uninstall looks for, in the spooler's x64 folder.
std::string PlaceInstalledDriver() {
    char system[MAX_PATH];
    ::GetSystemDirectoryA(system, MAX_PATH);
    std::string folder = std::string(system) + "\\spool";
    for (const char* part : {"\\drivers", "\\x64", "\\3"}) {
        folder += part;
        ::CreateDirectoryA(folder.c_str(), nullptr);
    }
    const std::string driver = folder + "\\" + kBenchProbeName;
    return WriteText(driver, "*% bench driver\r\n") ? driver : std::string();
}

std::string InfPath(int number) {
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\inf\\oem" + std::to_string(number) + ".inf";
}

bool WriteOemInf(int number, const char* provider) {
    return WriteText(InfPath(number),
                     std::string("[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                                 "Provider=%Maker%\r\n\r\n[Strings]\r\nMaker=\"") +
                         provider + "\"\r\n");
}

std::string SleeperPath() {
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    return path.substr(0, path.find_last_of('\\') + 1) + "BenchSleep.exe";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s <rounds>  (run in a scratch folder; it writes Brovalin\\uninstall.bat)\n",
                     argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    ::CreateDirectoryA("Brovalin", nullptr);
    for (int i = 1; i <= kOtherMakersInfs; ++i) {
        if (!WriteOemInf(kFirstBenchInfNumber + i, "Other Devices Inc.")) {
            std::fprintf(stderr, "cannot write the other makers' INF files\n");
            return 1;
        }
    }
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int batchMilliseconds =
            kBatchMilliseconds[(round - 1) % (sizeof kBatchMilliseconds / sizeof(int))];
        const std::string driver = PlaceInstalledDriver();
        const std::string batch = "@echo off\r\n\"" + SleeperPath() + "\" " +
                                  std::to_string(batchMilliseconds) + "\r\ndel /f /q \"" + driver + "\"\r\n";
        if (driver.empty() || !WriteText("Brovalin\\uninstall.bat", batch) ||
            !WriteOemInf(kFirstBenchInfNumber, "Brovalin System ApS")) {
            std::fprintf(stderr, "cannot prepare the scratch package\n");
            return 1;
        }

        ObservedSystem system;
        TimestampingUi ui;
        DriverSequences sequences(system, ui);
        ActionRequest request;
        request.headSize = kBenchHeadSize;
        request.packageFolder = "Brovalin";
        sequences.OnUninstall(request);

        long long startedAt = 0;
        long long endedAt = 0;
        if (!system.BatchTimes(startedAt, endedAt) || ui.CompletedAt() == 0 || ui.Messages() != 0 ||
            ::GetFileAttributesA(InfPath(kFirstBenchInfNumber).c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "round %d: no batch end, no completion or our INF not purged\n", round);
            ++failures;
            continue;
        }
        std::printf("completion %d %.3f %.3f\n", round, (ui.CompletedAt() - endedAt) / 10000.0,
                    (endedAt - startedAt) / 10000.0);
        std::fflush(stdout);
    }
    for (int i = 0; i <= kOtherMakersInfs; ++i)
        ::DeleteFileA(InfPath(kFirstBenchInfNumber + i).c_str());
    return failures == 0 ? 0 : 1;
}
