/*
 * Writes result lines in the comma form (WriteForm) and in the print-zone form (PrintForm), and
 * reads a file of numbers. WriteForm's first_ flag decides whether a comma goes before the next
 * field. EndLine sets the flag back for the next line. PrintForm tracks the current column so that
 * Zone can pad to the next 14-column boundary, and EndLine sets the column back to 0.
 * ReadNumberListFile feeds each line to AddNumberLine, which stops adding numbers after the first
 * field that is not a number.
 */
#include "shared/textio.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"

namespace orv {

// ---- Write form ---------------------------------------------------------------

void WriteForm::Sep() {
    // The first field of a line gets no comma in front of it.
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

WriteForm& WriteForm::Plain(double value) {
    Sep();
    std::string s = FormatPlain(value);
    // Drops the 0 before the point that FormatPlain writes: "0.5" loses index 0 and becomes ".5",
    // and "-0.25" loses index 1 and becomes "-.25".
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    out_ << s;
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
    // The column counts bytes, so a multi-byte UTF-8 text advances it by more than the text's
    // visible width.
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
    // Column 0 pads 14 blanks to reach 14, column 3 pads 11, and column 14 pads 14 to reach 28.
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

// Adds the numbers of the next line; after a field that is not a number, nothing more.
void AddNumberLine(NumberList& list, std::int64_t& lineNo, std::string_view line) {
    ++lineNo;
    // Once a bad field has been met, later lines only raise the line count.
    if (!list.ok) return;
    const NumberLineScan scan = AppendNumberLine(line, list.values);
    if (scan.status != NumberLineScan::NotANumber) return;
    // The numbers before the faulty field are kept.
    AppendNumberLine(line.substr(0, static_cast<std::size_t>(scan.badField.data() - line.data())),
                     list.values);
    list.ok = false;
    list.badLine = lineNo;
    list.badToken = std::string(scan.badField);
}

}  // namespace

NumberList ReadNumberListFile(const std::string& path) {
    NumberList list;
    std::int64_t lineNo = 0;
    try {
        ForEachFileLine(path, "number list",
                        [&](std::string_view line) { AddNumberLine(list, lineNo, line); });
    } catch (const TextFileError&) {
        // Any read failure discards the values read so far and leaves badLine at 0.
        return NumberList{{}, false, 0, {}};
    }
    return list;
}

std::int64_t CountLines(const std::string& path) {
    // The callback does nothing, so only the line count returned by the reader is used.
    return static_cast<std::int64_t>(ForEachFileLine(path, "file", [](std::string_view) {}));
}

}  // namespace orv
