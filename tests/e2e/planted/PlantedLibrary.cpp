// A stand-in for a system library, as anyone able to write into a download folder could plant one beside
// the installer. It exports nothing; being loaded at all is the fault. On attaching to a process it leaves a
// marker file naming itself and the process in the folder BROVALIN_PLANTED_MARKERS names (else beside
// itself), so a test sees every process that loaded it, also one that fails right after. Only kernel32 is
// used: the stand-in must not pull in more libraries than the one it pretends to be.
#include <windows.h>

namespace {

constexpr char kMarkerFolderVariable[] = "BROVALIN_PLANTED_MARKERS";
constexpr DWORD kTextSize = 3 * MAX_PATH;

// A bounded text: an append that does not fit spoils it, so a cut path is never used.
struct Text {
    char chars[kTextSize] = "";
    DWORD length = 0;
    bool whole = true;

    void Append(const char* text) {
        for (; *text != '\0'; ++text) {
            if (length + 1 >= kTextSize) {
                whole = false;
                return;
            }
            chars[length++] = *text;
        }
        chars[length] = '\0';
    }
    void AppendNumber(DWORD value) {
        char digits[11];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char reversed[12];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        Append(reversed);
    }
};

// The text after the last backslash.
const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/')
            name = at + 1;
    }
    return name;
}

bool ModulePath(HMODULE module, char* path) {
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

void LeaveMarker(HINSTANCE self) {
    char library[MAX_PATH];
    char process[MAX_PATH];
    if (!ModulePath(self, library) || !ModulePath(nullptr, process))
        return;

    char folder[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableA(kMarkerFolderVariable, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        ::lstrcpynA(folder, library, MAX_PATH);
        folder[FileNameOf(folder) - folder] = '\0';
    }
    Text marker;
    marker.Append(folder);
    marker.Append("\\");
    marker.Append(FileNameOf(library));
    marker.Append(".");
    marker.AppendNumber(::GetCurrentProcessId());
    marker.Append(".marker");

    Text text;
    text.Append(library);
    text.Append(" loaded into ");
    text.Append(process);
    text.Append(" (process ");
    text.AppendNumber(::GetCurrentProcessId());
    text.Append(")\r\n");
    if (!marker.whole || !text.whole)
        return;

    const HANDLE file =
        ::CreateFileA(marker.chars, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, text.chars, text.length, &written, nullptr);
    ::CloseHandle(file);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        LeaveMarker(self);
    return TRUE;
}
