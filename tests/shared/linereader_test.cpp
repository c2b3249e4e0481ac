/*
 * Writes texts into a temporary directory and reads them back through LineReader and
 * ForEachFileLine: every kind of line end, a leading byte-order mark, lines spanning the 64 KiB
 * read blocks, refusal of missing files, folders and devices, lines over the length bound, and
 * files holding NUL bytes. Errors come as TextFileError, whose message is checked for the file's
 * path and for the description given to the reader. The in-memory splitter of the test support is
 * checked against the file reader on the same texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/linereader.h"
#include "support/tempdir.h"
#include "support/text_lines.h"

namespace {

using orv::LineReader;
using orv::TextFileError;

// Copies each line into a string as it comes; the default bound of 1 << 20 bytes lies far above
// any line these tests write.
std::vector<std::string> ReadAll(const std::string& path, std::size_t maxLine = 1 << 20) {
    std::vector<std::string> out;
    LineReader in(path, "test file", maxLine);
    for (std::string_view line; in.Next(line);)
        out.emplace_back(line);
    EXPECT_EQ(in.LineNumber(), out.size());
    return out;
}

using Lines = std::vector<std::string>;

// A final line end does not start another line, so "\n" is one empty line and an empty file none;
// a LF followed by a CR is not a pair and leaves an empty line between.
TEST(LineReader, EveryLineEndAndTheLastLineWithoutOne) {
    struct Case {
        const char* name;
        std::string text;
        Lines want;
    } cases[] = {
        {"LF", "1 2\n3 4\n5 6\n", {"1 2", "3 4", "5 6"}},
        {"CR LF", "1 2\r\n3 4\r\n5 6\r\n", {"1 2", "3 4", "5 6"}},
        {"CR alone", "1 2\r3 4\r5 6\r", {"1 2", "3 4", "5 6"}},
        {"mixed, last without end", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        {"empty lines kept", "a\n\nb\r\n\r\nc\r\r", {"a", "", "b", "", "c", ""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"empty file", "", {}},
        {"one line end", "\n", {""}},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "x,y\r\n1,2", {"x,y", "1,2"}},
        {"mark alone", "\xEF\xBB\xBF", {}},
        {"mark only at the start", "a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
    };
    // One directory serves every case, each overwriting f.txt before it is read.
    orv::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.txt", c.text);
        EXPECT_EQ(ReadAll(dir.file("f.txt")), c.want);
    }
}

TEST(LineReader, LinesAcrossBlockBoundariesComeOutWhole) {
    // Line ends of every kind at every offset around the 64 KiB blocks, a CR LF split
    // between two blocks among them.
    orv::test::TempDir dir;
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol == std::string("\n") ? "LF" : eol == std::string("\r") ? "CR" : "CRLF");
        std::string text;
        Lines want;
        for (int i = 0; text.size() < 200000; ++i) {
            std::string line(static_cast<std::size_t>(i * 37 % 1500), static_cast<char>('a' + i % 26));
            want.push_back(line);
            text += line + eol;
        }
        dir.write("big.txt", text);
        EXPECT_EQ(ReadAll(dir.file("big.txt")), want);
    }
    // CR as the last byte of the first block, LF the first of the next.
    std::string text(65535, 'x');
    text += "\r\ny\r\n";
    dir.write("split.txt", text);
    EXPECT_EQ(ReadAll(dir.file("split.txt")), (Lines{std::string(65535, 'x'), "y"}));
}

TEST(LineReader, RefusesWhatIsNotATextFileNamingIt) {
    orv::test::TempDir dir;
    // A directory under a data file's name, so that the path exists but is a folder.
    std::filesystem::create_directory(dir.path() / "folder.dat");
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {dir.file("missing.dat"), "no such file"},
        {dir.file("folder.dat"), "folder"},
        {"/dev/zero", "not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            LineReader in(c.path, "digitised point file");
            ADD_FAILURE() << "opened";
        } catch (const TextFileError& e) {
            const std::string m = e.what();
            // The message quotes the path after the article and the description handed to the
            // constructor.
            EXPECT_NE(m.find("the digitised point file \"" + c.path + "\""), std::string::npos)
                << m;
            EXPECT_NE(m.find(c.why), std::string::npos) << m;
        }
    }
    // An empty path is refused as well.
    EXPECT_THROW(LineReader("", "data file"), TextFileError);
}

TEST(LineReader, AnOverlongLineIsRefusedWithItsNumber) {
    orv::test::TempDir dir;
    // Bound 100: a line of exactly 100 passes, 101 is refused, whether it ends in a line
    // end, ends the file, or runs on far past one block.
    struct Case {
        std::string text;
        // A line of exactly the bound passes whether or not it has an end; the refusal comes only
        // when a line is longer.
        std::size_t goodLines;  // lines read before the refusal; npos: no refusal
    } cases[] = {
        {"ab\n" + std::string(100, 'x') + "\n" + std::string(100, 'y'), std::string::npos},
        {"ab\r\n" + std::string(101, 'x') + "\r\ncd\r\n", 1},
        {"ab\ncd\n" + std::string(101, 'x'), 2},
        {std::string(300000, 'z'), 0},
    };
    for (const auto& c : cases) {
        dir.write("long.txt", c.text);
        LineReader in(dir.file("long.txt"), "settings file", 100);
        std::size_t n = 0;
        try {
            for (std::string_view line; in.Next(line);)
                ++n;
            EXPECT_EQ(c.goodLines, std::string::npos) << "not refused";
        } catch (const TextFileError& e) {
            const std::string m = e.what();
            EXPECT_EQ(n, c.goodLines);
            EXPECT_NE(m.find(dir.file("long.txt")), std::string::npos) << m;
            // The message names the number of the overlong line, one past the lines already read.
            EXPECT_NE(m.find("line " + std::to_string(c.goodLines + 1)), std::string::npos) << m;
        }
    }
}

// A file with NUL bytes is no text of a single-byte encoding: told so, naming the file,
// rather than read as lines of stray bytes; "UTF-16?" only when it looks like UTF-16.
TEST(LineReader, NulBytesAreToldAsNoSingleByteText) {
    orv::test::TempDir dir;
    const std::string utf16 = "not a text file in a single-byte encoding (UTF-16?)";
    const std::string nul = "not a text file in a single-byte encoding: it holds NUL bytes";
    // The text at its start holds no NUL, so the NUL bytes lie only after the header; such a file
    // must be told as holding NUL bytes, not as UTF-16.
    std::string binaryStl = "solid binary" + std::string(68, ' ') + std::string("\2\0\0\0", 4);
    for (int k = 0; k < 2 * 12; ++k)
        binaryStl += std::string(k % 3 == 0 ? "\0\0\x80\x3F" : "\xCD\xCC\x4C\x3E", 4);
    binaryStl += std::string(4, '\0');
    const struct {
        std::string text, says;
    } cases[] = {
        {std::string("\xFF\xFE" "1\0,\0" "2\0\r\0\n\0", 12), utf16},  // with its mark
        {std::string("1\0,\0" "2\0,\0" "3\0\r\0\n\0", 12), utf16},    // little-endian
        {std::string("\0" "1\0,\0" "2\0,\0" "3\0\r\0\n", 12), utf16},  // big-endian
        {std::string(300000, '\0'), nul},
        {"1,2\n" + std::string(100000, 'x') + std::string(1, '\0'), nul},
        {binaryStl, nul},
    };
    for (const auto& c : cases) {
        dir.write("u.txt", c.text);
        try {
            // The callback ignores each line; the error has to come from the reader itself before
            // the call returns.
            orv::ForEachFileLine(dir.file("u.txt"), "point file", [](std::string_view) {});
            ADD_FAILURE() << "accepted";
        } catch (const TextFileError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(dir.file("u.txt")), std::string::npos) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
            // The plain NUL message must not suggest UTF-16.
            if (c.says == nul) {
                EXPECT_EQ(m.find("UTF-16"), std::string::npos) << m;
            }
        }
    }
}

TEST(LineReader, TextInMemorySplitsTheSameWay) {
    // Texts with mixed ends, empty lines, a lone line end and nothing at all, where the two
    // splitters are most likely to part.
    for (std::string text : {"a\rb\r\nc\nd", "a\n\nb\r\n\r\nc\r\r", "\n", ""}) {
        orv::test::TempDir dir;
        dir.write("t.txt", text);
        Lines fromMemory;
        orv::test::ForEachTextLine(text, [&](std::string_view l) { fromMemory.emplace_back(l); });
        EXPECT_EQ(fromMemory, ReadAll(dir.file("t.txt"))) << text;
    }
}

}  // namespace
