#include "shared/textio.h"

#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "shared/numtext.h"

namespace orv {

// ---- Write form ---------------------------------------------------------------

void WriteForm::Sep() {
    if (!first_) out_ << ',';
    first_ = false;
}

WriteForm& WriteForm::Text(std::string_view text) {
    Sep();
    // A quote inside a text is doubled so that the field still reads back whole.
    out_ << '"';
    for (char c : text) {
        if (c == '"') out_ << '"';
        out_ << c;
    }
    out_ << '"';
    return *this;
}

WriteForm& WriteForm::Num(double value) {
    Sep();
    out_ << TrimmedForm(value);
    return *this;
}

WriteForm& WriteForm::Empty() {
    Sep();
    return *this;
}

WriteForm& WriteForm::EndLine(bool trailingSeparator) {
    if (trailingSeparator) out_ << ',';
    out_ << "\r\n";
    first_ = true;
    return *this;
}

// ---- Print form ---------------------------------------------------------------

void PrintForm::Put(std::string_view s) {
    out_ << s;
    column_ += static_cast<int>(s.size());
}

PrintForm& PrintForm::Num(double value) {
    Put(PrintedForm(value));
    return *this;
}

PrintForm& PrintForm::Text(std::string_view text) {
    Put(text);
    return *this;
}

PrintForm& PrintForm::Zone() {
    const int next = (column_ / kZoneWidth + 1) * kZoneWidth;
    Put(std::string(static_cast<size_t>(next - column_), ' '));
    return *this;
}

PrintForm& PrintForm::EndLine() {
    out_ << "\r\n";
    column_ = 0;
    return *this;
}

// ---- Input form ---------------------------------------------------------------

namespace {

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

NumberList ParseNumberText(const std::string& text) {
    NumberList list;
    size_t i = 0;
    const size_t n = text.size();
    // A byte-order mark in front of the first number is not part of it.
    if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    int line = 1;
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == '\r') {
            ++line;
            ++i;
            if (i < n && text[i] == '\n') ++i;
            continue;
        }
        if (IsSeparator(c)) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < n && !IsSeparator(text[i]))
            ++i;
        std::string_view token(text.data() + start, i - start);
        auto v = ParseWholeNumber(token);
        if (!v) {
            list.ok = false;
            list.badLine = line;
            list.badToken = std::string(token);
            return list;
        }
        list.values.push_back(*v);
    }
    return list;
}

}  // namespace

NumberList ReadNumberList(std::istream& in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseNumberText(text);
}

NumberList ReadNumberListFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        NumberList list;
        list.ok = false;
        return list;
    }
    return ReadNumberList(in);
}

int CountLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read the file " + path);
    int lines = 0;
    bool open = false;  // characters seen since the last line end
    bool afterCR = false;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        const std::streamsize got = in.gcount();
        for (std::streamsize k = 0; k < got; ++k) {
            const char c = buf[k];
            if (c == '\n' && afterCR) {  // second half of CR LF
                afterCR = false;
                continue;
            }
            afterCR = c == '\r';
            if (c == '\r' || c == '\n') {
                ++lines;
                open = false;
            } else {
                open = true;
            }
        }
    }
    if (in.bad()) throw std::runtime_error("Cannot read the file " + path);
    return lines + (open ? 1 : 0);
}

}  // namespace orv
