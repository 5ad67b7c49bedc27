// Reading the test data: a whole file, and a tab-separated table.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvaro::test_data {

inline std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A tab-separated file's lines, blank lines and comments left out, each split
// into its cells (a tab at the end ends an empty cell): the header first.
inline std::vector<std::vector<std::string>> TsvLines(const char* path) {
    std::istringstream in(ReadFile(path));
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (line.back() == '\t')
            cells.emplace_back();
        lines.push_back(cells);
    }
    return lines;
}

}  // namespace kelvaro::test_data
