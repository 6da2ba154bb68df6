// The system's stream interfaces over text in memory: a template expanded without a file, and what an
// expansion writes kept as text.
#pragma once

#include "core/system/SystemServices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

// Reads its own copy of a text, as a file opened before it changes is read.
class TextInput : public InputStream {
public:
    explicit TextInput(std::string text) : m_text(std::move(text)) {}
    size_t Read(void* buffer, size_t size) override {
        const size_t count = std::min(size, m_text.size() - m_offset);
        std::memcpy(buffer, m_text.data() + m_offset, count);
        m_offset += count;
        return count;
    }

private:
    std::string m_text;
    size_t m_offset = 0;
};

// Keeps every byte written, in order; never fails.
class TextOutput : public OutputStream {
public:
    bool Write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
        return true;
    }
    bool Close() override { return true; }
    std::string text;
};
