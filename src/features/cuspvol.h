#pragma once
// The cusp volume: the basal plane's slopes as cut from its formula line, the vertical
// step between the raised planes, the level function, the table and its name.
#include <string>
#include <string_view>

namespace orv {

// b and a of a plane formula line as texts, cut at the positions the formula reader
// uses (b after the first "+" up to the first "y" from position 8, a four characters
// after that "y" up to the first "x" from position 8; letters in either case). A line
// without those marks is refused, naming the file.
struct PlaneSlopeTexts {
    std::string a, b;
};
PlaneSlopeTexts CutPlaneSlopes(std::string_view line, const std::string& file);

// The first value of the tooth length file `path` as text: up to the first blank, tab,
// comma or line end, passing over separators (and empty lines) before it; "" when the
// file holds none. Read through the shared line reader: a missing file is told to make
// it with the landmark window (or untick "Read TL file"); a folder, a device or a pipe,
// an over-long line or a text that is not single-byte are refused naming the file and
// the cause (UserError).
std::string ReadCuspToothLengthText(const std::string& path);

// A box's text as a number, the whole text (blanks around allowed); otherwise a
// UserError naming the box's caption and the text.
double BoxNumber(const std::string& text, const std::string& caption);

// The height between two raised planes for an interval measured along the tilted basal
// plane z = a x + b y + c: sin(1.570796 - theta) * interval, theta its tilt.
double CuspVerticalStep(double a, double b, double interval);

// The level function of the engine's grid arithmetic: "C = A +" and the level in the
// Str form ("C = A + 12.5", "C = A + .5", "C = A +-3.25").
std::string PlaneLevelFunction(double level);

// "plane <grid> (formula <file>)": the basal plane as the messages and status lines name it.
std::string CuspPlaneNamed(const std::string& grid, const std::string& formula);

// What a refusal of a plane the cusp does not rise above advises: the tooth's basal plane.
// `optionalText` is the text "Optional text for plane file" put into the names of the plane
// read (empty when that box was not ticked or the plane was chosen by hand): its default
// "ov" takes the plane perpendicular to the occlusal vector, which can stand nearly
// upright, so the advice is then first to untick the box.
std::string CuspPlaneAdvice(const std::string& planeGrid, const std::string& optionalText);

// stem & code & "-" & the tooth length without blanks & "_cuspvolresults.csv".
std::string CuspVolTableName(const std::string& stem, const std::string& code, double toothLength);

std::string CuspVolTableHeader();
// The line of plane i (1-based): level, the tip text, "(i-1)/<divisor>il", the vertical
// and along-plane distances from the tip, the volume, the positive surface area and an
// empty text.
std::string CuspVolTableRow(int i, double level, const std::string& tipText,
                            const std::string& divisorText, double verticalStep, double interval,
                            double volume, double area);

}  // namespace orv
