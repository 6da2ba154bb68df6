/*
 * Builds printable text piece by piece, a piece being one kept character or one whole tag, so that
 * a cut can fall between pieces and not inside a tag.
 */
#include "core/unattended/LogText.h"

namespace {

void AppendVisible(std::string& out, unsigned char byte) {
    if (byte >= 32 && byte != 127) {
        out += static_cast<char>(byte);
        return;
    }
    const char* const named = byte == '\r'   ? "<CR>"
                              : byte == '\n' ? "<LF>"
                              : byte == '\t' ? "<TAB>"
                                             : nullptr;
    if (named != nullptr) {
        out += named;
        return;
    }
    const char hex[] = "0123456789ABCDEF";
    out += '<';
    out += hex[byte >> 4];
    out += hex[byte & 15];
    out += '>';
}

} // namespace

std::string CutForLog(std::string_view text, size_t maxChars) {
    const std::string marker = "... [cut, " + std::to_string(text.size()) + " bytes]";
    std::string out;
    // The length up to the last whole piece that still leaves room for the marker.
    size_t keep = 0;
    for (const char c : text) {
        AppendVisible(out, static_cast<unsigned char>(c));
        if (out.size() > maxChars)
            break;
        // With maxChars 40 and a 100-byte text the marker takes 20 characters, so keep stops at 20
        // or just below. The loop still runs on until out passes 40, because only then is a cut
        // known to be needed.
        if (out.size() + marker.size() <= maxChars)
            keep = out.size();
    }
    if (out.size() <= maxChars)
        return out;
    if (marker.size() > maxChars)
        return marker.substr(0, maxChars);
    out.resize(keep);
    return out + marker;
}

std::string SecondsText(unsigned long long milliseconds) {
    // 12399 gives 12 and 399 / 100 = 3, so "12.3 s".
    return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) + " s";
}
