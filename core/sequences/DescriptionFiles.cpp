#include "core/sequences/DescriptionFiles.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/DriverProbe.h"
#include "core/prep/TemplateExpansion.h"
#include "core/system/TextStreams.h"

#include <algorithm>

namespace {

constexpr char kEndOfText = '\x1A'; // Ctrl-Z: the expansion reads no further

VersionLine VersionOf(const std::optional<std::string>& bytes) {
    return bytes ? FindVersionLine(*bytes) : VersionLine();
}

} // namespace

std::optional<std::string> ReadDescriptionFile(SystemServices& system, const char* path) {
    std::unique_ptr<InputStream> file = system.OpenForReading(path);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char piece[4096];
    size_t count;
    while ((count = file->Read(piece, sizeof piece)) > 0) {
        bytes.append(piece, count);
        if (bytes.size() > kMaxDescriptionBytes)
            return std::nullopt;
    }
    return bytes;
}

InstalledDescription ReadInstalledDescription(SystemServices& system, int headSize) {
    InstalledDescription description;
    char probeName[kProbeNameBufferSize];
    char path[kNameBufferSize];
    if (!BuildProbeName(probeName, headSize) || !FindInstalledDriver(system, probeName, path))
        return description;
    description.installed = true;
    description.path = path;
    description.bytes = ReadDescriptionFile(system, path);
    description.version = VersionOf(description.bytes);
    return description;
}

PackageDescription ReadPackageDescription(SystemServices& system, const std::string& path) {
    PackageDescription description;
    description.path = path;
    description.bytes = ReadDescriptionFile(system, path.c_str());
    if (description.bytes)
        description.bytes->erase(std::min(description.bytes->find(kEndOfText), description.bytes->size()));
    description.version = VersionOf(description.bytes);
    return description;
}

std::string ExpandDescription(const std::string& templateBytes, int headSize) {
    HeadSizeSelection width;
    width.m_nHeadSize = headSize;
    TextInput input(templateBytes);
    TextOutput output;
    ExpandTemplate(input, output, width);
    return output.text;
}
