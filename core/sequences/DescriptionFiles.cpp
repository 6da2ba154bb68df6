/*
 * Reads description files, installed or in the package, and takes their versions, and expands a
 * template in memory for one width. Both readers go through ReadDescriptionFile, which yields
 * either the bytes or the reason there are none, and then pass the bytes to FindVersionLine. The
 * package's text is first cut where the expansion would stop reading, so its version is judged on
 * the part that would be staged.
 */
#include "core/sequences/DescriptionFiles.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/DriverProbe.h"
#include "core/prep/TemplateExpansion.h"
#include "core/system/TextStreams.h"

#include <algorithm>

namespace {

constexpr char kEndOfText = '\x1A'; // Ctrl-Z: the expansion reads no further

// A file that could not be read gets the default status, Missing, the same as one without a
// version line; whyNot tells the two apart.
VersionLine VersionOf(const std::optional<std::string>& bytes) {
    return bytes ? FindVersionLine(*bytes) : VersionLine();
}

// The system's own error, as an administrator looks it up: " (system error 32)".
std::string SystemErrorText(unsigned long error) {
    // Code 0 means there is no system error to name, so nothing is added to the sentence.
    return error != 0 ? " (system error " + std::to_string(error) + ")" : std::string();
}

std::string WhyNotOpened(const OpenedForReading& opened) {
    const std::string code = SystemErrorText(opened.systemError);
    switch (opened.refusal) {
    case ReadRefusal::NotFound:
        return "it is not there" + code;
    case ReadRefusal::SharingViolation:
        return "another program holds it open without sharing it: a sharing violation" + code;
    case ReadRefusal::AccessDenied:
        return "access is denied" + code;
    case ReadRefusal::TimedOut:
        return "the look timed out: its open did not come back within " +
               std::to_string(kLookWaitMilliseconds / 1000) + " s (another program holds it)";
    // These fall through to the general wording after the switch, still with the system error when
    // there is one.
    case ReadRefusal::None:
    case ReadRefusal::Other:
        break;
    }
    return "it cannot be opened" + code;
}

} // namespace

DescriptionBytes ReadDescriptionFile(SystemServices& system, const char* path) {
    DescriptionBytes read;
    const OpenedForReading opened = system.OpenToLook(path);
    if (!opened.stream) {
        read.whyNot = WhyNotOpened(opened);
        return read;
    }
    std::string bytes;
    char piece[4096];
    size_t count;
    while ((count = opened.stream->Read(piece, sizeof piece)) > 0) {
        bytes.append(piece, count);
        // Checked after each piece, so an oversized file is given up at most one piece past the
        // limit. A file of exactly the limit is accepted; a larger one returns no bytes at all,
        // not a shortened text.
        if (bytes.size() > kMaxDescriptionBytes) {
            read.whyNot = "it is larger than " + std::to_string(kMaxDescriptionBytes) + " bytes";
            return read;
        }
    }
    read.bytes = std::move(bytes);
    return read;
}

InstalledDescription ReadInstalledDescription(SystemServices& system, int headSize) {
    InstalledDescription description;
    char probeName[kProbeNameBufferSize];
    char path[kNameBufferSize];
    // A probe name that cannot be built counts as not installed. The order matters:
    // FindInstalledDriver needs the finished name and fills path, which is used only after a hit.
    if (!BuildProbeName(probeName, headSize) || !FindInstalledDriver(system, probeName, path))
        return description;
    // Set before the read: a driver whose file cannot be opened is still installed, with whyNot
    // giving the reason.
    description.installed = true;
    description.path = path;
    DescriptionBytes read = ReadDescriptionFile(system, path);
    description.bytes = std::move(read.bytes);
    description.whyNot = std::move(read.whyNot);
    description.version = VersionOf(description.bytes);
    return description;
}

PackageDescription ReadPackageDescription(SystemServices& system, const std::string& path) {
    PackageDescription description;
    description.path = path;
    DescriptionBytes read = ReadDescriptionFile(system, path.c_str());
    description.bytes = std::move(read.bytes);
    description.whyNot = std::move(read.whyNot);
    // Cuts from the first Ctrl-Z on. Without one, find gives npos, which erase would reject with
    // an exception; the smaller of it and the size makes the call remove nothing.
    if (description.bytes)
        description.bytes->erase(std::min(description.bytes->find(kEndOfText), description.bytes->size()));
    description.version = VersionOf(description.bytes);
    return description;
}

// Uses the same ExpandTemplate as staging, so the text also carries the current g_szPortName and
// CR LF line ends. For head size 0, #MM# becomes 48 and #DOTS# becomes 384.
std::string ExpandDescription(const std::string& templateBytes, int headSize) {
    HeadSizeSelection width;
    width.m_nHeadSize = headSize;
    TextInput input(templateBytes);
    TextOutput output;
    ExpandTemplate(input, output, width);
    return output.text;
}
