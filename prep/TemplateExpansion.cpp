#include "prep/TemplateExpansion.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// A 20 MB template then costs a few hundred stream calls. The buffers are on the heap, not the stack.
constexpr size_t kChunkSize = 64 * 1024;
constexpr unsigned char kEndOfText = 26; // Ctrl-Z

// The bytes the expansion has to look at: line ends, the token mark and the end-of-text mark. Every other
// byte is copied (or added to the token) as it stands, in runs.
struct SpecialBytes {
    bool is[256] = {};
    constexpr SpecialBytes() {
        is[static_cast<unsigned char>('\r')] = true;
        is[static_cast<unsigned char>('\n')] = true;
        is[static_cast<unsigned char>('#')] = true;
        is[kEndOfText] = true;
    }
};
constexpr SpecialBytes kSpecial;

bool IsSpecial(char c) {
    return kSpecial.is[static_cast<unsigned char>(c)];
}

// The first special byte in [in, end), or end. Four bytes per step, each with its own exit: runs between
// specials are short in a template full of tokens, and long ones pay one test per byte all the same.
const char* SkipPlainBytes(const char* in, const char* end) {
    for (; end - in >= 4; in += 4) {
        if (IsSpecial(in[0]))
            return in;
        if (IsSpecial(in[1]))
            return in + 1;
        if (IsSpecial(in[2]))
            return in + 2;
        if (IsSpecial(in[3]))
            return in + 3;
    }
    while (in < end && !IsSpecial(*in))
        ++in;
    return in;
}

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

// What the three tokens stand for, as they go into the staging file (an LF in a value written as CR LF,
// like every LF): made once per file, not once per token.
class TokenValues {
public:
    explicit TokenValues(const HeadSizeSelection& dlg)
        : m_dots(AsWritten(g_szHeadDots[dlg.m_nHeadSize])), m_mm(AsWritten(g_szHeadSizeMm[dlg.m_nHeadSize])),
          m_port(AsWritten(g_szPortName)) {}

    // nullptr for a token without a value.
    const std::string* For(const TemplateToken& token) const {
        if (token.Is("DOTS"))
            return &m_dots;
        if (token.Is("MM"))
            return &m_mm;
        if (token.Is("PORT"))
            return &m_port;
        return nullptr;
    }

private:
    static std::string AsWritten(const char* text) {
        std::string written;
        for (; *text != '\0'; ++text) {
            if (*text == '\n')
                written += '\r';
            written += *text;
        }
        return written;
    }

    std::string m_dots;
    std::string m_mm;
    std::string m_port;
};

// The staging file, written in text mode: every LF as CR LF. Buffered; Flush before the stream goes.
class TextOutput {
public:
    explicit TextOutput(OutputStream& destination)
        : m_destination(destination), m_buffer(std::make_unique<char[]>(kChunkSize + kSlack)),
          m_end(m_buffer.get()), m_limit(m_buffer.get() + kChunkSize) {}

    // Copies plain bytes from `in` until the first special byte or `end`, and gives where it stopped.
    const char* CopyPlainBytes(const char* in, const char* end) {
        const char* const stop = SkipPlainBytes(in, end);
        PutRun(in, static_cast<size_t>(stop - in));
        return stop;
    }

    void Put(char c) {
        MakeRoom();
        if (c == '\n')
            *m_end++ = '\r';
        *m_end++ = c;
    }

    // Bytes as they stand: a plain run holds no LF, and a token's value has its LFs written as CR LF already.
    // Runs between tokens are short: up to kSlack bytes go in with two fixed-size copies each, which the
    // compiler makes plain moves; longer ones are copied in pieces that fit.
    void PutRun(const char* data, size_t size) {
        if (size <= kSlack) {
            MakeRoom();
            if (size >= 16) {
                std::memcpy(m_end, data, 16);
                std::memcpy(m_end + size - 16, data + size - 16, 16);
            } else if (size >= 8) {
                std::memcpy(m_end, data, 8);
                std::memcpy(m_end + size - 8, data + size - 8, 8);
            } else if (size >= 4) {
                std::memcpy(m_end, data, 4);
                std::memcpy(m_end + size - 4, data + size - 4, 4);
            } else {
                for (size_t i = 0; i < size; ++i)
                    m_end[i] = data[i];
            }
            m_end += size;
            return;
        }
        while (size > 0) {
            MakeRoom();
            const size_t room = static_cast<size_t>(m_limit - m_end) + kSlack;
            const size_t count = size < room ? size : room;
            std::memcpy(m_end, data, count);
            m_end += count;
            data += count;
            size -= count;
        }
    }

    void Flush() {
        if (m_end != m_buffer.get())
            m_destination.Write(m_buffer.get(), static_cast<size_t>(m_end - m_buffer.get()));
        m_end = m_buffer.get();
    }

private:
    // Past the limit, room for one more short run or line end.
    static constexpr size_t kSlack = 32;

    void MakeRoom() {
        if (m_end >= m_limit)
            Flush();
    }

    OutputStream& m_destination;
    std::unique_ptr<char[]> m_buffer;
    char* m_end;
    char* const m_limit;
};

// Expands one piece of the source read as text, in a single pass: CR LF arrives as LF, a lone CR stays, and
// Ctrl-Z ends the input. The piece never ends in a CR that the next read could pair with an LF.
class Expansion {
public:
    Expansion(OutputStream& destination, const HeadSizeSelection& dlg)
        : m_output(destination), m_values(dlg) {}

    // False once Ctrl-Z has ended the input.
    bool Take(const char* in, const char* end) {
        while (in < end) {
            if (m_insideToken) {
                const char* const run = in;
                in = SkipPlainBytes(in, end);
                m_token.Append(run, static_cast<size_t>(in - run));
            } else {
                in = m_output.CopyPlainBytes(in, end);
            }
            if (in == end)
                break;

            char c = *in++;
            if (static_cast<unsigned char>(c) == kEndOfText)
                return false;
            // A CR right before a Ctrl-Z or the end of the input has no LF to pair with: it stays.
            if (c == '\r' && in < end && *in == '\n') {
                c = '\n';
                ++in;
            }
            if (c == '#')
                ToggleToken();
            else if (m_insideToken)
                m_token.Append(&c, 1);
            else
                m_output.Put(c);
        }
        return true;
    }

    // A token still open here never got its closing '#': it is dropped.
    void Finish() { m_output.Flush(); }

private:
    void ToggleToken() {
        if (m_insideToken) {
            if (const std::string* value = m_values.For(m_token))
                m_output.PutRun(value->data(), value->size());
        }
        m_token.Clear();
        m_insideToken = !m_insideToken;
    }

    TextOutput m_output;
    const TokenValues m_values;
    TemplateToken m_token;
    bool m_insideToken = false;
};

} // namespace

// Every byte outside a token is copied, byte 255 included: it is an ordinary character in the ANSI code page,
// and only the real end of the input (or Ctrl-Z) ends the copy. A read error ends the input like the end of
// the file.
void ExpandTemplate(InputStream& source, OutputStream& destination, const HeadSizeSelection& dlg) {
    Expansion expansion(destination, dlg);
    // Byte 0 is kept free for a CR held back from the end of the previous read, so that it meets the byte
    // that follows it.
    const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kChunkSize + 1);
    char* const chunk = buffer.get() + 1;
    bool carriageReturnHeld = false;
    for (;;) {
        const size_t count = source.Read(chunk, kChunkSize);
        const char* begin = chunk;
        const char* end = chunk + count;
        if (carriageReturnHeld) {
            buffer[0] = '\r';
            begin = buffer.get();
        }
        carriageReturnHeld = count > 0 && end[-1] == '\r';
        if (carriageReturnHeld)
            --end;
        if (!expansion.Take(begin, end) || count == 0)
            break;
    }
    expansion.Finish();
}

void ExpandTemplateFile(SystemServices& system, InstallerUi& ui, const char* destinationPath,
                        const HeadSizeSelection& dlg, const char* sourcePath) {
    // The source is opened first so that a missing package file leaves the staging file untouched.
    std::unique_ptr<InputStream> source = system.OpenForReading(sourcePath);
    if (!source) {
        ui.ShowMessage("Unable to open file", MessageButtons::Ok);
        ui.EndProcess(1);
    }
    // Written anew, never over the old file: a handle another program opened on the old one must not reach
    // what the elevated batch later runs.
    std::unique_ptr<OutputStream> destination;
    if (system.RemoveFile(destinationPath) != RemoveResult::Failed)
        destination = system.CreateNewFile(destinationPath);
    if (!destination) {
        ui.ShowMessage("Unable to create file", MessageButtons::Ok);
        ui.EndProcess(1);
    }
    ExpandTemplate(*source, *destination, dlg);
    destination.reset();
    source.reset();
}
