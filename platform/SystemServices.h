// SystemServices: the one narrow door through which the portable core (prep/, sequences/) reaches Windows.
// No Windows header here: the Win32 implementation lives in Win32SystemServices.*, the unit tests use fakes.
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

// A file opened in binary mode; line-end translation is the caller's business.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Reads up to `size` bytes; returns how many arrived. 0 means the end of the file or a read error.
    virtual size_t Read(void* buffer, size_t size) = 0;
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Write errors are not reported: the callers never act on them.
    virtual void Write(const void* data, size_t size) = 0;
};

enum class WaitOutcome { Ended, StillRunning, Failed };

// A started batch file. The handle is closed when the object goes.
class StartedProcess {
public:
    virtual ~StartedProcess() = default;
    // Waits at most one second for the process to end.
    virtual WaitOutcome WaitOneSlice() = 0;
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

class SystemServices {
public:
    virtual ~SystemServices() = default;

    // The user's temporary folder, ending in a backslash. False when it does not fit `size` bytes with its
    // terminator (the buffer's content is then unspecified).
    virtual bool GetTempFolder(char* buffer, size_t size) = 0;
    // The system folder (for example C:\Windows\system32), no final backslash. False when it does not fit.
    virtual bool GetSystemFolder(char* buffer, size_t size) = 0;

    virtual CreateFolderResult CreateFolder(const char* path) = 0;
    // True when a file or folder of that name exists.
    virtual bool Exists(const char* path) = 0;
    // Copies, replacing an existing destination. False on any failure.
    virtual bool CopyFileReplacing(const char* from, const char* to) = 0;
    virtual WindowsVersion QueryVersion() = 0;

    // nullptr when the file cannot be opened.
    virtual std::unique_ptr<InputStream> OpenForReading(const char* path) = 0;
    // Creates or truncates; nullptr when the file cannot be created.
    virtual std::unique_ptr<OutputStream> OpenForWriting(const char* path) = 0;

    // Starts a batch file hidden through the shell's default action. nullptr when the shell refuses; a
    // process whose handle the shell did not return answers every wait with Failed.
    virtual std::unique_ptr<StartedProcess> StartThroughShellHidden(const char* path) = 0;
    // Switches WOW64 file-system redirection off for this thread, where the system has the switch. It is
    // never switched back on.
    virtual void DisableFileSystemRedirection() = 0;
    // Starts a batch file hidden as a new process. nullptr when it cannot be started.
    virtual std::unique_ptr<StartedProcess> StartProcessHidden(const char* path) = 0;
    // Removes and dispatches every queued window message of this thread.
    virtual void PumpMessages() = 0;

    // The INF file names of the system's INF folder as a list of NUL-ended names closed by an empty name,
    // exactly as the setup API's list query gives it. With no buffer (nullptr, 0) it only reports the size.
    // `required` receives the size the system says the list needs.
    virtual bool GetInfFileList(char* buffer, size_t size, size_t* required) = 0;
    // nullptr when the INF cannot be opened.
    virtual std::unique_ptr<InfFile> OpenInf(const char* name) = 0;
    // Uninstalls an OEM INF from the driver store, also when a device still uses it. The result is not used.
    virtual void UninstallOemInf(const char* name) = 0;

    // The local machine's printer ports.
    virtual PortList EnumeratePorts() = 0;
};
