// SystemServices: the one narrow door through which the portable core (core/prep/, core/sequences/) reaches
// Windows. No Windows header here: the Win32 implementation is Win32SystemServices.h, the unit tests use
// fakes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// What the version query reports. `queried` is false when the query failed (the record stays zeroed).
struct WindowsVersion {
    bool queried = false;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned productType = 0; // 1 = workstation, 2 = domain controller, 3 = server
};
constexpr unsigned kProductTypeWorkstation = 1;

enum class CreateFolderResult { Created, AlreadyExists, PathNotFound, OtherFailure };

enum class TempFolderResult {
    Found,
    TooLong,          // the folder and its terminator do not fit the buffer
    NotRepresentable, // neither the folder's long nor its short name can be written in the ANSI code page
    NoAcls,           // the folder is on a volume that keeps no access control lists (FAT, exFAT)
    CannotCreate,     // the run's own folder could not be created in it
};

// Held: another program holds the file open without delete sharing (a scanner, the indexer): it can be
// neither deleted nor renamed until that program lets go.
enum class RemoveResult { Removed, NotFound, Failed, Held };

// A file opened in binary mode; line-end translation is the caller's business.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Reads up to `size` bytes; returns how many arrived. 0 means the end of the file or a read error.
    virtual size_t Read(void* buffer, size_t size) = 0;
};

// Why a file could not be opened for reading.
enum class ReadRefusal {
    None,             // opened
    NotFound,         // no file of that name, or a folder on its way is missing
    SharingViolation, // another program holds it open without sharing it for reading
    AccessDenied,
    TimedOut, // the open did not come back within kLookWaitMilliseconds: another program's hold
    Other,
};
// The longest an open for a look waits: another program's opportunistic lock on the file makes an open wait
// until that program lets go, which it may never do.
constexpr unsigned kLookWaitMilliseconds = 5000;
struct OpenedForReading {
    std::unique_ptr<InputStream> stream; // set when opened
    ReadRefusal refusal = ReadRefusal::None;
    unsigned long systemError = 0; // the system's own error code, where it gave one
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // False when not every byte could be written (or handed to the system).
    virtual bool Write(const void* data, size_t size) = 0;
    // Hands what is still buffered to the system; false when it did not take every byte. The stream is
    // finished either way.
    virtual bool Close() = 0;
};

// Why the installation guard was not taken.
enum class GuardResult {
    Taken,
    Busy,         // another installation holds it: it ends, and a retry then succeeds
    OtherAccount, // a program of another account made the name its own: no retry helps
};

enum class WaitOutcome { Ended, StillRunning, Failed };

// A started batch file. The handle is closed when the object goes.
class StartedProcess {
public:
    virtual ~StartedProcess() = default;
    // Waits at most one second for the process to end, handling the thread's window messages as they arrive
    // meanwhile, so the windows answer at once.
    virtual WaitOutcome WaitOneSlice() = 0;
    // After Ended: how the process ended. `known` is false when the system cannot tell.
    struct Result {
        bool known = false;
        unsigned long exitCode = 0;
        unsigned long long runMilliseconds = 0;
    };
    virtual Result Ended() = 0;
};

// Receives what a started program writes to its standard output and error, as it arrives.
class ProcessOutput {
public:
    virtual ~ProcessOutput() = default;
    virtual void Take(const char* bytes, size_t count) = 0;
};

// A program started hidden, by its full path: never searched for, never resolved through a file association.
struct HiddenStart {
    const char* program = nullptr;     // the full path of the program started
    const char* commandLine = nullptr; // the whole command line it reads, its own name first
    // Its current folder, where the command processor looks first for a command named without a path: the
    // staging folder, which only administrators can write to.
    const char* workingFolder = nullptr;
    // TEMP and TMP in its environment (the program's own, with these set, and with the command processor told
    // not to search its current folder for commands).
    const char* tempFolder = nullptr;
    // WOW64 file-system redirection off for the start only, so that a 32-bit program on 64-bit Windows starts
    // the native program of that path; everything else runs as the system set it.
    bool redirectionOff = false;
    // Where its output goes, through a pipe that is the only handle of ours it inherits; nullptr: its output
    // is not taken and it inherits no handle at all.
    ProcessOutput* output = nullptr;
};

// Something the system holds for us until the object goes: the machine-wide guard against a second
// installation.
class HeldResource {
public:
    virtual ~HeldResource() = default;
};

// What became of the request for a staging folder of the run's own.
enum class StagingFolderStatus {
    Ready,        // created anew with its protected security and held open for the run
    CannotCreate, // the temporary folder is missing, or the folder could not be created
    Changed,      // the name was taken, or what is held is not the plain, protected folder created
};
// The staging folder of the run, held open without delete sharing while the object lives: from the run's
// first action that stages to its end, every action stages into this one folder. Between two actions it is
// emptied while held, never deleted and made anew: a folder that a scanner or the indexer still has open is
// only marked for deletion, its name stays taken, and the next action could not make it again. Let go, the
// folder stays where it is with what was staged in it (an action that ends the run leaves it for whoever
// looks afterwards).
class HeldStagingFolder {
public:
    virtual ~HeldStagingFolder() = default;
    // Deletes everything in the folder, which stays, held and ours. A file another program holds with delete
    // sharing is renamed aside first, so that its name is free at once. Answers what could not be deleted (a
    // file another program holds without delete sharing, a read-only one), by its path; empty when nothing
    // stays.
    virtual std::vector<std::string> Empty() = 0;
};
struct StagingFolder {
    StagingFolderStatus status = StagingFolderStatus::CannotCreate;
    std::unique_ptr<HeldStagingFolder> held; // set when Ready
};

// One loaded INF file; closed when the object goes.
class InfFile {
public:
    virtual ~InfFile() = default;
    // The text of `key` in `section`, into `buffer` of `size` bytes (terminator included). False when the
    // section or key is missing or the text does not fit.
    virtual bool ReadLineText(const char* section, const char* key, char* buffer, size_t size) = 0;
};

// The local printer ports, or why there are none to show.
enum class PortListStatus {
    Listed,            // `names` holds every port, in the order the system lists them (possibly none)
    SpoolerNotRunning, // the Print Spooler did not answer
    Failed,            // any other failure of the listing
};
struct PortList {
    PortListStatus status = PortListStatus::Failed;
    std::vector<std::string> names;
};

// The Print Spooler service as the service manager tells it; Unknown where it cannot be asked.
enum class SpoolerState { Running, Starting, Stopped, Other, Unknown }; // Other: stopping, pausing, paused
enum class SpoolerStartType { Automatic, Manual, Disabled, Unknown };
struct SpoolerService {
    SpoolerState state = SpoolerState::Unknown;
    SpoolerStartType startType = SpoolerStartType::Unknown;
};

class SystemServices {
public:
    virtual ~SystemServices() = default;

    // The run's own temporary folder, ending in a backslash, in the ANSI code page: a folder with an
    // unpredictable name directly under the user's temporary folder (its short form where the long one has
    // characters outside the code page), named at the first call and created, with the protected security of
    // the staging folder, together with the staging folder; held for the program's life. Every later call
    // answers the same. The buffer's content is unspecified unless Found.
    virtual TempFolderResult GetTempFolder(char* buffer, size_t size) = 0;
    // The system folder (for example C:\Windows\system32), no final backslash. False when it does not fit.
    virtual bool GetSystemFolder(char* buffer, size_t size) = 0;

    virtual CreateFolderResult CreateFolder(const char* path) = 0;
    // True when a file or folder of that name exists.
    virtual bool Exists(const char* path) = 0;
    // Removes a file, so that a handle another program holds on it never reaches the file written next: a
    // file held with delete sharing is renamed aside and its name is free at once.
    virtual RemoveResult RemoveFile(const char* path) = 0;
    // Copies to a new file; false on any failure, an existing destination included.
    virtual bool CopyToNewFile(const char* from, const char* to) = 0;
    // The staging folder of this run, in the run's own temporary folder (created first where it is not yet):
    // created with its protected security in one step and held open without delete sharing. See
    // StagingFolderStatus.
    virtual StagingFolder MakeStagingFolder(const char* path) = 0;
    // The machine-wide guard that lets only one installation run at a time. `held` is set when taken.
    virtual GuardResult TakeInstallationGuard(std::unique_ptr<HeldResource>& held) = 0;
    virtual WindowsVersion QueryVersion() = 0;

    // nullptr when the file cannot be opened.
    virtual std::unique_ptr<InputStream> OpenForReading(const char* path) = 0;
    // Opens a file for reading as a look at it (a description file another program may hold): waits at most
    // kLookWaitMilliseconds, and tells why it could not be opened.
    virtual OpenedForReading OpenToLook(const char* path) = 0;
    // Creates a new file; nullptr when it cannot be created, also when it exists.
    virtual std::unique_ptr<OutputStream> CreateNewFile(const char* path) = 0;

    // Starts a program hidden (see HiddenStart). nullptr when it cannot be started.
    virtual std::unique_ptr<StartedProcess> StartHidden(const HiddenStart& start) = 0;

    // The INF file names of the system's INF folder as a list of NUL-ended names closed by an empty name,
    // exactly as the setup API's list query gives it. With no buffer (nullptr, 0) it only reports the size.
    // `required` receives the size the system says the list needs.
    virtual bool GetInfFileList(char* buffer, size_t size, size_t* required) = 0;
    // nullptr when the INF cannot be opened.
    virtual std::unique_ptr<InfFile> OpenInf(const char* name) = 0;
    // Uninstalls an OEM INF from the driver store, also when a device still uses it. True when it was
    // removed.
    virtual bool UninstallOemInf(const char* name) = 0;

    // The local machine's printer ports.
    virtual PortList EnumeratePorts() = 0;

    // The Print Spooler service's state and start type; needs no administrative rights.
    virtual SpoolerService QuerySpooler() = 0;
    // Waits that long, doing nothing else: the pause between two looks at a spooler that is starting.
    virtual void Pause(unsigned milliseconds) = 0;
};
