/*
 * Answers the system calls of code under test from maps and queues in memory, so that no real
 * disk, process or service is touched. Files, folders, holds and deletion marks are filed under
 * the normalised text that Key makes of a path, so a lookup must go through Key first. A test sets
 * the scripted answers and the initial disk, the code under test calls the SystemServices
 * overrides, and these note the call in the shared transcript before they decide the answer.
 * Streams, processes and held resources handed out refer back into the FakeSystem or its
 * transcript, so both must outlive them.
 */
#include "tests/unit/fakes/FakeSystem.h"

#include "core/system/TextStreams.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Copies the text with its terminating zero, or leaves the buffer untouched and answers false. The
// size counts the terminator: the 8 characters of "C:\Temp\" need a buffer of 9.
bool CopyOut(const std::string& text, char* buffer, size_t size) {
    if (text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Takes bytes up to its limit, as a disk that fills up takes only part of a write.
class StringOutput : public OutputStream {
public:
    StringOutput(std::string& target, size_t limit) : m_target(target), m_limit(limit) {}
    bool Write(const void* data, size_t size) override {
        // The limit is on the whole file, not on one write. Taking the smaller value first keeps
        // the unsigned subtraction from wrapping once the file is at or past the limit. With a
        // limit of 10 and 8 bytes present, a write of 5 has room for 2: two bytes are appended and
        // the write answers false.
        const size_t room = m_limit - std::min(m_limit, m_target.size());
        m_target.append(static_cast<const char*>(data), std::min(size, room));
        return size <= room;
    }
    bool Close() override { return true; }

private:
    // Refers to the content inside the file's map entry, so what is written shows in Content at
    // once, without waiting for Close. Adding other files leaves the reference valid; the entry
    // itself must stay for as long as the stream is written to.
    std::string& m_target;
    size_t m_limit;
};

// Plays one scripted batch from start to end by counting wait slices; no real time passes. With
// secondsRunning 2 the waits answer StillRunning, StillRunning, Ended, and Ended() reports 2000
// milliseconds.
class FakeProcess : public StartedProcess {
public:
    FakeProcess(FakeSystem& system, FakeBatch batch, ProcessOutput* output)
        : m_system(system), m_batch(std::move(batch)), m_output(output), m_seconds(m_batch.secondsRunning) {}
    Result Ended() override {
        Result result;
        result.known = !m_batch.noProcessHandle;
        result.exitCode = m_batch.exitCode;
        // Uses the count saved at construction, because WaitOneSlice counts the one in m_batch
        // down to zero.
        result.runMilliseconds = static_cast<unsigned long long>(m_seconds) * 1000;
        return result;
    }
    WaitOutcome WaitOneSlice() override {
        if (m_system.recordWaits)
            m_system.transcript.Add("wait");
        // Comes before the countdown, so a batch without a handle fails at each wait and its
        // output is never handed on.
        if (m_batch.noProcessHandle)
            return WaitOutcome::Failed;
        if (m_batch.secondsRunning > 0) {
            --m_batch.secondsRunning;
            return WaitOutcome::StillRunning;
        }
        if (m_output != nullptr && !m_batch.output.empty())
            m_output->Take(m_batch.output.data(), m_batch.output.size());
        // Cleared so that a further wait after the end does not hand the same output on twice.
        m_batch.output.clear();
        return WaitOutcome::Ended;
    }

private:
    FakeSystem& m_system;
    FakeBatch m_batch;
    ProcessOutput* m_output;
    // Must stay declared after m_batch: members are initialised in declaration order, and this one
    // is read from m_batch after the batch has been moved into it.
    int m_seconds;
};

// Works on its own copy of the INF entry, so it stays usable when the list in the system changes
// or the INF is uninstalled while it is open. The destructor notes the close, which lets a test
// check where in the sequence it happened.
class FakeInfFile : public InfFile {
public:
    FakeInfFile(Transcript& transcript, FakeInf inf) : m_transcript(transcript), m_inf(std::move(inf)) {}
    ~FakeInfFile() override { m_transcript.Add("inf close " + m_inf.name); }
    bool ReadLineText(const char* section, const char* key, char* buffer, size_t size) override {
        m_transcript.Add("inf read " + m_inf.name + " " + section + " " + key);
        // Section and key go into the transcript but do not choose the answer: whatever line is
        // asked for, the provider text is returned. It fails when there is no provider or the text
        // does not fit with its terminator.
        return m_inf.provider && CopyOut(*m_inf.provider, buffer, size);
    }

private:
    Transcript& m_transcript;
    FakeInf m_inf;
};

} // namespace

// Starts the disk with the default temp and current folders and their root. CreateFolder and
// CreateNewFile refuse a path whose parent is absent, so a test that works elsewhere has to add
// those folders itself.
FakeSystem::FakeSystem(Transcript& t) : transcript(t) {
    AddFolder("C:\\");
    AddFolder("C:\\Temp");
    AddFolder("C:\\Work");
    AddFolder("C:\\Work\\Brovalin");
}

// Gives different spellings of one path the same map key. With the current folder C:\Work,
// "Brovalin\\A.BAT" with its doubled backslash becomes c:\work\brovalin\a.bat. A relative path is
// resolved at the time of the call, so changing currentFolder changes what it means.
std::string FakeSystem::Key(const std::string& path) const {
    std::string full = path;
    const bool absolute = path.size() >= 2 && path[1] == ':';
    if (!absolute)
        full = currentFolder + "\\" + path;
    std::string key;
    for (char c : full) {
        if (c == '\\' && !key.empty() && key.back() == '\\')
            continue;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which plain char can give for non-ASCII bytes.
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // Stops at three characters so that a drive root keeps its backslash. A bare "C:" gets one
    // below, so both spellings of the root end up as the same key.
    while (key.size() > 3 && key.back() == '\\')
        key.pop_back();
    if (key.size() == 2)
        key.push_back('\\');
    return key;
}

// The ANSI file calls take a path of at most MAX_PATH characters with its terminator, both as given and made
// full against the current folder; a longer one fails however much of it exists.
bool FakeSystem::WithinPathLimit(const std::string& path) const {
    constexpr size_t kMaxPath = 260;
    const bool absolute = path.size() >= 2 && path[1] == ':';
    // The 1 is the backslash that joins the two parts. With the 7 characters of C:\Work, a
    // relative path of 251 characters makes 259 and passes, while 252 makes 260 and fails. Lengths
    // are taken as written, before Key folds repeated backslashes.
    const size_t fullLength = absolute ? path.size() : currentFolder.size() + 1 + path.size();
    return path.size() < kMaxPath && fullLength < kMaxPath;
}

// Expects a key as Key makes it. The parent of c:\temp\x is c:\temp, and that of c:\temp is the
// root with its backslash kept, as the root is filed. A root is its own parent, so a loop that
// climbs with this needs another condition to stop it.
std::string FakeSystem::Parent(const std::string& key) {
    const size_t slash = key.find_last_of('\\');
    if (slash == std::string::npos)
        return "";
    if (slash == 2)
        return key.substr(0, 3);
    return key.substr(0, slash);
}

// Sets the disk up directly: there is no transcript line, no length check and no check that the
// parent exists.
void FakeSystem::AddFolder(const std::string& path) {
    m_folders[Key(path)] = path;
}

// Replaces the content and spelling of a file already there but leaves its read-only flag as it
// was.
void FakeSystem::AddFile(const std::string& path, const std::string& content) {
    File& file = m_files[Key(path)];
    file.spelling = path;
    file.content = content;
}

// Takes the file away whatever holds it or marks it read-only, and without a transcript line, as
// something done behind the back of the code under test.
void FakeSystem::DeleteFromDisk(const std::string& path) {
    m_files.erase(Key(path));
}

void FakeSystem::SetReadOnly(const std::string& path, bool readOnly) {
    // The file must exist: at() throws for a key that is not in the map, folders included.
    m_files.at(Key(path)).readOnly = readOnly;
}

bool FakeSystem::FileExists(const std::string& path) const {
    return m_files.count(Key(path)) != 0;
}

bool FakeSystem::FolderExists(const std::string& path) const {
    return m_folders.count(Key(path)) != 0;
}

// A path has one hold at a time; a second call replaces the first. The path need not exist, and
// the hold stays recorded until LetGoElsewhere, even when the file is deleted in between.
void FakeSystem::HoldElsewhere(const std::string& path, Hold hold) {
    m_heldElsewhere[Key(path)] = hold;
}

void FakeSystem::LetGoElsewhere(const std::string& path) {
    const std::string key = Key(path);
    m_heldElsewhere.erase(key);
    // Only a folder that was removed while held is marked, so letting go of any other path leaves
    // it on the disk.
    if (m_markedForDeletion.erase(key))
        m_folders.erase(key);
}

bool FakeSystem::MarkedForDeletion(const std::string& path) const {
    return m_markedForDeletion.count(Key(path)) != 0;
}

bool FakeSystem::HeldAs(const std::string& key, Hold hold) const {
    const auto held = m_heldElsewhere.find(key);
    return held != m_heldElsewhere.end() && held->second == hold;
}

bool FakeSystem::HeldWithoutDeleteSharing(const std::string& key) const {
    return HeldAs(key, Hold::NoDeleteSharing) || HeldAs(key, Hold::NoSharing);
}

std::string FakeSystem::Content(const std::string& path) const {
    auto it = m_files.find(Key(path));
    return it == m_files.end() ? std::string() : it->second.content;
}

std::vector<std::string> FakeSystem::FilesUnder(const std::string& folder) const {
    // The added backslash keeps siblings out: c:\temp as a bare prefix would also match
    // c:\temp2\x.
    const std::string prefix = Key(folder) + "\\";
    std::vector<std::string> result;
    for (const auto& [key, file] : m_files)
        if (key.compare(0, prefix.size(), prefix) == 0)
            result.push_back(file.spelling);
    return result;
}

TempFolderResult FakeSystem::GetTempFolder(char* buffer, size_t size) {
    transcript.Add("temp folder?");
    // A scripted failure returns before the buffer is touched; only Found goes on to the copy,
    // which can still answer TooLong.
    if (tempFolderAnswer != TempFolderResult::Found)
        return tempFolderAnswer;
    return CopyOut(tempFolder, buffer, size) ? TempFolderResult::Found : TempFolderResult::TooLong;
}

bool FakeSystem::GetSystemFolder(char* buffer, size_t size) {
    transcript.Add("system folder?");
    return CopyOut(systemFolder, buffer, size);
}

CreateFolderResult FakeSystem::CreateFolder(const char* path) {
    transcript.Add(std::string("mkdir ") + path);
    if (!WithinPathLimit(path))
        return CreateFolderResult::OtherFailure;
    const std::string key = Key(path);
    // A folder marked for deletion is still in m_folders, so its name counts as taken here until
    // the holder lets go.
    if (m_folders.count(key) || m_files.count(key))
        return CreateFolderResult::AlreadyExists;
    if (!m_folders.count(Parent(key)))
        return CreateFolderResult::PathNotFound;
    m_folders[key] = path;
    return CreateFolderResult::Created;
}

bool FakeSystem::Exists(const char* path) {
    transcript.Add(std::string("exists? ") + path);
    return WithinPathLimit(path) && (FileExists(path) || FolderExists(path));
}

RemoveResult FakeSystem::RemoveFile(const char* path) {
    transcript.Add(std::string("remove ") + path);
    if (!WithinPathLimit(path))
        return RemoveResult::NotFound; // as the file calls' ERROR_FILENAME_EXCED_RANGE is taken
    const std::string key = Key(path);
    if (m_folders.count(key))
        return RemoveResult::Failed; // as DeleteFile on a folder
    auto file = m_files.find(key);
    if (file == m_files.end())
        return RemoveResult::NotFound;
    // Checked after existence and before the read-only flag: a hold on a missing file still gives
    // NotFound, and a file both held and read-only gives Held. A hold with delete sharing does not
    // stop the removal.
    if (HeldWithoutDeleteSharing(key))
        return RemoveResult::Held;
    if (file->second.readOnly)
        return RemoveResult::Failed;
    m_files.erase(file);
    return RemoveResult::Removed;
}

bool FakeSystem::CopyToNewFile(const char* from, const char* to) {
    transcript.Add(std::string("copy ") + from + " -> " + to);
    if (!WithinPathLimit(from) || !WithinPathLimit(to))
        return false;
    auto source = m_files.find(Key(from));
    const std::string target = Key(to);
    // The target must be new and its parent present. Entries of failingCopies are compared with
    // the key, so a test has to write them in that form: absolute, lower case, single backslashes.
    if (source == m_files.end() || !m_folders.count(Parent(target)) || m_folders.count(target) ||
        m_files.count(target) || failingCopies.count(target))
        return false;
    const std::string content = source->second.content;
    AddFile(to, content);
    return true;
}

WindowsVersion FakeSystem::QueryVersion() {
    transcript.Add("version?");
    return version;
}

std::unique_ptr<InputStream> FakeSystem::OpenForReading(const char* path) {
    transcript.Add(std::string("open read ") + path);
    if (!WithinPathLimit(path))
        return nullptr;
    auto it = m_files.find(Key(path));
    // Tells the caller only that the open failed; OpenToLook gives the reason. A hold of kind
    // Oplock does not refuse this open.
    if (it == m_files.end() || HeldAs(Key(path), Hold::NoSharing))
        return nullptr;
    return std::make_unique<TextInput>(it->second.content);
}

// Gives either a stream or the reason there is none. Its transcript line is the same as that of
// OpenForReading, so the transcript alone does not tell the two apart. Holds are examined before
// existence, so a held path answers with its hold even when no file lies there.
OpenedForReading FakeSystem::OpenToLook(const char* path) {
    transcript.Add(std::string("open read ") + path);
    OpenedForReading opened;
    const std::string key = Key(path);
    if (!WithinPathLimit(path)) {
        opened.refusal = ReadRefusal::Other;
        opened.systemError = 206; // the file name is too long
    } else if (HeldAs(key, Hold::Oplock)) {
        opened.refusal = ReadRefusal::TimedOut;
    } else if (HeldAs(key, Hold::NoSharing)) {
        opened.refusal = ReadRefusal::SharingViolation;
        opened.systemError = 32;
    } else if (m_folders.count(key) != 0) {
        opened.refusal = ReadRefusal::AccessDenied; // as CreateFile on a folder
        opened.systemError = 5;
    } else if (m_files.count(key) == 0) {
        opened.refusal = ReadRefusal::NotFound;
        // The code depends on whether the parent folder exists: with only the starting folders, a
        // missing C:\Temp\x.txt gives 2 and C:\None\x.txt gives 3.
        opened.systemError = m_folders.count(Parent(key)) != 0 ? 2 : 3;
    } else {
        opened.stream = std::make_unique<TextInput>(m_files.at(key).content);
    }
    return opened;
}

std::unique_ptr<OutputStream> FakeSystem::CreateNewFile(const char* path) {
    transcript.Add(std::string("create ") + path);
    if (!WithinPathLimit(path))
        return nullptr;
    const std::string key = Key(path);
    if (!m_folders.count(Parent(key)) || m_folders.count(key) || m_files.count(key))
        return nullptr;
    // The empty file exists from here on, even if each later write fails. It has to be added
    // before the stream is made, since the stream writes straight into this entry's content.
    AddFile(path, "");
    // Looked up by key, so a test has to enter its limits in the form Key gives. Without an entry
    // the limit is npos, which is no limit in practice.
    const auto limit = writeLimit.find(key);
    return std::make_unique<StringOutput>(m_files[key].content,
                                          limit == writeLimit.end() ? std::string::npos : limit->second);
}

// The transcript names what is started, by which full path, and its whole command line:
// "start C:\Windows\system32\cmd.exe | "C:\Windows\system32\cmd.exe" /d /v:off /c ""C:\Temp\x.bat""". As on
// Windows, the command processor starts whether or not the batch it is given is there; when it is not, the
// command processor ends with exit code 1 and nothing of the batch happens.
std::unique_ptr<StartedProcess> FakeSystem::Start(const HiddenStart& start) {
    FakeBatch batch;
    // The scripted entry is used up by each start, including one that fails or finds no batch
    // file, so the queue must hold an entry for those starts too.
    if (!batches.empty()) {
        batch = std::move(batches.front());
        batches.pop_front();
    }
    // The batch is what the command line names between the doubled quotes of its /c.
    const std::string line = start.commandLine;
    const size_t opening = line.find("\"\"");
    // In the example above, the search resumes behind the opening pair and stops at the first two
    // of the three closing quotes, which leaves C:\Temp\x.bat. When there is no opening pair, npos
    // is passed on as it is, because adding 2 to it would wrap round to the start of the line.
    const size_t closing = opening == std::string::npos ? opening : line.find("\"\"", opening + 2);
    const std::string batchFile =
        closing == std::string::npos ? std::string() : line.substr(opening + 2, closing - opening - 2);
    const bool present = !batchFile.empty() && FileExists(batchFile);
    transcript.Add(std::string("start ") + start.program + " | " + start.commandLine +
                   (start.output != nullptr ? " (output taken)" : ""));
    startFolders.push_back({start.workingFolder != nullptr ? start.workingFolder : "",
                            start.tempFolder != nullptr ? start.tempFolder : ""});
    if (batch.failsToStart) {
        transcript.Add("start failed");
        return nullptr;
    }
    if (!present) {
        transcript.Add("batch not found");
        // Replaces the scripted batch, so its run time, output and onStart are dropped and the
        // first wait answers Ended.
        FakeBatch notFound;
        notFound.exitCode = 1;
        return std::make_unique<FakeProcess>(*this, std::move(notFound), start.output);
    }
    // The effects on the system happen during the start call, before the caller has a process to
    // wait for. Only the output is held back until the end.
    if (batch.onStart)
        batch.onStart();
    if (runBatch)
        runBatch(batchFile);
    ProcessOutput* const output = start.output;
    return std::make_unique<FakeProcess>(*this, std::move(batch), output);
}

std::unique_ptr<StartedProcess> FakeSystem::StartHidden(const HiddenStart& start) {
    if (!start.redirectionOff)
        return Start(start);
    transcript.Add("redirection off");
    // The flag is up only while Start runs, so onStart and runBatch can see it, while later waits
    // run with it down again. It is lowered after a failed start as well.
    redirectionOff = true;
    std::unique_ptr<StartedProcess> started = Start(start);
    transcript.Add("redirection restored");
    redirectionOff = false;
    return started;
}

namespace {

// Stands for something held for as long as the object lives: destroying it lowers the flag, if one
// was given, and then notes the release. The flag is not owned and must outlive the object.
class FakeHeld : public HeldResource {
public:
    FakeHeld(Transcript& transcript, std::string released, bool* flag = nullptr)
        : m_transcript(transcript), m_released(std::move(released)), m_flag(flag) {}
    ~FakeHeld() override {
        if (m_flag != nullptr)
            *m_flag = false;
        m_transcript.Add(m_released);
    }

private:
    Transcript& m_transcript;
    std::string m_released;
    bool* m_flag;
};

} // namespace

// As Windows: the folder is created only where nothing lies at its name yet (a folder an earlier action left
// makes it fail as another program's would) and its parent exists; where a folder marked for deletion keeps
// its name, access is denied.
StagingFolder FakeSystem::MakeStagingFolder(const char* path) {
    transcript.Add(std::string("make staging folder ") + path);
    StagingFolder result;
    if (!WithinPathLimit(path))
        return result;
    const std::string key = Key(path);
    const auto scripted = stagingFolderStatus.find(key);
    if (scripted != stagingFolderStatus.end()) {
        // A scripted status wins over the state of the disk. No folder is made and no held folder
        // is returned, whichever status it is. The map is searched by key, so its entries need
        // that form.
        result.status = scripted->second;
        return result;
    }
    // Has to come before the next check: a marked folder is still in m_folders and would otherwise
    // be reported as Changed instead of CannotCreate.
    if (m_markedForDeletion.count(key)) {
        result.status = StagingFolderStatus::CannotCreate;
        return result;
    }
    if (m_folders.count(key) || m_files.count(key)) {
        result.status = StagingFolderStatus::Changed;
        return result;
    }
    if (!m_folders.count(Parent(key))) {
        result.status = StagingFolderStatus::CannotCreate;
        return result;
    }
    m_folders[key] = path;
    result.status = StagingFolderStatus::Ready;
    result.held = std::make_unique<FakeStagingFolder>(*this, path);
    return result;
}

// Letting go only notes the release; the folder and its content stay on the disk.
FakeStagingFolder::~FakeStagingFolder() {
    m_system.transcript.Add("release " + m_path);
}

std::vector<std::string> FakeStagingFolder::Empty() {
    std::vector<std::string> left = m_system.EmptyFolder(m_path);
    std::string line = "empty staging folder " + m_path;
    // With two files left, the line ends in ": stays C:\Temp\S\a.txt, C:\Temp\S\b.txt"; with none
    // left, nothing follows the path.
    for (size_t i = 0; i < left.size(); ++i)
        line += (i == 0 ? ": stays " : ", ") + left[i];
    m_system.transcript.Add(line);
    return left;
}

// The caller must make sure that nothing is left inside, as this is not checked. A hold with
// delete sharing marks the folder and leaves it in m_folders, which keeps its name taken; any
// other hold leaves it unmarked.
bool FakeSystem::RemoveEmptyFolder(const std::string& key) {
    const auto held = m_heldElsewhere.find(key);
    if (held == m_heldElsewhere.end()) {
        m_folders.erase(key);
        m_markedForDeletion.erase(key);
        return true;
    }
    if (held->second == Hold::DeleteSharing)
        m_markedForDeletion.insert(key);
    return false;
}

// Deletes the folder and everything in it, unless a file in it can be deleted by nobody: then nothing is
// deleted. Folders held elsewhere stay, as RemoveDirectory leaves them.
bool FakeSystem::RemoveTree(const std::string& path) {
    const std::string key = Key(path);
    const std::string prefix = key + "\\";
    const auto inside = [&](const std::string& other) {
        return other == key || other.compare(0, prefix.size(), prefix) == 0;
    };
    // A full pass before the first deletion, so that a file which cannot go is found while
    // everything is still in place.
    for (const auto& [fileKey, file] : m_files)
        if (inside(fileKey) && (file.readOnly || HeldWithoutDeleteSharing(fileKey)))
            return false;
    for (auto file = m_files.begin(); file != m_files.end();)
        file = inside(file->first) ? m_files.erase(file) : std::next(file);
    // The keys are copied first because RemoveEmptyFolder erases from m_folders, which must not
    // happen while that map is being walked.
    std::vector<std::string> folders;
    for (const auto& [folderKey, spelling] : m_folders)
        if (inside(folderKey))
            folders.push_back(folderKey);
    // Deepest first (a key sorts after its parent's); a folder with one that stays in it stays too.
    std::set<std::string> kept;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        // Keeping a folder also marks its parent as kept, and the reverse order reaches the parent
        // later, so the effect climbs. If c:\temp\a\b is held, a stays because of b, and c:\temp
        // stays too when it is in the tree.
        if (kept.count(*folder) || !RemoveEmptyFolder(*folder))
            kept.insert(Parent(*folder));
    }
    // True even when held folders stayed; only a file that cannot be deleted gives false.
    return true;
}

// What the Win32 emptying does: every file and folder in it deleted, each renamed aside first, so that one
// held elsewhere with delete sharing frees its name at once; what is held without delete sharing, or is
// read-only, stays under its name.
std::vector<std::string> FakeSystem::EmptyFolder(const std::string& path) {
    const std::string prefix = Key(path) + "\\";
    const auto inside = [&](const std::string& other) {
        return other.compare(0, prefix.size(), prefix) == 0;
    };
    std::vector<std::string> left;
    std::set<std::string> keptFolders;
    for (auto file = m_files.begin(); file != m_files.end();) {
        if (!inside(file->first)) {
            ++file;
        } else if (file->second.readOnly || HeldWithoutDeleteSharing(file->first)) {
            left.push_back(file->second.spelling);
            // Each folder between the file and the emptied one has to stay. For x.txt in
            // c:\t\s\a\b, with c:\t\s being emptied, this keeps b and a and ends at c:\t\s, which
            // is not inside itself.
            for (std::string parent = Parent(file->first); inside(parent); parent = Parent(parent))
                keptFolders.insert(parent);
            ++file;
        } else {
            file = m_files.erase(file);
        }
    }
    std::vector<std::string> folders;
    for (const auto& [folderKey, spelling] : m_folders)
        if (inside(folderKey))
            folders.push_back(folderKey);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        // A folder that stays only because of its content is not listed in the answer; what blocks
        // it has been listed already.
        if (keptFolders.count(*folder))
            continue;
        if (HeldWithoutDeleteSharing(*folder)) {
            left.push_back(m_folders[*folder]);
            for (std::string parent = Parent(*folder); inside(parent); parent = Parent(parent))
                keptFolders.insert(parent);
            continue;
        }
        // Renamed aside, then removed: a name held with delete sharing is free all the same.
        m_folders.erase(*folder);
    }
    return left;
}

GuardResult FakeSystem::TakeInstallationGuard(std::unique_ptr<HeldResource>& held) {
    transcript.Add("take guard");
    // A name taken by another account outranks a busy guard when a test sets both. In either case
    // the caller's pointer is left as it was.
    if (guardSquatted) {
        transcript.Add("guard squatted");
        return GuardResult::OtherAccount;
    }
    if (guardHeldElsewhere) {
        transcript.Add("guard busy");
        return GuardResult::Busy;
    }
    guardHeld = true;
    // The returned object gets the address of guardHeld, so the flag falls when the caller
    // destroys it.
    held = std::make_unique<FakeHeld>(transcript, "release guard", &guardHeld);
    return GuardResult::Taken;
}

bool FakeSystem::GetInfFileList(char* buffer, size_t size, size_t* required) {
    transcript.Add("inf list " + std::to_string(size));
    std::string list;
    for (const FakeInf& inf : infs) {
        list += inf.name;
        list.push_back('\0');
    }
    // The closing empty name ends the list. The names oem1.inf and oem2.inf give 9 + 9 + 1 = 19
    // bytes, and an empty folder gives 1.
    list.push_back('\0');
    if (buffer == nullptr) {
        // Added after the list was built, so the size reported below is the old one and the next
        // call finds a longer list than the caller made room for.
        infs.insert(infs.end(), infsArrivingAfterSizeQuery.begin(), infsArrivingAfterSizeQuery.end());
        infsArrivingAfterSizeQuery.clear();
    }
    // Set before the style is considered, so even a failing call reports the size.
    if (required)
        *required = list.size();
    if (infListing == InfListingStyle::Failing)
        return false;
    if (buffer == nullptr)
        return true;
    if (size < list.size() && infListing == InfListingStyle::Truncating) {
        size_t fits = 0;
        for (const FakeInf& inf : infs) {
            // The 2 covers the name's own zero and the one that closes the list. With the two
            // names above and a size of 12, the first needs 10 and fits, the second would need 19
            // and does not; 9 bytes are copied and a zero follows at index 9.
            if (fits + inf.name.size() + 2 > size)
                break;
            fits += inf.name.size() + 1;
        }
        std::memcpy(buffer, list.data(), fits);
        buffer[fits] = '\0';
        return true;
    }
    if (size < list.size())
        return false;
    std::memcpy(buffer, list.data(), list.size());
    return true;
}

std::unique_ptr<InfFile> FakeSystem::OpenInf(const char* name) {
    transcript.Add(std::string("inf open ") + name);
    for (const FakeInf& inf : infs)
        if (inf.name == name && inf.opens)
            return std::make_unique<FakeInfFile>(transcript, inf);
    return nullptr;
}

bool FakeSystem::UninstallOemInf(const char* name) {
    transcript.Add(std::string("inf uninstall ") + name);
    // Checked before anything is erased, so a refused removal leaves the list unchanged. A name
    // that is not listed removes nothing and still answers true.
    for (const FakeInf& inf : infs)
        if (inf.name == name && !inf.uninstalls)
            return false;
    infs.erase(std::remove_if(infs.begin(), infs.end(), [&](const FakeInf& inf) { return inf.name == name; }),
               infs.end());
    return true;
}

PortList FakeSystem::EnumeratePorts() {
    transcript.Add("ports?");
    PortList list;
    list.status = portListStatus;
    // The names are filled in only for a successful listing, so a failed one hands out no ports
    // even when a test has set some.
    if (portListStatus == PortListStatus::Listed)
        list.names = ports;
    return list;
}

SpoolerService FakeSystem::QuerySpooler() {
    transcript.Add("spooler?");
    if (spoolerAnswers.empty())
        return spooler;
    // Copied before the pop, which destroys the front element.
    const SpoolerService answer = spoolerAnswers.front();
    spoolerAnswers.pop_front();
    return answer;
}

// Returns at once; the requested time appears only in the transcript, so code that retries with
// pauses runs without delay.
void FakeSystem::Pause(unsigned milliseconds) {
    transcript.Add("pause " + std::to_string(milliseconds));
}
