// Expansion sanity figure: a 1 MB template with many tokens expanded through ExpandTemplate over file
// streams, several rounds. Real templates are a few kilobytes; this only shows that nothing has gone badly
// wrong (well under 100 ms). Prints one line per round:
//   expansion <round> <seconds> <template bytes>
#include "core/prep/HeadSizeCatalogue.h"
#include "core/prep/TemplateExpansion.h"
#include "core/system/SystemServices.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kTemplateBytes = 1024 * 1024;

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
    bool Write(const void* data, size_t size) override { return std::fwrite(data, 1, size, m_file) == size; }
    bool Close() override { return std::fflush(m_file) == 0; }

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
// a plain line now and then. About one token per 15 bytes, far denser than a real one.
std::string DenseTokenPattern() {
    return "*PrinterName: \"Brovalin #MM#mm\" at #PORT#, #DOTS# dots wide\r\n"
           "*Option: PaperSize #MM#x#DOTS# #UNKNOWN# margin 0\r\n"
           "*% a plain comment line without any token in it at all\r\n"
           "*Feature: Width=#DOTS# Head=#MM# Port=#PORT# Name=#NAME#\r\n";
}

// The pattern repeated whole until the file has at least kTemplateBytes; gives the file's size.
size_t WriteTemplate(const std::string& path) {
    FILE* file = OpenOrDie(path, "wb");
    const std::string pattern = DenseTokenPattern();
    size_t written = 0;
    for (; written < kTemplateBytes; written += pattern.size())
        std::fwrite(pattern.data(), 1, pattern.size(), file);
    std::fclose(file);
    return written;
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <scratch folder> <rounds>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int rounds = std::atoi(argv[2]);
    const std::string templatePath = folder + "/template.gpd";
    const std::string expandedPath = folder + "/expanded.gpd";
    const size_t templateBytes = WriteTemplate(templatePath);

    // One untimed pass warms the page cache, so the timed rounds read from memory.
    Expand(templatePath, expandedPath);
    for (int round = 1; round <= rounds; ++round) {
        std::printf("expansion %d %.6f %lu\n", round, Expand(templatePath, expandedPath),
                    static_cast<unsigned long>(templateBytes));
        std::fflush(stdout);
    }
    std::remove(templatePath.c_str());
    std::remove(expandedPath.c_str());
    return 0;
}
