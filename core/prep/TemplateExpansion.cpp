#include "core/prep/TemplateExpansion.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Templates are a few kilobytes: one read takes a whole one. The buffers are on the heap, not the stack.
constexpr size_t kPieceSize = 64 * 1024;
constexpr char kEndOfText = '\x1A'; // Ctrl-Z
constexpr size_t kMaxTokenLength = 11;

// The expansion as a state machine over the bytes of the package file: in a token or not, and after a CR or
// not (a CR waits for the byte after it, which may come with the next read).
class Expansion {
public:
    Expansion(OutputStream& destination, const HeadSizeSelection& dlg)
        : m_destination(destination), m_dlg(dlg), m_buffer(kPieceSize) {}

    // Reading in text mode: Ctrl-Z ends the input, CR LF arrives as LF, a CR before anything else stays.
    // False once the input has ended.
    bool TakeByte(char c) {
        if (c == kEndOfText)
            return false;
        if (m_afterCarriageReturn && c != '\n')
            TakeText('\r');
        m_afterCarriageReturn = c == '\r';
        if (c != '\r')
            TakeText(c);
        return true;
    }

    // A CR at the end of the input has no LF to pair with: it stays. A token still open here never got its
    // closing '#': it is dropped.
    ExpansionResult Finish() {
        if (m_afterCarriageReturn)
            TakeText('\r');
        Flush();
        return {m_bytesWritten, m_written};
    }

private:
    enum class State { OutsideToken, InsideToken };

    // The token rules: the text between two '#' is a token, and both '#' vanish. Every other character is
    // copied as it stands, byte 255 included: it is an ordinary character in the ANSI code page.
    void TakeText(char c) {
        if (m_state == State::OutsideToken && c == '#') {
            m_state = State::InsideToken;
            m_tokenLength = 0;
        } else if (m_state == State::OutsideToken) {
            Write(c);
        } else if (c == '#') {
            m_state = State::OutsideToken;
            for (const char* value = ValueOfToken(); *value != '\0'; ++value)
                Write(*value);
        } else if (m_tokenLength <= kMaxTokenLength) {
            // One character past the limit is kept, to mark the token as too long to be one of ours.
            m_token[m_tokenLength++] = c;
        }
    }

    // Whole token, case-sensitive: "mm", "MMX" or a long token that starts with "MM" are not "MM". Any other
    // token, the empty one and those longer than 11 characters included, writes nothing.
    const char* ValueOfToken() const {
        const std::string_view token(m_token, m_tokenLength);
        if (token == "DOTS")
            return g_szHeadDots[m_dlg.m_nHeadSize];
        if (token == "MM")
            return g_szHeadSizeMm[m_dlg.m_nHeadSize];
        if (token == "PORT")
            return g_szPortName;
        return "";
    }

    // Writing in text mode, through the buffer: every LF as CR LF, in the text and in the values alike.
    void Write(char c) {
        if (c == '\n')
            Store('\r');
        Store(c);
    }

    void Store(char c) {
        if (m_used == m_buffer.size())
            Flush();
        m_buffer[m_used++] = c;
    }

    void Flush() {
        if (m_used > 0 && m_written) {
            m_written = m_destination.Write(m_buffer.data(), m_used);
            if (m_written)
                m_bytesWritten += m_used;
        }
        m_used = 0;
    }

    OutputStream& m_destination;
    const HeadSizeSelection& m_dlg;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    bool m_written = true;
    unsigned long long m_bytesWritten = 0;
    State m_state = State::OutsideToken;
    bool m_afterCarriageReturn = false;
    char m_token[kMaxTokenLength + 1] = {};
    size_t m_tokenLength = 0;
};

} // namespace

const char kCannotOpenFileMessage[] = "Unable to open file";
const char kCannotCreateFileMessage[] = "Unable to create file";

std::string HeldFileMessage(const std::string& path) {
    return "The file " + path +
           " is in use by another program and cannot be replaced. Close that program and try again.";
}

// A read error ends the input like the end of the file.
ExpansionResult ExpandTemplate(InputStream& source, OutputStream& destination, const HeadSizeSelection& dlg) {
    Expansion expansion(destination, dlg);
    std::vector<char> piece(kPieceSize);
    bool inputEnded = false;
    while (!inputEnded) {
        const size_t count = source.Read(piece.data(), piece.size());
        inputEnded = count == 0;
        for (size_t i = 0; i < count && !inputEnded; ++i)
            inputEnded = !expansion.TakeByte(piece[i]);
    }
    return expansion.Finish();
}

std::string ExpandTemplateFile(SystemServices& system, ActionLog& log, const char* destinationPath,
                               const HeadSizeSelection& dlg, const char* sourcePath) {
    // The source is opened first so that a missing package file leaves the staging file untouched.
    std::unique_ptr<InputStream> source = system.OpenForReading(sourcePath);
    if (!source) {
        log.Report(event::FileNotOpened{sourcePath});
        return kCannotOpenFileMessage;
    }
    // Written anew, never over the old file: a handle another program opened on the old one must not reach
    // what the elevated batch later runs.
    std::unique_ptr<OutputStream> destination;
    const RemoveResult removed = system.RemoveFile(destinationPath);
    if (removed == RemoveResult::Held) {
        log.Report(event::FileNotRemoved{destinationPath, true});
        return HeldFileMessage(destinationPath);
    }
    if (removed == RemoveResult::Failed)
        log.Report(event::FileNotRemoved{destinationPath});
    else if (!(destination = system.CreateNewFile(destinationPath)))
        log.Report(event::FileNotCreated{destinationPath});
    if (!destination)
        return kCannotCreateFileMessage;
    ExpansionResult expanded = ExpandTemplate(*source, *destination, dlg);
    expanded.complete = destination->Close() && expanded.complete;
    log.Report(event::FileExpanded{sourcePath, destinationPath, expanded.bytesWritten, expanded.complete});
    // A file cut short (a full disk) must never be run or installed.
    return expanded.complete ? std::string() : std::string("Unable to write file ") + destinationPath;
}
