#pragma once
// A worksheet: a table of text cells addressed as "A1" (column letters, row number) or
// by (row, col), both 1-based. Data files, residual probe files and saved reports are
// opened into worksheets; the toolkit reads cells such as "B166" from them.
//
// Splitting rule when text is opened as a worksheet (one line = one row):
//  - a line that holds a tab is split at every tab (two tabs in a row: an empty cell);
//  - else a line that holds a comma is split at every comma outside double quotes;
//  - else the line is split at runs of blanks.
// Blanks around a cell are trimmed and one pair of enclosing double quotes removed. The
// reports the engine writes put a tab between label and value, so labels may hold
// blanks; data files come out one number a cell whichever separator they use.
//
// SaveAs writes one line per row, cells separated by a comma (a cell holding a comma,
// a blank, a tab or a quote is written in double quotes), line ends CR LF, trailing
// empty cells of a row left out. A row of numbers thus reads back as "x,y,z,r" for any
// number reader that takes commas, blanks or tabs.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::engine {

class Worksheet {
  public:
    Worksheet() = default;

    // Opens a text file as a worksheet named by its path. Throws EngineError naming the
    // file when it cannot be read, or when it holds a cell past the last row or column
    // (row 10,000,000, column "ZZZ").
    static Worksheet Open(const std::string& path);

    // "B166" -> row 166, col 2. Returns false for anything else ("", "1A", "B0").
    static bool ParseRef(std::string_view ref, int& row, int& col);
    // 2 -> "B", 27 -> "AA".
    static std::string ColumnLetters(int col);

    // Cell text; "" for an empty cell or one outside the used range. A malformed
    // reference throws EngineError.
    std::string Cell(std::string_view ref) const;
    std::string Cell(int row, int col) const;
    void SetCell(std::string_view ref, std::string text);
    void SetCell(int row, int col, std::string text);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The widest row's number of cells.
    int ColCount() const;
    // Cells of a row (1-based); empty for a row outside the range.
    const std::vector<std::string>& Row(int row) const;

    // Writes the worksheet as text (layout above) atomically. Throws EngineError
    // naming the file on failure. SaveAs also renames the worksheet; Save writes back to
    // its own path (an error when it has none).
    void SaveAs(const std::string& path);
    void Save();
    std::string ToText() const;

    // The document name: the full path it was opened from or saved as, or the name
    // given to a new one ("Worksheet1").
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Path() const { return path_; }

  private:
    std::vector<std::vector<std::string>> rows_;
    std::string name_;
    std::string path_;
};

}  // namespace orv::engine
