// One ordered record of everything the fakes saw, so a test can compare a whole run with what it expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Transcript {
    std::vector<std::string> lines;

    // Called after each line is recorded, so a test can change the fakes at an exact moment of a run (for
    // example, remove a file just as the program opens it).
    std::function<void(const std::string&)> onLine;

    void Add(std::string line) {
        lines.push_back(std::move(line));
        if (onLine)
            onLine(lines.back());
    }
    // The lines that begin with `prefix` (for example "progress "), in order.
    std::vector<std::string> Only(const std::string& prefix) const;
    // The positions of the "progress N" lines, in order.
    std::vector<int> Positions() const;

    // Where the first or the last line that begins with `prefix` stands; npos when none does.
    static constexpr size_t npos = SIZE_MAX;
    size_t First(const std::string& prefix) const;
    size_t Last(const std::string& prefix) const;
};
