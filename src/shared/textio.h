#pragma once
// The two ways result and point files are written, and the one way numbers are read.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Write form (result tables): fields separated by commas without blanks, texts in
// double quotes (a quote inside a text doubled), numbers in the trimmed form with "."
// (no leading blank, and as the classic write statement no 0 before the point of a
// magnitude below 1: 0.5 -> .5, -0.25 -> -.25; exponent form as FormatGeneral), an
// empty value as an empty field, each line ended by CR LF.
//   WriteForm w(out); w.Text("a").Num(1.5).Empty().EndLine();   ->  "a",1.5,\r\n
class WriteForm {
  public:
    explicit WriteForm(std::ostream& out) : out_(out) {}
    WriteForm& Text(std::string_view text);
    WriteForm& Num(double value);
    // A number as Num writes it but never with an exponent (FormatPlain, no 0 before the
    // point): 5E-05 -> ".00005".
    WriteForm& Plain(double value);
    WriteForm& Empty();
    // Ends the line (CR LF). `trailingSeparator` leaves a comma at the end of the line,
    // as a write list whose last item is followed by a separator does.
    WriteForm& EndLine(bool trailingSeparator = false);

  private:
    void Sep();
    std::ostream& out_;
    bool first_ = true;
};

// Print form (point, probe and blanking files): each item after a comma starts the
// next print zone of 14 columns; a number is written with a blank in front when not
// negative and one blank after it (the printed form, 0.5 -> " .5 "); texts without
// quotes; lines end with CR LF. Zone() always moves forward to the next zone start
// (columns 0, 14, 28, ...), also from a zone start, as a leading comma skips a zone.
//   PrintForm p(out); p.Num(5).Zone().Text("0").EndLine();  ->  " 5            0\r\n"
//   (the "0" in column 15, counted from 1);  p.Num(2).Zone().Num(0)  ->  " 2 " + 11
//   blanks + " 0 ".
class PrintForm {
  public:
    static constexpr int kZoneWidth = 14;
    explicit PrintForm(std::ostream& out) : out_(out) {}
    PrintForm& Num(double value);  // printed form, directly after what stands
    PrintForm& Text(std::string_view text);
    PrintForm& Zone();  // moves to the start of the next 14-column zone
    PrintForm& EndLine();
    int Column() const { return column_; }

  private:
    void Put(std::string_view s);
    std::ostream& out_;
    int column_ = 0;
};

// Input form: numbers separated by commas, blanks, tabs or line ends (CR LF, CR or LF),
// regardless of line breaks; a run of separators counts as one, so an empty field
// between two commas is skipped, not read as 0. A token that is not a number as a
// whole stops the reading; `badLine` (1-based) then names its line, `badToken` holds
// it and `ok` is false; the values before it are kept.
struct NumberList {
    std::vector<double> values;
    bool ok = true;
    std::int64_t badLine = 0;
    std::string badToken;
};
// Read from a file; ok false and badLine 0 when it cannot be read as text.
NumberList ReadNumberListFile(const std::string& path);

// Number of lines of a text file as the line-counting loops count them: every line,
// the last one counted even without a line end; 0 for an empty file. CR LF, CR and LF
// each end a line. Throws TextFileError naming the file when it cannot be read as text
// (missing, a folder or a device, a line beyond the line reader's bound). 64 bits: a
// file of more than 2^31 lines counts on.
std::int64_t CountLines(const std::string& path);

}  // namespace orv
