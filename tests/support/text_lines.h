#pragma once
// Texts of the tests' files made from lines, and split into lines.
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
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

// Calls fn(line) for each line of a text in memory, with the same line ends as the
// program's line reader (LF, CR LF, lone CR; a last line without an end counts).
template <class Fn>
void ForEachTextLine(std::string_view text, Fn&& fn) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        fn(std::string_view(p, static_cast<std::size_t>(q - p)));
        if (q < end && *q == '\r') ++q;
        if (q < end && *q == '\n') ++q;
        p = q;
    }
}

}  // namespace orv::test
