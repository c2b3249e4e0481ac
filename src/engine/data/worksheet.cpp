/*
 * Reads text into a grid of cell strings and writes it back as comma-separated text. Open passes
 * each line of the file to SplitRows, which calls SplitLine for it. SplitLine chooses tab, comma
 * or blank splitting, trims and unquotes each cell, and collects the cells in RowCells, which
 * holds the column limit. ParseRef and ColumnLetters convert between "A1" references and the
 * 1-based numbers that Cell and SetCell use. ToText quotes cells so they split the same way when
 * read back, and SaveAs writes that text and takes on the path.
 */
#include "engine/data/worksheet.h"

#include <algorithm>

#include "engine/grid/atomic_write.h"
#include "engine/grid/fileio.h"
#include "engine/grid/grid.h"

namespace orv::engine {

namespace {

// Limits that keep a mistyped reference from allocating without end.
constexpr int kMaxRow = 10'000'000;
// 26 + 26^2 + 26^3 columns: every one-, two- and three-letter name.
constexpr int kMaxCol = 18'278;  // "ZZZ"

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Trims first, then strips one pair of enclosing quotes and turns each doubled quote inside into
// one: "a ""b""" becomes a "b". A lone quote, or a cell quoted on one side only, is returned
// trimmed but otherwise as it stands.
std::string Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        std::string out;
        s = s.substr(1, s.size() - 2);
        for (std::size_t i = 0; i < s.size(); ++i) {
            out += s[i];
            if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') ++i;  // "" -> "
        }
        return out;
    }
    return std::string(s);
}

// A line with a cell past the last column. Empty cells past it are dropped as they
// come (they would be trimmed anyway), so a long line of separators costs nothing.
struct TooManyCells {};

// Collects one row's cells. Once kMaxCol cells are held, further empty cells are ignored and a
// non-empty one throws TooManyCells, which SplitRows turns into an error naming the line.
class RowCells {
  public:
    void Add(std::string cell) {
        if (cells_.size() >= static_cast<std::size_t>(kMaxCol)) {
            if (cell.empty()) return;
            throw TooManyCells{};
        }
        cells_.push_back(std::move(cell));
    }
    std::vector<std::string> Take() {
        // Trailing empty cells carry nothing.
        while (!cells_.empty() && cells_.back().empty())
            cells_.pop_back();
        return std::move(cells_);
    }

  private:
    std::vector<std::string> cells_;
};

// The separator is chosen once for the whole line, and a tab anywhere wins over commas:
// "1,2<tab>3" gives the cells "1,2" and "3". Quotes protect separators only in the comma case; in
// the blank case a quoted "a b" still splits in two.
std::vector<std::string> SplitLine(std::string_view line) {
    RowCells cells;
    if (line.find('\t') != std::string_view::npos) {
        std::size_t start = 0;
        while (true) {
            std::size_t t = line.find('\t', start);
            cells.Add(Unquote(line.substr(start, t == std::string_view::npos ? t : t - start)));
            if (t == std::string_view::npos) break;
            start = t + 1;
        }
    } else if (line.find(',') != std::string_view::npos) {
        std::size_t start = 0;
        bool inQuotes = false;
        // Running i one past the end closes the last cell; a trailing comma therefore yields an
        // empty final cell, which Take drops.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || (line[i] == ',' && !inQuotes)) {
                cells.Add(Unquote(line.substr(start, i - start)));
                start = i + 1;
            } else if (line[i] == '"') {
                inQuotes = !inQuotes;
            }
        }
    } else {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ')
                ++i;
            if (i == line.size()) break;
            std::size_t s = i;
            while (i < line.size() && line[i] != ' ')
                ++i;
            cells.Add(Unquote(line.substr(s, i - s)));
        }
    }
    // An empty or all-blank line yields no cells, but SplitRows still keeps it as a row.
    return cells.Take();
}

// A cell holding any of these characters is quoted on output, so SplitLine reads it back as one
// cell with its inner blanks kept.
bool NeedsQuotes(const std::string& s) {
    return s.find_first_of(", \t\"") != std::string::npos;
}

// Row returns a reference, so rows outside the range need a shared empty vector to refer to.
const std::vector<std::string> kNoCells;

// The rows of the lines `lines` hands to its callback. Cells past the last addressable row or
// column could never be read, and a line of millions of them would take many times its
// own size in memory: refused, naming the source and the line.
template <class Lines>
std::vector<std::vector<std::string>> SplitRows(const std::string& source, Lines&& lines) {
    auto refuse = [&](const std::string& what) -> EngineError {
        return EngineError(source.empty() ? "Worksheet text: " + what
                                          : FileMessage("worksheet file", source, what));
    };
    std::vector<std::vector<std::string>> rows;
    lines([&](std::string_view line) {
        // The check comes before the push, so at most kMaxRow rows are kept and any line after
        // them is refused.
        if (rows.size() >= static_cast<std::size_t>(kMaxRow))
            throw refuse("more than " + std::to_string(kMaxRow) +
                         " lines, the last row a worksheet has");
        try {
            rows.push_back(SplitLine(line));
        } catch (const TooManyCells&) {
            // The failing line was not pushed, so its 1-based number is rows.size() + 1.
            throw refuse("line " + std::to_string(rows.size() + 1) + " has more than " +
                         std::to_string(kMaxCol) + " cells (column " +
                         Worksheet::ColumnLetters(kMaxCol) + " is the last a worksheet has)");
        }
    });
    return rows;
}

}  // namespace

Worksheet Worksheet::Open(const std::string& path) {
    Worksheet w;
    // The lambda hands SplitRows' callback to ForEachLineOfFile. Name and path are set only after
    // every line has been read.
    w.rows_ = SplitRows(path, [&](auto&& add) { ForEachLineOfFile(path, "worksheet file", add); });
    w.name_ = path;
    w.path_ = path;
    return w;
}

// Letters are read case-insensitively as bijective base 26 ("AB" = 1*26 + 2 = 28), and only digits
// may follow them. Each part is checked against its limit at every character, so long input cannot
// overflow. No letters, no digits, row 0 or any other character gives false; leading zeros pass,
// so "B007" is row 7.
bool Worksheet::ParseRef(std::string_view ref, int& row, int& col) {
    ref = Trim(ref);
    std::size_t i = 0;
    long c = 0;
    while (i < ref.size() &&
           ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        char ch = ref[i];
        if (ch >= 'a') ch = static_cast<char>(ch - 'a' + 'A');
        c = c * 26 + (ch - 'A' + 1);
        if (c > kMaxCol) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    long r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        r = r * 10 + (ref[i] - '0');
        if (r > kMaxRow) return false;
    }
    if (r < 1) return false;
    row = static_cast<int>(r);
    col = static_cast<int>(c);
    return true;
}

// Reverse of ParseRef's letters: 28 gives d = 1 ('B') and then col = 1, which gives 'A', so the
// result is "AB". Zero or a negative number gives an empty string.
std::string Worksheet::ColumnLetters(int col) {
    std::string s;
    while (col > 0) {
        int d = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

std::string Worksheet::Cell(std::string_view ref) const {
    int r, c;
    if (!ParseRef(ref, r, c))
        throw EngineError("\"" + std::string(ref) + "\" is not a worksheet cell reference");
    return Cell(r, c);
}

std::string Worksheet::Cell(int row, int col) const {
    if (row < 1 || col < 1 || row > RowCount()) return {};
    const auto& cells = rows_[row - 1];
    if (col > static_cast<int>(cells.size())) return {};
    return cells[col - 1];
}

void Worksheet::SetCell(std::string_view ref, std::string text) {
    int r, c;
    if (!ParseRef(ref, r, c))
        throw EngineError("\"" + std::string(ref) + "\" is not a worksheet cell reference");
    SetCell(r, c, std::move(text));
}

// Writing empty text past the used range does nothing, so clearing an unused cell never grows the
// sheet. Growing pads with empty rows and cells. Afterwards the row's trailing empty cells are
// dropped, so the row ends in a non-empty cell as Take leaves it; empty rows at the end of the
// sheet stay.
void Worksheet::SetCell(int row, int col, std::string text) {
    if (row < 1 || col < 1 || row > kMaxRow || col > kMaxCol)
        throw EngineError("Worksheet cell row " + std::to_string(row) + ", column " +
                          std::to_string(col) + " is outside the worksheet");
    if (row > RowCount()) {
        if (text.empty()) return;
        rows_.resize(row);
    }
    auto& cells = rows_[row - 1];
    if (col > static_cast<int>(cells.size())) {
        if (text.empty()) return;
        cells.resize(col);
    }
    cells[col - 1] = std::move(text);
    while (!cells.empty() && cells.back().empty())
        cells.pop_back();
}

int Worksheet::ColCount() const {
    std::size_t n = 0;
    for (const auto& r : rows_)
        n = std::max(n, r.size());
    return static_cast<int>(n);
}

const std::vector<std::string>& Worksheet::Row(int row) const {
    if (row < 1 || row > RowCount()) return kNoCells;
    return rows_[row - 1];
}

// Each quote inside a quoted cell is doubled: say "hi" is written as "say ""hi""". Every row,
// including an empty one, ends with CR LF.
std::string Worksheet::ToText() const {
    std::string s;
    for (const auto& r : rows_) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (i) s += ',';
            if (NeedsQuotes(r[i])) {
                s += '"';
                for (char ch : r[i]) {
                    if (ch == '"') s += '"';
                    s += ch;
                }
                s += '"';
            } else {
                s += r[i];
            }
        }
        s += "\r\n";
    }
    return s;
}

// The name and path change only after the write returns, so a failed save leaves them as they
// were.
void Worksheet::SaveAs(const std::string& path) {
    WriteFileAtomic(path, ToText());
    name_ = path;
    path_ = path;
}

void Worksheet::Save() {
    if (path_.empty())
        throw EngineError("Worksheet \"" + name_ + "\" has no file yet: save it with a name");
    SaveAs(path_);
}

}  // namespace orv::engine
