#pragma once
// Reading text files line by line: the one way every reader of the program takes its
// lines, whatever the line ends, and safe against what is not a text file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/core/progress.h"

namespace orv {

// A text file that cannot be read as one: missing, a folder, a device, a read error or
// a line beyond the bound. The message names the file (and the line where one is at
// fault), e.g. `Cannot read the data file "/x/d.dat": it is a folder, not a file`. A
// user error: a handler shows the message as it stands.
class TextFileError : public UserError {
  public:
    explicit TextFileError(const std::string& message) : UserError(message) {}
};

// Throws TextFileError unless `path` names an existing regular file (a link to one is
// fine). `kind` names the file in the message ("data file", "digitised point file").
// Folders, devices such as /dev/zero and pipes are refused: reading them either gives
// nothing useful or never ends.
void RequireRegularFile(const std::string& path, std::string_view kind);

// What a text holding NUL bytes is told. Text in UTF-16 has a zero at every other byte
// (its ASCII characters): kNotSingleByteText. Any other NUL bytes (a binary file):
// kHoldsNulBytes.
inline constexpr const char* kNotSingleByteText =
    "not a text file in a single-byte encoding (UTF-16?)";
inline constexpr const char* kHoldsNulBytes =
    "not a text file in a single-byte encoding: it holds NUL bytes";
// Whether `bytes` (a file's first block, or any block of it) look like UTF-16: a UTF-16
// byte-order mark at the start, or zeros at most bytes of one parity and at few of the
// other.
bool LooksLikeUtf16(std::string_view bytes);
// The reason a text holding NUL bytes is refused: kNotSingleByteText when `bytes` look
// like UTF-16, else kHoldsNulBytes.
const char* NotTextReason(std::string_view bytes);
// Throws TextFileError "Cannot read the <kind> "<path>": <NotTextReason>" when `text`
// holds a NUL byte.
void RequireNoNulBytes(std::string_view text, const std::string& path, std::string_view kind);

// Reads the lines of a text file one at a time, without their ends: LF, CR LF and a
// lone CR each end a line; a last line without an end counts, an empty file has no
// lines. A UTF-8 byte-order mark at the start of the file is dropped. Reads in blocks,
// so memory stays bounded by the longest line allowed, whatever the file size. A file
// holding NUL bytes (UTF-16, a binary file) is refused as RequireNoNulBytes says.
//   LineReader in(path, "digitised point file");
//   for (std::string_view line; in.Next(line);) { ... in.LineNumber() ... }
// A reader of large files passes its Progress on (ReportTo): each block read is reported
// as the bytes read of the file's size, and a stop asked for ends the read there.
class LineReader {
  public:
    static constexpr std::size_t kDefaultMaxLineLength = std::size_t{1} << 20;

    // Opens the file (RequireRegularFile's checks, then the open itself): throws
    // TextFileError naming the file when it cannot be read.
    LineReader(std::string path, std::string_view kind,
               std::size_t maxLineLength = kDefaultMaxLineLength);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line in `line`, valid until the next call; false at the end of the file.
    // Throws TextFileError naming the file and the line when the line is longer than the
    // bound, and naming the file when reading fails.
    bool Next(std::string_view& line);

    // 1-based number of the line last returned by Next (0 before the first); 64 bits, so
    // that a file of more than 2^31 lines counts on.
    std::uint64_t LineNumber() const { return lineNumber_; }

    // From here on the read reports the bytes read so far of the file's size to
    // `progress` as it starts and after each block (done equals total once the end is
    // reached, also for a file that grew or shrank meanwhile), and throws
    // OperationCancelled at those places when a stop was asked for. Null: no reports.
    void ReportTo(Progress* progress) { progress_ = progress; }

  private:
    bool Fill();    // reads more bytes behind what is unread; false at the end of the file
    void Report();  // the bytes read so far to progress_, when one is given

    std::string path_, kind_;
    std::size_t maxLine_;
    std::size_t block_;  // bytes read at a time: a small file's size and one more
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;       // the file's size as it was opened
    std::uint64_t bytesRead_ = 0;  // bytes read from the file so far
    Progress* progress_ = nullptr;
    std::string buf_;
    std::size_t begin_ = 0, end_ = 0;  // unread bytes are buf_[begin_, end_)
    std::size_t lf_ = 0;               // where the search for the next LF stands
    bool eof_ = false;
    bool skipLF_ = false;  // the last line ended in CR: an LF right after it belongs to it
    bool started_ = false;
    std::uint64_t lineNumber_ = 0;
};

// Calls fn(line) for each line of the file, as LineReader::Next gives them, and
// returns the number of lines.
template <class Fn>
std::uint64_t ForEachFileLine(const std::string& path, std::string_view kind, Fn&& fn,
                            std::size_t maxLineLength = LineReader::kDefaultMaxLineLength) {
    LineReader in(path, kind, maxLineLength);
    std::string_view line;
    while (in.Next(line))
        fn(line);
    return in.LineNumber();
}

}  // namespace orv
