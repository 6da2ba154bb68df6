// libFuzzer target: the buffered expansion must give exactly what the plain reference gives, for every head
// size, with reads cut at arbitrary places.
//
// Input layout: byte 0 seeds the sizes of the reads (0: every read as large as asked), byte 1 is the length
// of the port name (modulo 100), then come the port name's bytes, then the template.
//
// Inputs stay small, so the reader's and the writer's own 64 KiB buffers never turn over here: cut reads
// stand in for the read boundaries, and the unit tests expand large templates. (A mode that repeated the
// input past the buffers was tried: its long inputs raise hit counts, so libFuzzer kept breeding them and
// slowed to a crawl.)
#include "core/prep/HeadSizeCatalogue.h"
#include "core/prep/TemplateExpansion.h"
#include "core/system/TextStreams.h"
#include "tests/fuzz/ReferenceExpansion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Hands out the template in reads of pseudo-random sizes from 1 to 64 bytes, or as large as asked.
class CuttingInput : public InputStream {
public:
    CuttingInput(const std::string& content, uint8_t seed) : m_content(content), m_state(seed) {}
    size_t Read(void* buffer, size_t size) override {
        size_t count = std::min(size, m_content.size() - m_offset);
        if (m_state != 0) {
            m_state = m_state * 1103515245u + 12345u;
            count = std::min<size_t>(count, 1 + (m_state >> 16) % 64);
        }
        std::memcpy(buffer, m_content.data() + m_offset, count);
        m_offset += count;
        return count;
    }

private:
    const std::string& m_content;
    size_t m_offset = 0;
    uint32_t m_state;
};

void PrintEscaped(const char* label, const std::string& text) {
    std::fprintf(stderr, "%s (%zu bytes): ", label, text.size());
    for (unsigned char c : text.substr(0, 400))
        std::fprintf(stderr, c >= 32 && c < 127 && c != '\\' ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\n");
}

void CheckAgainstReference(const std::string& templateFile, int headSize, uint8_t readSeed) {
    HeadSizeSelection dlg;
    dlg.m_nHeadSize = headSize;
    CuttingInput input(templateFile, readSeed);
    TextOutput output;
    ExpandTemplate(input, output, dlg);

    const std::string expected =
        ReferenceExpand(templateFile, g_szHeadSizeMm[headSize], g_szHeadDots[headSize], g_szPortName);
    if (output.text != expected) {
        std::fprintf(stderr, "expansion differs from the reference, head size %d, read seed %u\n", headSize,
                     readSeed);
        PrintEscaped("template", templateFile);
        PrintEscaped("port", g_szPortName);
        PrintEscaped("expanded", output.text);
        PrintEscaped("reference", expected);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t readSeed = data[0];
    const size_t portLength = std::min<size_t>(data[1] % kPortNameBufferSize, size - 2);
    // The port buffer holds a C string: a zero byte in the input ends the name early, as it would for real.
    std::memset(g_szPortName, 0, sizeof g_szPortName);
    std::memcpy(g_szPortName, data + 2, portLength);
    const std::string templateFile(reinterpret_cast<const char*>(data) + 2 + portLength,
                                   size - 2 - portLength);

    for (int headSize = 0; headSize < kHeadSizeCount; ++headSize)
        CheckAgainstReference(templateFile, headSize, readSeed);
    return 0;
}
