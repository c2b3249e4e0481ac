#pragma once
// Reading the numbers of one text line: the one number-line parser of every reader.
// No locale ("." is the decimal point everywhere), no allocation per number.
#include <cstddef>
#include <string_view>
#include <vector>

namespace orv {

// One field as a number, the whole field: an optional "+" or "-", digits with an
// optional "." and decimals (".5", "5."), an optional exponent ("1.5E-07", "2e3").
// Refused: anything else in the field, infinities, NaN, hexadecimal and a magnitude
// beyond the double range. A magnitude below it reads as 0.
bool ParseNumberField(std::string_view field, double& out);

// Separators between the fields of a number line: commas, blanks and tabs. Form feeds,
// vertical tabs and a stray carriage return count as blanks. A run of blanks is one
// separator, and blanks around a comma belong to it.
//   Skip:   a run of commas is one separator too ("1,,2" holds 1 and 2).
//   Refuse: a comma at the start of the line or two commas with nothing between make
//           the line an EmptyField; one comma at the end of the line is allowed (write
//           lists end with a separator).
enum class EmptyFields { Skip, Refuse };

struct NumberLineScan {
    enum Status { Ok, NoFields, NotANumber, EmptyField };
    Status status = NoFields;
    std::size_t count = 0;      // numbers appended (0 unless Ok)
    std::string_view badField;  // NotANumber: the field, a view into the line
    bool ok() const { return status == Ok; }
};

// Appends the numbers of `line` to `out`. Ok needs at least one field and every field a
// number; otherwise `out` is left as it was. A line of blanks only is NoFields.
NumberLineScan AppendNumberLine(std::string_view line, std::vector<double>& out,
                                EmptyFields emptyFields = EmptyFields::Skip);

// The same for the line of a text of many lines that starts at `at`, moving `at` to
// the start of the next line. Lines end as LineReader (shared/linereader.h) cuts
// them: at an LF, a CR LF, a lone CR or the end of `text`. A line of plain decimals is
// read in one go, without first looking for its end.
NumberLineScan AppendNextNumberLine(std::string_view text, std::size_t& at,
                                    std::vector<double>& out,
                                    EmptyFields emptyFields = EmptyFields::Skip);

// The numbers of `line` in `out` (cleared first; its capacity is kept, so a loop over
// the lines of a file allocates only while the longest line grows). False unless the
// scan is Ok, and then `out` is empty.
bool ParseNumberLine(std::string_view line, std::vector<double>& out,
                     EmptyFields emptyFields = EmptyFields::Skip);

// The leading numbers of `line`, up to `maxCount` of them, into out[0..]: separators as
// above (runs of commas skipped); stops at the first field that is not a number (a
// quoted name after the numbers, say). Returns how many were read.
std::size_t LeadingNumbers(std::string_view line, double* out, std::size_t maxCount);

}  // namespace orv
