#pragma once
// The digitising prompt, digitised point files and blanking files.
//
// Digitised point file (digit.dat, digit1.dat, digit2.dat, digit<n>.dat in the grid's
// folder, saved by the user from the engine's digitise tool): one point a line, x and y
// separated by a comma or blanks. Several groups (borders, areas) are separated by a
// line that is exactly "-1". Empty lines are skipped; any other line that is not a
// point is refused with its line number, so a stray line never becomes a point.
//
// Blanking file: blocks of a header line (vertex count, flag "1" blank inside or "0"
// outside) and the vertex lines, written in print zones or comma-separated.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/points.h"

namespace orv {

// "digit" & number & ".dat": DigitFileName("") == "digit.dat", ("2") == "digit2.dat".
std::string DigitFileName(const std::string& number = {});

// The prompt's text: the instruction, a line feed, a carriage return, then
// "Save as <digit file> in same directory as grid then press 'OK'.".
std::string DigitisePromptText(const std::string& instruction, const std::string& digitFile);

// The prompt and the copy alone: false on Cancel (nothing copied); on OK the folder's
// digit file is copied to `copyPath`, replacing an earlier copy. A missing digit file
// throws UserError naming it. Callers that read groups use this, then ReadDigitGroups.
//
// While the prompt waits, the running engine is told which file it asks for, about
// which grid (`gridFile`, the full path of the grid to digitise on; may be empty), and
// what it asks, so that its map window shows that grid and offers that file on saving.
//
// A digit file last written before the prompt appeared is left from an earlier step:
// the user is asked "<digit file> was not saved after this step began. Use it anyway?"
// (Yes, No); No ends the step as Cancel does (false, nothing copied).
bool DigitisePromptAndCopy(const std::string& instruction, const std::string& digitFile,
                           const std::string& gridFolder, const std::string& copyPath,
                           const std::string& gridFile = {});

// The digitising prompt: a message box titled "Digitise map" with OK and Cancel.
// Cancel (or No to the question about an old digit file): nullopt, nothing copied or
// read. OK: the points of the folder's digit file are read and judged, then the file is
// copied to `copyPath` (replacing an earlier copy). A missing digit file, one with fewer
// than `needed` points, or points that `check` refuses (it throws UserError) end the
// step with that message, and the copy of an earlier run stays as it was. `gridFile`
// as for DigitisePromptAndCopy.
using DigitCheck = std::function<void(const std::vector<XYPoint>&)>;
std::optional<std::vector<XYPoint>> GetDigitisedPoints(const std::string& instruction,
                                                       const std::string& digitFile,
                                                       const std::string& gridFolder,
                                                       const std::string& copyPath, int needed = 0,
                                                       const std::string& gridFile = {},
                                                       const DigitCheck& check = {});

// All points of a digitised point file, in order. Throws UserError naming the file
// (unreadable, a line that is not a point, a "-1" group line).
std::vector<XYPoint> ReadDigitPoints(const std::string& path);
// The groups of a grouped file (one more than its "-1" lines). A group with no point
// (two "-1" lines in a row, a "-1" first or last) is refused.
std::vector<std::vector<XYPoint>> ReadDigitGroups(const std::string& path);

enum class BlnForm { Print, Comma };
// Writes the blocks (replacing the file; written whole or not at all). Print form:
// " 5 " then column 15 "0"; vertices " x " and y in the next 14-column zone. Comma form:
// "5,0" and "x,y". Lines end CR LF. Throws UserError naming the file.
void WriteBlankingFile(const std::string& path, const std::vector<BlnBlock>& blocks,
                       BlnForm form = BlnForm::Print);
// One block; `closed` repeats the first point at the end (the count includes it).
void WriteBlankingLine(const std::string& path, const std::vector<XYPoint>& pts, int flag,
                       bool closed, BlnForm form = BlnForm::Print);

// Copies the digit file to the point copy, then writes the blanking file as one closed
// polygon through all its points with `flag` ("0" or "1"): k points give the count k + 1
// and the first point again at the end. Fewer than three points cannot enclose an
// area: UserError naming the digit file.
void WriteClosedBln(const std::string& digitFile, const std::string& pointCopy,
                    const std::string& blankingFile, const std::string& flag);

// Copies `from` to `to`, replacing it; UserError naming both on failure, with `to` as it
// was (the copy is renamed into place only when whole).
void CopyReplacing(const std::string& from, const std::string& to);

}  // namespace orv
