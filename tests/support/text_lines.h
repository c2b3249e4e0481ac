#pragma once
// Texts of the tests' files made from lines, and split into lines.
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace orv::test {

// A text file's content from its lines, each ended with CR LF as the readers' files are.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// The lines of a text, without their ends (LF or CR LF).
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

}  // namespace orv::test
