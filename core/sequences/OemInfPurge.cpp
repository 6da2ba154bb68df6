#include "core/sequences/OemInfPurge.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr char kMakerProvider[] = "brovalin system aps";
constexpr size_t kProviderBufferSize = 1024;

// The folder can grow between the size query and the list call, so the size answer is a hint: the list is
// asked into a buffer of at least this size (a usual folder's list fits at once), and into ever larger ones
// until it arrives whole.
constexpr size_t kFirstListBufferSize = 64 * 1024;
constexpr size_t kLargestListBufferSize = 16 * 1024 * 1024;

// The offset of the empty name that closes the list, or `size` when the buffer holds no such name.
size_t FindListEnd(const char* list, size_t size) {
    if (size > 0 && list[0] == '\0')
        return 0;
    for (size_t i = 1; i < size; ++i)
        if (list[i] == '\0' && list[i - 1] == '\0')
            return i;
    return size;
}

// The INF name list, closed by an empty name, or an empty vector when no complete list could be had.
std::vector<char> ReadCompleteInfList(SystemServices& system) {
    size_t reported = 0;
    system.GetInfFileList(nullptr, 0, &reported);
    for (size_t size = std::max(reported, kFirstListBufferSize); size <= kLargestListBufferSize; size *= 2) {
        // No byte of an earlier answer, and no zero the system did not write, may pass for the list's end.
        std::vector<char> list(size, '\xFF');
        reported = 0;
        const bool listed = system.GetInfFileList(list.data(), list.size(), &reported);
        if (listed && reported <= size) {
            const size_t end = FindListEnd(list.data(), size);
            if (end < size) {
                list.resize(end + 1);
                return list;
            }
        }
    }
    return {};
}

bool HasOemPrefix(const char* name) {
    // Each letter is looked at only after the one before it matched, so a short name stops at its NUL.
    return (name[0] == 'O' || name[0] == 'o') && (name[1] == 'E' || name[1] == 'e') &&
           (name[2] == 'M' || name[2] == 'm');
}

// Lowers ASCII capitals only: the provider text is in the system's ANSI code page, whose other letters the
// maker's name does not use and a locale-dependent lowering could change.
void LowerAsciiLetters(char* text, size_t size) {
    for (size_t i = 0; i < size && text[i] != '\0'; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

// The provider text of the INF (empty when it has none), and whether it is the maker's.
bool IsMakersInf(InfFile& inf, std::string& providerText) {
    // Fresh for every INF: a provider read from an earlier INF must never decide for this one.
    char provider[kProviderBufferSize] = {};
    if (!inf.ReadLineText("Version", "provider", provider, sizeof provider))
        return false;
    providerText = provider;
    LowerAsciiLetters(provider, sizeof provider);
    // Up to and including the terminator, so the maker's name followed by anything else does not match.
    return std::memcmp(provider, kMakerProvider, sizeof kMakerProvider) == 0;
}

} // namespace

void RemoveProviderOemInfs(SystemServices& system, ActionLog& log) {
    const std::vector<char> list = ReadCompleteInfList(system);
    if (list.empty())
        return;
    for (const char* name = list.data(); *name != '\0'; name += std::strlen(name) + 1) {
        if (!HasOemPrefix(name))
            continue;
        const std::unique_ptr<InfFile> inf = system.OpenInf(name);
        if (!inf)
            continue;
        // Removed while still open, then closed: one INF open at a time.
        std::string provider;
        event::InfOutcome outcome = event::InfOutcome::Kept;
        if (IsMakersInf(*inf, provider))
            outcome =
                system.UninstallOemInf(name) ? event::InfOutcome::Removed : event::InfOutcome::RemovalFailed;
        log.Report(event::OemInfJudged{name, provider, outcome});
    }
}
