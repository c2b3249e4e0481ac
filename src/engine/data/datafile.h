#pragma once
// Data files: numbers in columns separated by commas, blanks or tabs, one record a line.
// A line is a record when every field it holds is a number; empty lines and lines with
// any field that is not a number (headers, labels) are skipped and counted nowhere.
// Numbers are written in the shortest form that reads back to the same double.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/progress.h"

namespace orv::engine {

// Splits one line of a data file into numbers: the shared number-line rule, where an
// empty field between two commas makes the line not a record. Returns false when the
// line is empty or holds a field that is not a number. `out` is cleared first.
bool ParseDataLine(std::string_view line, std::vector<double>& out);

// x, y, z of each record that has the three (0-based) columns; records too short for
// them are skipped like non-number lines. Throws EngineError naming the file when it
// cannot be read, when a column number is negative, or when no record has them.
// `progress` (null: none) hears the bytes read of the file's size, every few thousand
// lines; when it asks to stop, the read ends with OperationCancelled.
std::vector<std::array<double, 3>> ReadXYZColumns(const std::string& path, int xCol, int yCol,
                                                  int zCol, Progress* progress = nullptr);

// Shortest text that reads back (std::from_chars / strtod) to exactly `v`: "0.5",
// "1.70141e+38", "-3", "1e-07".
std::string FormatRoundTrip(double v);
// Appends the same text to `out` without allocating a temporary string.
void AppendRoundTrip(std::string& out, double v);

}  // namespace orv::engine
