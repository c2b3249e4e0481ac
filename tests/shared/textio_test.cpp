/*
 * Tests the text forms and the number reader. WriteForm writes comma-separated fields, with texts
 * quoted, numbers without a leading zero and CR LF line ends. PrintForm sets items in zones of 14
 * columns, giving each non-negative number a leading blank and each number a trailing blank.
 * ReadNumberListFile reads any mix of separators and line ends, and at the first token that is not
 * a number it reports that token and its line. CountLines counts lines, and the last test reads
 * the output of both forms back as the same numbers.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/textio.h"
#include "support/tempdir.h"

namespace {

using orv::PrintForm;
using orv::WriteForm;

TEST(WriteForm, QuotedTextsPlainNumbersAndCrLf) {
    std::ostringstream out;
    WriteForm w(out);
    w.Text("XTrans").Text("deltaXY").EndLine();
    // Traced: -0.25 becomes "-.25", 3 becomes "3", Empty() leaves nothing between two commas, and
    // 1.5e-7 becomes "1.5E-07".
    w.Text("m1.grd").Num(1.5).Num(-0.25).Num(0.5).Num(3).Empty().Num(1.5e-7).EndLine();
    // With EndLine(true) the line keeps a trailing comma: "2,0,".
    w.Num(2).Num(0).EndLine(true);
    // A line with no fields is written as a bare CR LF.
    w.EndLine();
    EXPECT_EQ(out.str(),
              "\"XTrans\",\"deltaXY\"\r\n"
              "\"m1.grd\",1.5,-.25,.5,3,,1.5E-07\r\n"
              "2,0,\r\n"
              "\r\n");
}

TEST(WriteForm, EmptyFieldsAndQuotesInsideTexts) {
    std::ostringstream out;
    WriteForm w(out);
    // Empty fields at either end still show as commas, giving ",1,".
    w.Empty().Num(1).Empty().EndLine();
    // Each quote inside a text is doubled, and an empty text is still written as "".
    w.Text("say \"hi\"").Text("").EndLine();
    EXPECT_EQ(out.str(), ",1,\r\n\"say \"\"hi\"\"\",\"\"\r\n");
}

// Zone() moves to the next multiple of 14 strictly past the current column. From column 0 it goes
// to 14, and after a 14-character text it goes on to 28. The number " 2 " takes 3 columns, so 11
// blanks pad it to column 14, where " 0 " starts.
TEST(PrintForm, ZonesOfFourteenColumns) {
    struct Case {
        const char* name;
        void (*write)(PrintForm&);
        const char* want;
    } cases[] = {
        // a blanking header: count, then the flag text in column 15
        {"header", [](PrintForm& p) { p.Num(5).Zone().Text("0"); }, " 5            0"},
        {"numbers", [](PrintForm& p) { p.Num(2).Zone().Num(0); }, " 2             0 "},
        {"negative", [](PrintForm& p) { p.Num(-1.5).Zone().Num(0.25); }, "-1.5           .25 "},
        {"three zones", [](PrintForm& p) { p.Num(1).Zone().Num(2).Zone().Text("0"); },
         " 1             2            0"},
        // an item that fills its zone pushes the next one to the zone after
        {"full zone", [](PrintForm& p) { p.Text("12345678901234").Zone().Text("x"); },
         "12345678901234              x"},
        {"leading comma", [](PrintForm& p) { p.Zone().Text("x"); }, "              x"},
        {"long number", [](PrintForm& p) { p.Num(-1234567.890123).Zone().Num(1); },
         "-1234567.890123              1 "},
        {"run of numbers", [](PrintForm& p) { p.Num(1.25).Num(-2).Num(3); }, " 1.25 -2  3 "},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        PrintForm p(out);
        c.write(p);
        p.EndLine();
        EXPECT_EQ(out.str(), std::string(c.want) + "\r\n") << c.name;
        // EndLine brings the column back to 0.
        EXPECT_EQ(p.Column(), 0) << c.name;
    }
}

TEST(PrintForm, SecondItemStartsInColumnFifteen) {
    std::ostringstream out;
    PrintForm p(out);
    p.Num(12.5).Zone();
    // " 12.5 " ends at column 6, so Zone() pads up to 14.
    EXPECT_EQ(p.Column(), 14);
    p.Text("0").EndLine();
    const std::string line = out.str();
    // The index 14 counts from 0, so it is column 15 counted from 1.
    EXPECT_EQ(line.find('0', 2), 14u);  // column 15 counted from 1
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
}

// The "print zones" case shows that the blanks PrintForm writes separate numbers like commas do.
// Empty fields add no value, and a UTF-8 byte-order mark at the start is skipped.
TEST(ReadNumberListFile, SeparatorsAndLineBreaksDoNotMatter) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> want;
    } cases[] = {
        {"commas", "1,2,3\r\n4,5,6\r\n", {1, 2, 3, 4, 5, 6}},
        {"blanks and tabs", " 1.5  -2\t3e2 \n", {1.5, -2, 300}},
        {"mixed", "1, 2\r\n3 ,4\r5\n6", {1, 2, 3, 4, 5, 6}},
        {"print zones", " 5            0 \r\n .25          -1 \r\n", {5, 0, 0.25, -1}},
        {"empty fields skipped", "1,,2,\r\n", {1, 2}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "7,8",
         {7, 8}},
        {"empty", "", {}},
        {"only line ends", "\r\n\r\n", {}},
    };
    orv::test::TempDir dir;
    for (const auto& c : cases) {
        dir.write("list.dat", c.text);
        auto r = orv::ReadNumberListFile(dir.file("list.dat"));
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.values, c.want) << c.name;
    }
}

TEST(ReadNumberListFile, NonNumberStopsWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* token;
        size_t valuesBefore;
    } cases[] = {
        {"header line", "x,y\r\n1,2\r\n", 1, "x", 0},
        {"third line LF", "1 2\n3 4\nfive 6\n", 3, "five", 4},
        {"third line CR LF", "1\r\n2\r\n3abc\r\n", 3, "3abc", 2},
        {"CR only", "1\r2\r\r?", 4, "?", 2},
        {"quoted text", "\"a\",1\r\n", 1, "\"a\"", 0},
    };
    orv::test::TempDir dir;
    for (const auto& c : cases) {
        dir.write("list.dat", c.text);
        auto r = orv::ReadNumberListFile(dir.file("list.dat"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.badLine, c.line) << c.name;
        EXPECT_EQ(r.badToken, c.token) << c.name;
        EXPECT_EQ(r.values.size(), c.valuesBefore) << c.name;
    }
}

TEST(ReadNumberListFile, UnreadableFile) {
    orv::test::TempDir dir;
    dir.write("digit.dat", "1.5,2.5\r\n-1\r\n3,4\r\n");
    auto r = orv::ReadNumberListFile(dir.file("digit.dat"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.values, (std::vector<double>{1.5, 2.5, -1, 3, 4}));

    // An unreadable file gives badLine 0, which no bad token can give, so callers can tell the two
    // failures apart.
    auto missing = orv::ReadNumberListFile(dir.file("none.dat"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.badLine, 0);
    EXPECT_TRUE(missing.values.empty());

    // A folder or a device (which would never end) is unreadable too, not an empty list.
    for (const std::string& p : {dir.str(), std::string("/dev/zero")}) {
        auto r = orv::ReadNumberListFile(p);
        EXPECT_FALSE(r.ok) << p;
        EXPECT_EQ(r.badLine, 0) << p;
        EXPECT_TRUE(r.values.empty()) << p;
    }
}

// CR LF counts as one line end, while a lone CR or LF each ends a line. A last line with no line
// end still counts.
TEST(CountLines, EveryLineTheLastOneEvenWithoutLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        int want;
    } cases[] = {
        {"empty", "", 0},
        {"one without end", "1,2", 1},
        {"one with CR LF", "1,2\r\n", 1},
        {"two, last open", "1,2\r\n3,4", 2},
        {"LF only", "a\nb\nc\n", 3},
        {"CR only", "a\rb\r", 2},
        {"blank lines count", "a\r\n\r\nb\r\n", 3},
        {"single line end", "\r\n", 1},
        {"mixed", "a\r\nb\nc\rd", 4},
    };
    orv::test::TempDir dir;
    for (const auto& c : cases) {
        dir.write("f.txt", c.text);
        EXPECT_EQ(orv::CountLines(dir.file("f.txt")), c.want) << c.name;
    }
    // Unlike ReadNumberListFile, CountLines reports a missing file by throwing rather than through
    // a result.
    EXPECT_THROW(orv::CountLines(dir.file("missing.txt")), std::runtime_error);
}

TEST(TextForms, PrintedPointFileReadsBackAsTheSameNumbers) {
    const std::vector<double> pts = {0.5, -0.25, 1234.5678, 1.5e-7, -3, 0};
    std::ostringstream out;
    PrintForm p(out);
    // Two numbers to a printed line, one zone apart.
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        p.Num(pts[i]).Zone().Num(pts[i + 1]).EndLine();
    orv::test::TempDir dir;
    dir.write("print.dat", out.str());
    auto r = orv::ReadNumberListFile(dir.file("print.dat"));
    ASSERT_TRUE(r.ok);
    // Exact equality: the printed text has to carry every digit of these values.
    EXPECT_EQ(r.values, pts);

    std::ostringstream csv;
    WriteForm w(csv);
    // All the values go on one CSV line.
    for (double v : pts)
        w.Num(v);
    w.EndLine();
    dir.write("write.dat", csv.str());
    auto r2 = orv::ReadNumberListFile(dir.file("write.dat"));
    ASSERT_TRUE(r2.ok);
    EXPECT_EQ(r2.values, pts);
}

}  // namespace
