// In-memory fake of the Windows services: a small file system with Windows path rules (case-insensitive,
// repeated backslashes read as one, relative paths against a current folder, no path of MAX_PATH characters
// or more, as the ANSI file calls take them), scripted batch processes, an INF folder and a port list. Every
// call is recorded in the transcript.
#pragma once

#include "core/system/SystemServices.h"
#include "tests/unit/fakes/Transcript.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// How one started batch behaves.
struct FakeBatch {
    int secondsRunning = 0;        // wait slices that time out before it ends
    bool failsToStart = false;     // the start call itself fails
    bool noProcessHandle = false;  // started, but every wait fails (a shell start without a handle)
    unsigned long exitCode = 0;    // how it ends
    std::function<void()> onStart; // its effect on the system, applied when it starts
    std::string output;            // what it writes, handed on at its end where the output is taken
};

struct FakeInf {
    std::string name;
    std::optional<std::string> provider; // nullopt: no provider line can be read
    bool opens = true;
    bool uninstalls = true; // its removal from the driver store succeeds
};

// How the INF list query answers.
enum class InfListingStyle {
    Windows,    // sizes the list; a buffer too small fails and reports the size needed
    Truncating, // a buffer too small answers success with the size needed and gets the names that fit,
                // closed by an empty name
    Failing,    // every call fails
};

class FakeSystem;

// The staging folder as the fake holds it: "release <path>" when let go, "empty staging folder <path>" when
// emptied (": stays <path>, ..." naming what could not be deleted).
class FakeStagingFolder : public HeldStagingFolder {
public:
    FakeStagingFolder(FakeSystem& system, std::string path) : m_system(system), m_path(std::move(path)) {}
    ~FakeStagingFolder() override;
    std::vector<std::string> Empty() override;

private:
    FakeSystem& m_system;
    std::string m_path;
};

class FakeSystem : public SystemServices {
public:
    explicit FakeSystem(Transcript& transcript);

    // --- Script and state -------------------------------------------------------------------------------
    std::string tempFolder = "C:\\Temp\\";
    TempFolderResult tempFolderAnswer = TempFolderResult::Found; // Found still fails when it does not fit
    std::string systemFolder = "C:\\Windows\\system32";
    std::string currentFolder = "C:\\Work";
    WindowsVersion version{true, 6, 1, kProductTypeWorkstation};
    std::deque<FakeBatch> batches; // one per start, in order; when empty a batch ends at once
    // What the command processor does with each batch file it runs, after the batch's own onStart; nullptr:
    // nothing.
    std::function<void(const std::string& batchFile)> runBatch;
    std::vector<FakeInf> infs; // the INF folder, in listing order
    InfListingStyle infListing = InfListingStyle::Windows;
    // INFs that join the folder right after the next size query: a folder growing between the two calls.
    std::vector<FakeInf> infsArrivingAfterSizeQuery;
    std::vector<std::string> ports; // EnumeratePorts' answer
    PortListStatus portListStatus = PortListStatus::Listed;
    // The spooler service's answers, one per query in order; when they run out, `spooler`.
    std::deque<SpoolerService> spoolerAnswers;
    SpoolerService spooler{SpoolerState::Running, SpoolerStartType::Automatic};
    bool recordWaits = true; // "wait" and "pump" lines (turn off for minute-long runs)

    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, const std::string& content = "");
    void DeleteFromDisk(const std::string& path);
    void SetReadOnly(const std::string& path, bool readOnly = true);
    bool FileExists(const std::string& path) const;
    bool FolderExists(const std::string& path) const;
    // How another program (a scanner, the indexer, another user) holds a file or folder open, and what
    // Windows then refuses us:
    enum class Hold {
        // every sharing mode: a held file is renamed aside and deleted, its name free at once; a held folder
        // is
        // only marked for deletion when removed: its name stays taken, and a folder of that name cannot be
        // made
        // again until the holder lets go
        DeleteSharing,
        // read and write sharing only: the file or folder can be neither deleted nor renamed (RemoveFile
        // answers Held; a folder stays)
        NoDeleteSharing,
        // no sharing at all: as NoDeleteSharing, and every open of ours is refused with a sharing violation
        // (Windows' error 32)
        NoSharing,
        // an opportunistic lock its holder never lets go of: a look at the file times out
        Oplock,
    };
    void HoldElsewhere(const std::string& path, Hold hold);
    // That program lets go: a folder marked for deletion goes.
    void LetGoElsewhere(const std::string& path);
    bool MarkedForDeletion(const std::string& path) const;
    std::string Content(const std::string& path) const;
    // Every file below a folder, as full paths with the spelling they were created with.
    std::vector<std::string> FilesUnder(const std::string& folder) const;
    bool redirectionOff = false;
    // Each start's current folder and TEMP, in order (empty where none was given).
    struct StartFolders {
        std::string working;
        std::string temp;
    };
    std::vector<StartFolders> startFolders;
    // Staging folders that MakeStagingFolder answers with a status other than what the fake file system
    // gives (Ready where nothing lies at the name yet, Changed where something does).
    std::map<std::string, StagingFolderStatus> stagingFolderStatus;
    // Files whose writes stop being taken after this many bytes: a disk that fills up.
    std::map<std::string, size_t> writeLimit;
    std::set<std::string> failingCopies; // copies to these destinations fail although the source exists
    bool guardHeldElsewhere = false;     // another installation holds the installation guard
    bool guardSquatted = false;          // a program of another account made the guard's name its own
    bool guardHeld = false;              // this run holds it

    // --- SystemServices ---------------------------------------------------------------------------------
    TempFolderResult GetTempFolder(char* buffer, size_t size) override;
    bool GetSystemFolder(char* buffer, size_t size) override;
    CreateFolderResult CreateFolder(const char* path) override;
    bool Exists(const char* path) override;
    RemoveResult RemoveFile(const char* path) override;
    bool CopyToNewFile(const char* from, const char* to) override;
    StagingFolder MakeStagingFolder(const char* path) override;
    GuardResult TakeInstallationGuard(std::unique_ptr<HeldResource>& held) override;
    WindowsVersion QueryVersion() override;
    std::unique_ptr<InputStream> OpenForReading(const char* path) override;
    OpenedForReading OpenToLook(const char* path) override;
    std::unique_ptr<OutputStream> CreateNewFile(const char* path) override;
    std::unique_ptr<StartedProcess> StartHidden(const HiddenStart& start) override;
    bool GetInfFileList(char* buffer, size_t size, size_t* required) override;
    std::unique_ptr<InfFile> OpenInf(const char* name) override;
    bool UninstallOemInf(const char* name) override;
    PortList EnumeratePorts() override;
    SpoolerService QuerySpooler() override;
    void Pause(unsigned milliseconds) override;

    Transcript& transcript;

    // Deletes a folder and everything in it; false (and nothing deleted) when a read-only file, or one held
    // elsewhere without delete sharing, is in it. A folder held elsewhere stays (see HoldElsewhere).
    bool RemoveTree(const std::string& path);
    // Deletes what a folder holds, as far as it can (see HoldElsewhere); answers what stays, by its spelling.
    std::vector<std::string> EmptyFolder(const std::string& path);
    // What follows is another program run: a run folder of its own, which holds no staging folder yet.
    void NewProgramRun() { RemoveTree(tempFolder + "Brovalin"); }

    // The key a path is filed under: absolute, lower case, single backslashes, no final backslash.
    std::string Key(const std::string& path) const;

private:
    struct File {
        std::string spelling;
        std::string content;
        bool readOnly = false;
    };
    std::map<std::string, File> m_files;
    std::map<std::string, std::string> m_folders;
    std::map<std::string, Hold> m_heldElsewhere; // by key
    std::set<std::string> m_markedForDeletion;   // folders removed while held with delete sharing

    bool HeldAs(const std::string& key, Hold hold) const;
    bool HeldWithoutDeleteSharing(const std::string& key) const;
    // Removes a folder known to be empty, as RemoveDirectory would; false when it stays under its name.
    bool RemoveEmptyFolder(const std::string& key);

    std::unique_ptr<StartedProcess> Start(const HiddenStart& start);
    bool WithinPathLimit(const std::string& path) const;
    static std::string Parent(const std::string& key);
};
