// One ordered record of everything the fakes saw, so a test can compare a whole run with what it expects.
#pragma once

#include <string>
#include <vector>

struct Transcript {
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The lines that begin with `prefix` (for example "progress "), in order.
    std::vector<std::string> Only(const std::string& prefix) const;
    // The positions of the "progress N" lines, in order.
    std::vector<int> Positions() const;
};
