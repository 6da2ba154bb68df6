// Expansion speed against its floor: a template with many tokens expanded through ExpandTemplate over file
// streams, and a plain buffered copy of the same bytes, alternating, several rounds. Prints one line per
// round:
//   expansion <round> <expansion seconds> <copy seconds>
// With a pattern file, the template is that file repeated instead (the sample package's description file
// shows how dense tokens are in a real one). Builds natively and for Windows (run under Wine) from the same
// source.
#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"
#include "prep/TemplateExpansion.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The same binary file streams the Windows services hand the expansion.
class FileInput : public InputStream {
public:
    explicit FileInput(FILE* file) : m_file(file) {}
    ~FileInput() override { std::fclose(m_file); }
    size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, m_file); }

private:
    FILE* m_file;
};

class FileOutput : public OutputStream {
public:
    explicit FileOutput(FILE* file) : m_file(file) {}
    ~FileOutput() override { std::fclose(m_file); }
    void Write(const void* data, size_t size) override { std::fwrite(data, 1, size, m_file); }

private:
    FILE* m_file;
};

FILE* OpenOrDie(const std::string& path, const char* mode) {
    FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return file;
}

// A description-file-like template: CR LF lines, three known tokens and one unknown token in most lines, and
// a plain line now and then. About one token per 15 bytes.
std::string DenseTokenPattern() {
    return "*PrinterName: \"Brovalin #MM#mm\" at #PORT#, #DOTS# dots wide\r\n"
           "*Option: PaperSize #MM#x#DOTS# #UNKNOWN# margin 0\r\n"
           "*% a plain comment line without any token in it at all\r\n"
           "*Feature: Width=#DOTS# Head=#MM# Port=#PORT# Name=#NAME#\r\n";
}

std::string ReadPattern(const std::string& path) {
    FILE* file = OpenOrDie(path, "rb");
    std::string text;
    char buffer[4096];
    while (const size_t count = std::fread(buffer, 1, sizeof buffer, file))
        text.append(buffer, count);
    std::fclose(file);
    return text;
}

// The pattern repeated whole until the file has at least the size asked for.
void WriteTemplate(const std::string& path, size_t megabytes, const std::string& pattern) {
    FILE* file = OpenOrDie(path, "wb");
    const size_t target = megabytes * 1024 * 1024;
    for (size_t written = 0; written < target && !pattern.empty(); written += pattern.size())
        std::fwrite(pattern.data(), 1, pattern.size(), file);
    std::fclose(file);
}

double Expand(const std::string& from, const std::string& to) {
    const auto start = std::chrono::steady_clock::now();
    {
        FileInput source(OpenOrDie(from, "rb"));
        FileOutput destination(OpenOrDie(to, "wb"));
        HeadSizeSelection selection;
        selection.m_nHeadSize = 3;
        ExpandTemplate(source, destination, selection);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: the same bytes through the same streams, in the expansion's chunk size, untouched.
double Copy(const std::string& from, const std::string& to) {
    const auto start = std::chrono::steady_clock::now();
    {
        FileInput source(OpenOrDie(from, "rb"));
        FileOutput destination(OpenOrDie(to, "wb"));
        constexpr size_t kChunkSize = 64 * 1024;
        const std::unique_ptr<char[]> buffer(new char[kChunkSize]);
        while (const size_t count = source.Read(buffer.get(), kChunkSize))
            destination.Write(buffer.get(), count);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <scratch folder> <rounds> [megabytes [pattern file]]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int rounds = std::atoi(argv[2]);
    const size_t megabytes = argc > 3 ? static_cast<size_t>(std::atoi(argv[3])) : 20;
    const std::string templatePath = folder + "/template.gpd";
    const std::string expandedPath = folder + "/expanded.gpd";
    const std::string copiedPath = folder + "/copied.gpd";
    WriteTemplate(templatePath, megabytes, argc > 4 ? ReadPattern(argv[4]) : DenseTokenPattern());

    // One untimed pass of each warms the page cache, so both timed runs read from memory.
    Expand(templatePath, expandedPath);
    Copy(templatePath, copiedPath);
    for (int round = 1; round <= rounds; ++round) {
        double expansion = 0;
        double copy = 0;
        // Alternate which goes first, so neither always inherits the other's cache state.
        if (round % 2 == 1) {
            expansion = Expand(templatePath, expandedPath);
            copy = Copy(templatePath, copiedPath);
        } else {
            copy = Copy(templatePath, copiedPath);
            expansion = Expand(templatePath, expandedPath);
        }
        std::printf("expansion %d %.6f %.6f\n", round, expansion, copy);
        std::fflush(stdout);
    }
    std::remove(templatePath.c_str());
    std::remove(expandedPath.c_str());
    std::remove(copiedPath.c_str());
    return 0;
}
