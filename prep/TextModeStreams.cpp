#include "prep/TextModeStreams.h"

#include <algorithm>
#include <cstring>

namespace {

// A 20 MB template then costs a few hundred stream calls. The buffers are on the heap, not the stack.
constexpr size_t kChunkSize = 64 * 1024;
constexpr char kEndOfText = 26; // Ctrl-Z

} // namespace

TextModeReader::TextModeReader(InputStream& source)
    : m_source(source), m_buffer(std::make_unique<char[]>(kChunkSize + 1)) {}

bool TextModeReader::Next(const char*& data, size_t& size) {
    while (!m_ended) {
        // Byte 0 of the buffer is kept free for a held CR, so that the translated text is one piece.
        // Translation never lengthens the text, so it is done in place.
        char* const chunk = m_buffer.get() + 1;
        const size_t count = m_source.Read(chunk, kChunkSize);
        if (count == 0) {
            m_ended = true;
            if (!m_carriageReturnHeld)
                return false;
            m_carriageReturnHeld = false;
            m_buffer[0] = '\r';
            data = m_buffer.get();
            size = 1;
            return true;
        }

        const char* in = chunk;
        const char* end = chunk + count;
        if (const void* endOfText = std::memchr(in, kEndOfText, count)) {
            end = static_cast<const char*>(endOfText);
            m_ended = true;
        }
        char* const start = m_carriageReturnHeld ? m_buffer.get() : chunk;
        char* out = start;
        if (m_carriageReturnHeld) {
            m_carriageReturnHeld = false;
            const bool pair = in < end && *in == '\n';
            in += pair ? 1 : 0;
            *out++ = pair ? '\n' : '\r';
        }
        out = TranslateLineEnds(in, end, out);
        if (out != start) {
            data = start;
            size = static_cast<size_t>(out - start);
            return true;
        }
    }
    return false;
}

char* TextModeReader::TranslateLineEnds(const char* in, const char* end, char* out) {
    // Whole runs without a CR are moved at once: that is nearly all of a text.
    while (in < end) {
        const void* found = std::memchr(in, '\r', static_cast<size_t>(end - in));
        const char* const carriageReturn = found != nullptr ? static_cast<const char*>(found) : end;
        const size_t run = static_cast<size_t>(carriageReturn - in);
        if (out != in)
            std::memmove(out, in, run);
        out += run;
        in = carriageReturn;
        if (in == end)
            break;
        ++in;
        if (in == end && !m_ended) {
            m_carriageReturnHeld = true;
            break;
        }
        // A CR right before a Ctrl-Z has no LF to pair with: it stays.
        const bool pair = in < end && *in == '\n';
        in += pair ? 1 : 0;
        *out++ = pair ? '\n' : '\r';
    }
    return out;
}

TextModeWriter::TextModeWriter(OutputStream& destination)
    : m_destination(destination), m_buffer(std::make_unique<char[]>(kChunkSize)) {}

void TextModeWriter::Write(const char* data, size_t size) {
    while (size > 0) {
        const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', size));
        if (lineFeed == nullptr) {
            Append(data, size);
            return;
        }
        const size_t before = static_cast<size_t>(lineFeed - data);
        Append(data, before);
        Append("\r\n", 2);
        data += before + 1;
        size -= before + 1;
    }
}

void TextModeWriter::Append(const char* data, size_t size) {
    while (size > 0) {
        if (m_used == kChunkSize)
            Flush();
        const size_t count = std::min(size, kChunkSize - m_used);
        std::memcpy(m_buffer.get() + m_used, data, count);
        m_used += count;
        data += count;
        size -= count;
    }
}

void TextModeWriter::Flush() {
    if (m_used > 0)
        m_destination.Write(m_buffer.get(), m_used);
    m_used = 0;
}
