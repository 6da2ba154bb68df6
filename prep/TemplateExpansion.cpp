#include "prep/TemplateExpansion.h"

#include "prep/TextModeStreams.h"

#include <cstring>
#include <memory>

namespace {

// One token between two '#'. Only the first 11 characters are kept (a 12-byte buffer with its terminator),
// but every character is counted, so a longer token can never pass for a shorter one.
class TemplateToken {
public:
    void Clear() { m_length = 0; }

    void Append(const char* data, size_t size) {
        if (m_length < kMaxStored) {
            const size_t stored = size < kMaxStored - m_length ? size : kMaxStored - m_length;
            std::memcpy(m_text + m_length, data, stored);
        }
        m_length += size;
    }

    // Whole-token, case-sensitive comparison: "mm", "MMX" or "MM" with a byte behind it are not "MM".
    bool Is(const char* name) const {
        const size_t nameLength = std::strlen(name);
        return m_length == nameLength && m_length <= kMaxStored && std::memcmp(m_text, name, nameLength) == 0;
    }

private:
    static constexpr size_t kBufferSize = 12;
    static constexpr size_t kMaxStored = kBufferSize - 1;
    char m_text[kBufferSize] = {};
    size_t m_length = 0;
};

// The text a token stands for; nullptr for a token without a value.
const char* TokenValue(const TemplateToken& token, const HeadSizeSelection& dlg) {
    if (token.Is("DOTS"))
        return g_szHeadDots[dlg.m_nHeadSize];
    if (token.Is("MM"))
        return g_szHeadSizeMm[dlg.m_nHeadSize];
    if (token.Is("PORT"))
        return g_szPortName;
    return nullptr;
}

} // namespace

// Every byte outside a token is copied, byte 255 included: it is an ordinary character in the ANSI code page,
// and only the real end of the input (or Ctrl-Z) ends the copy.
void ExpandTemplate(InputStream& source, OutputStream& destination, const HeadSizeSelection& dlg) {
    TextModeReader reader(source);
    TextModeWriter writer(destination);
    TemplateToken token;
    bool insideToken = false;

    const char* data = nullptr;
    size_t size = 0;
    while (reader.Next(data, size)) {
        const char* const end = data + size;
        while (data < end) {
            const char* hash =
                static_cast<const char*>(std::memchr(data, '#', static_cast<size_t>(end - data)));
            const char* const stop = hash != nullptr ? hash : end;
            if (insideToken)
                token.Append(data, static_cast<size_t>(stop - data));
            else
                writer.Write(data, static_cast<size_t>(stop - data));
            if (hash == nullptr)
                break;
            if (insideToken) {
                if (const char* value = TokenValue(token, dlg))
                    writer.Write(value, std::strlen(value));
                token.Clear();
            }
            insideToken = !insideToken;
            data = hash + 1;
        }
    }
    // A token still open here never got its closing '#': it is dropped.
    writer.Flush();
}

void ExpandTemplateFile(SystemServices& system, InstallerUi& ui, const char* destinationPath,
                        const HeadSizeSelection& dlg, const char* sourcePath) {
    // The source is opened first so that a missing package file leaves the staging file untouched.
    std::unique_ptr<InputStream> source = system.OpenForReading(sourcePath);
    if (!source) {
        ui.ShowMessage("Unable to open file", MessageButtons::Ok);
        ui.EndProcess(1);
    }
    std::unique_ptr<OutputStream> destination = system.OpenForWriting(destinationPath);
    if (!destination) {
        ui.ShowMessage("Unable to create file", MessageButtons::Ok);
        ui.EndProcess(1);
    }
    ExpandTemplate(*source, *destination, dlg);
    destination.reset();
    source.reset();
}
