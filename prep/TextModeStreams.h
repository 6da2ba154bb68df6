// Text-mode line ends on binary streams: the translation the Windows C runtime makes for a file opened in
// text mode, done by our own code so that expansion gives the same bytes on every platform.
#pragma once

#include "platform/SystemServices.h"

#include <cstddef>
#include <memory>

// Reads a stream as text: CR LF arrives as LF, a lone CR stays, and byte 26 (Ctrl-Z) ends the input as if the
// file ended there. A read error ends the input like the end of the file.
class TextModeReader {
public:
    explicit TextModeReader(InputStream& source);

    // The next piece of translated text, valid until the next call; false once the input has ended.
    bool Next(const char*& data, size_t& size);

private:
    // Translates [in, end) into `out`, which may be `in` or lie before it; gives the end of what was written.
    char* TranslateLineEnds(const char* in, const char* end, char* out);

    InputStream& m_source;
    std::unique_ptr<char[]> m_buffer;
    // A CR that closed the last chunk: whether it pairs with an LF depends on the next chunk's first byte.
    bool m_carriageReturnHeld = false;
    bool m_ended = false;
};

// Writes text to a stream with every LF as CR LF. Buffered: Flush before the stream goes.
class TextModeWriter {
public:
    explicit TextModeWriter(OutputStream& destination);

    void Write(const char* data, size_t size);
    void Flush();

private:
    void Append(const char* data, size_t size);

    OutputStream& m_destination;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
};
