/*
 * Runs the digitising step. It checks that the grid can be shown, tells the running engine that a
 * prompt is waiting, and shows an OK/Cancel box. It then looks for the user's digit file in the
 * grid's folder, asks about a file written before the prompt appeared, and reads, judges and
 * copies the file. The readers turn a digitised point file into points or into groups separated by
 * "-1", and refuse any line that is not a point. The writers build blanking files in memory, in
 * print or comma form, and hand each file whole to WriteWholeFile. Failures reach the user as a
 * UserError that names the file and says how to repeat the step.
 */
#include "surfer/digitise.h"

#include <chrono>
#include <filesystem>
#include <sstream>

#include "engine/automation/digitise_notice.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/textio.h"

namespace orv {

namespace {

// Collects all lines first so that the readers can number them. A read failure is rethrown as a
// UserError with advice appended.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    try {
        ForEachFileLine(path, "digitised point file",
                        [&](std::string_view line) { lines.emplace_back(line); });
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + ". Save the points again, then repeat the step.");
    }
    return lines;
}

bool IsBlankLine(const std::string& s) {
    // Only spaces and tabs count as blank. An empty string also counts as blank, because
    // find_first_not_of then finds nothing.
    return s.find_first_not_of(" \t") == std::string::npos;
}

// The point of one line, or a refusal naming the line.
XYPoint PointOfLine(const std::string& path, std::size_t lineNo, const std::string& line) {
    // Empty fields are refused, and a line needs at least two numbers. Any numbers after the
    // second are ignored, so "1,2,3" gives the point (1, 2).
    std::vector<double> nums;
    if (!ParseNumberLine(line, nums, EmptyFields::Refuse) || nums.size() < 2)
        throw UserError("Line " + std::to_string(lineNo) + " of the digitised point file " + path +
                        " is not a point (x, y): \"" + line +
                        "\". Save the points again, then repeat the step.");
    return {nums[0], nums[1]};
}

}  // namespace

std::string DigitFileName(const std::string& number) {
    return "digit" + number + ".dat";
}

std::string DigitisePromptText(const std::string& instruction, const std::string& digitFile) {
    return instruction + "\n\r" + "Save as " + digitFile +
           " in same directory as grid then press 'OK'.";
}

void CopyReplacing(const std::string& from, const std::string& to) {
    // A non-empty result is taken as the reason the copy failed; an empty result means the copy is
    // in place.
    const std::string why = CopyThroughTemporary(from, to);
    if (!why.empty())
        throw UserError("The file " + from + " cannot be copied to " + to + ": " + why + ".");
}

namespace {
std::string DigitPath(const std::string& gridFolder, const std::string& digitFile) {
    return (std::filesystem::path(gridFolder) / digitFile).string();
}
}  // namespace

namespace {
// Tells the running engine that the prompt waits, for as long as it does.
class PromptNotice {
  public:
    // The engine's announcement id is taken in the constructor and returned in the destructor, so
    // the notice ends however the scope is left, including by an exception. Copying is deleted so
    // that each id is ended only once.
    explicit PromptNotice(const engine::DigitisePromptNotice& n)
        : id_(engine::AnnounceDigitisePrompt(n)) {}
    ~PromptNotice() { engine::EndDigitisePrompt(id_); }
    PromptNotice(const PromptNotice&) = delete;
    PromptNotice& operator=(const PromptNotice&) = delete;

  private:
    int id_;
};

// File times have a coarse clock (the kernel stamps them from its tick), so a file
// written just after the prompt appeared can carry a stamp a few milliseconds before
// the moment read here. A leftover from an earlier step is older by far more: at least
// the time the user took to answer that step's prompt.
constexpr auto kStampSlack = std::chrono::milliseconds(100);

bool SavedBefore(const std::string& path, std::filesystem::file_time_type moment) {
    std::error_code ec;
    // If the stamp cannot be read, the file does not count as old, so no question is asked.
    // Otherwise the file is old only when it predates `moment` by more than the slack: a file
    // stamped 150 ms earlier is old, one stamped 50 ms earlier is not.
    const auto stamp = std::filesystem::last_write_time(path, ec);
    return !ec && stamp < moment - kStampSlack;
}
}  // namespace

void CheckDigitiseGrid(const std::string& gridFile) {
    // An empty grid path skips every check; the grid is neither looked for nor tested.
    if (gridFile.empty()) return;
    if (!IsPlainFile(gridFile))
        throw UserError("The grid " + gridFile +
                            " was not found. This step asks for points on its map: make the "
                            "grid first (an earlier step makes it), then repeat this step.",
                        "Digitise map");
    std::string problem = engine::DigitiseGridProblem(gridFile);
    if (problem.empty()) return;
    // Trailing dots and blanks are trimmed from the engine's message so that the appended ". This
    // step ..." sentence follows it cleanly; "Bad header. " becomes "Bad header".
    while (!problem.empty() && (problem.back() == '.' || problem.back() == ' '))
        problem.pop_back();
    throw UserError(problem + ". This step asks for points on the map of " + gridFile +
                        ", which cannot be shown: choose or make a grid that opens as a map, "
                        "then repeat this step.",
                    "Digitise map");
}

namespace {
// The prompt and the checks of the digit file it asks for: the file's path on OK, nothing
// on Cancel (or No to the question about an old file).
std::optional<std::string> PromptForDigitFile(const std::string& instruction,
                                              const std::string& digitFile,
                                              const std::string& gridFolder,
                                              const std::string& gridFile) {
    // Before the prompt: a step on a grid that is missing or no grid would otherwise
    // have the user digitise first and fail afterwards.
    CheckDigitiseGrid(gridFile);
    const std::string digit = DigitPath(gridFolder, digitFile);
    // The clock is read before the prompt appears, so any save made while the prompt waits is
    // stamped after `began`.
    const auto began = std::filesystem::file_time_type::clock::now();
    {
        // The notice lives only in this block. The engine stops being told about the prompt once
        // the box closes, before the file is looked for.
        PromptNotice notice({digit, gridFile, instruction});
        if (MsgBox(DigitisePromptText(instruction, digitFile), MsgButtons::OKCancel,
                   "Digitise map") != MsgResult::OK)
            return std::nullopt;
    }
    if (!IsPlainFile(digit))
        throw UserError("The digitised point file " + digit +
                            " was not found. Digitise the points, save them as " + digitFile +
                            " in the grid's folder, then repeat the step.",
                        "Digitise map");
    // An old file would silently measure the points of an earlier step.
    if (SavedBefore(digit, began) &&
        MsgBox(digitFile + " was not saved after this step began. Use it anyway?",
               MsgButtons::YesNo, "Digitise map") != MsgResult::Yes)
        return std::nullopt;
    return digit;
}
}  // namespace

bool DigitisePromptAndCopy(const std::string& instruction, const std::string& digitFile,
                           const std::string& gridFolder, const std::string& copyPath,
                           const std::string& gridFile) {
    const auto digit = PromptForDigitFile(instruction, digitFile, gridFolder, gridFile);
    if (!digit) return false;
    CopyReplacing(*digit, copyPath);
    return true;
}

std::optional<std::vector<XYPoint>> GetDigitisedPoints(const std::string& instruction,
                                                       const std::string& digitFile,
                                                       const std::string& gridFolder,
                                                       const std::string& copyPath, int needed,
                                                       const std::string& gridFile,
                                                       const DigitCheck& check) {
    const auto digit = PromptForDigitFile(instruction, digitFile, gridFolder, gridFile);
    if (!digit) return std::nullopt;
    // The points are judged before the copy replaces that of an earlier run, and read
    // from the user's own file so that a message names it.
    std::vector<XYPoint> pts = ReadDigitPoints(*digit);
    // The int cast compares two signed values. A `needed` of 0, the default, lets any count pass,
    // including an empty file.
    if (static_cast<int>(pts.size()) < needed)
        throw UserError("The digitised point file " + *digit + " holds " +
                            std::to_string(pts.size()) + " point" + (pts.size() == 1 ? "" : "s") +
                            "; this step needs " + std::to_string(needed) +
                            ". Digitise them again, then repeat the step.",
                        "Digitise map");
    // The check runs only after the count test, so it can rely on having at least `needed` points.
    // It refuses by throwing.
    if (check) check(pts);
    // The copy is made last, so any refusal above leaves the copy from an earlier run untouched.
    CopyReplacing(*digit, copyPath);
    return pts;
}

std::vector<XYPoint> ReadDigitPoints(const std::string& path) {
    const auto lines = ReadLines(path);
    std::vector<XYPoint> pts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i])) continue;
        // The comparison is exact, so a line that differs from "-1", such as " -1", goes on to the
        // point parser instead.
        if (lines[i] == "-1")
            throw UserError("Line " + std::to_string(i + 1) + " of the digitised point file " +
                            path +
                            " is \"-1\", which separates areas, but this step takes one set of "
                            "points. Save the points again without it.");
        // Line numbers count from 1 and include blank lines, so they match the numbers an editor
        // shows.
        pts.push_back(PointOfLine(path, i + 1, lines[i]));
    }
    return pts;
}

std::vector<std::vector<XYPoint>> ReadDigitGroups(const std::string& path) {
    const auto lines = ReadLines(path);
    // Starts with one open group. Each "-1" closes the current group and opens the next one, so n
    // separators give n + 1 groups.
    std::vector<std::vector<XYPoint>> groups(1);
    auto refuseEmpty = [&](std::size_t lineNo) {
        throw UserError("The digitised point file " + path + " has an empty group before line " +
                        std::to_string(lineNo) + ": type \"-1\" only between groups of points.");
    };
    std::size_t last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i])) continue;
        last = i + 1;
        if (lines[i] == "-1") {
            // A "-1" whose group is still empty, either first in the file or right after another
            // "-1", is refused at once.
            if (groups.back().empty()) refuseEmpty(i + 1);
            groups.emplace_back();
            continue;
        }
        groups.back().push_back(PointOfLine(path, i + 1, lines[i]));
    }
    if (groups.back().empty()) refuseEmpty(last + 1);
    return groups;
}

void WriteBlankingFile(const std::string& path, const std::vector<BlnBlock>& blocks, BlnForm form) {
    std::ostringstream s;
    for (const auto& b : blocks) {
        // The header count is the block's vertex count, written as a number like the coordinates.
        const double n = static_cast<double>(b.pts.size());
        if (form == BlnForm::Print) {
            PrintForm p(s);
            p.Num(n).Zone().Text(std::to_string(b.flag)).EndLine();
            for (const auto& pt : b.pts)
                p.Num(pt.x).Zone().Num(pt.y).EndLine();
        } else {
            WriteForm w(s);
            w.Num(n).Num(b.flag).EndLine();
            for (const auto& pt : b.pts)
                w.Num(pt.x).Num(pt.y).EndLine();
        }
    }
    // The whole text is built in memory first and handed over in one piece, so a failure during
    // formatting writes nothing.
    WriteWholeFile(path, s.str(), "blanking file");
}

void WriteBlankingLine(const std::string& path, const std::vector<XYPoint>& pts, int flag,
                       bool closed, BlnForm form) {
    BlnBlock b{pts, flag};
    // Closing appends a copy of the first point, so three points give a block count of 4. An empty
    // list is left as it is.
    if (closed && !pts.empty()) b.pts.push_back(pts.front());
    WriteBlankingFile(path, {b}, form);
}

void WriteClosedBln(const std::string& digitFile, const std::string& pointCopy,
                    const std::string& blankingFile, const std::string& flag) {
    if (!IsPlainFile(digitFile))
        throw UserError("The digitised point file " + digitFile +
                        " was not found. Digitise the area, save it in the grid's folder, then "
                        "repeat the step.");
    // The copy is made before the points are read, and the points are read from the copy. Messages
    // about bad lines therefore name the copy, while the count message names the digit file.
    CopyReplacing(digitFile, pointCopy);
    const auto pts = ReadDigitPoints(pointCopy);
    if (pts.size() < 3)
        throw UserError("The digitised point file " + digitFile + " holds " +
                        std::to_string(pts.size()) + (pts.size() == 1 ? " point" : " points") +
                        "; an area needs at least 3. Digitise the area again.");
    // Any flag other than exactly "1" is written as 0. The polygon is closed and written in print
    // form; for example, points A, B, C give a block of 4 that ends with A.
    WriteBlankingLine(blankingFile, pts, flag == "1" ? 1 : 0, true, BlnForm::Print);
}

}  // namespace orv
