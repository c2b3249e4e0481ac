// Data files, worksheets and the regression report's fixed cells.
#include "engine/data/datafile.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <random>

#include "engine/data/report.h"
#include "engine/data/worksheet.h"
#include "engine/grid/grid.h"
#include "support/datarows.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

TEST(DataFile, LinesSplitIntoNumbersOrAreNotRecords) {
    struct Case {
        const char* line;
        std::vector<double> want;  // empty: not a record
    } cases[] = {
        {"1.5,2.25,3", {1.5, 2.25, 3}},
        {" 1.5           2.25          0 ", {1.5, 2.25, 0}},  // print zones
        {"1.5\t2.25\t-3e-2", {1.5, 2.25, -0.03}},
        {"1.5 , 2.25 ,3", {1.5, 2.25, 3}},
        {"1,2,3,", {1, 2, 3}},  // trailing separator of a write list
        {" .5 -.25 +4 1.5E-07", {0.5, -0.25, 4, 1.5e-7}},
        {"", {}},
        {"   \t ", {}},
        {"x,y,z", {}},
        {"\"x\",1,2", {}},
        {"1,,3", {}},
        {",1,2", {}},
        {"1 2 abc", {}},
        {"1 2 nan", {}},
        {"1e999 2 3", {}},
    };
    // The output vector is shared by all cases and compared only when the line is accepted, so
    // whatever a refused line leaves in it is never checked.
    std::vector<double> out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Accepted separators are commas, runs of blanks and tabs, and blanks around commas; a
        // single trailing comma is allowed. A leading or doubled comma, any word, nan, or a value
        // that overflows a double (1e999) turns the whole line into a non-record.
        bool ok = ParseDataLine(c.line, out);
        EXPECT_EQ(ok, !c.want.empty());
        if (ok) {
            EXPECT_EQ(out, c.want);
        }
    }
}

TEST(DataFile, XYZColumnsSkipHeadersEmptyAndShortLines) {
    TempDir t;
    t.write("d.dat", "x,y,z\r\n\r\n1,2,3\r\n4 5\r\n 7 8 9 10\r\nlabel\n-1,-2,-3");
    // Columns are 0-based. Tracing the file: the header "x,y,z", the empty line, the short "4 5"
    // and "label" are skipped; " 7 8 9 10" gives its first three values; the last line is kept
    // even without a newline.
    auto a = ReadXYZColumns(t.file("d.dat"), 0, 1, 2);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(a[1], (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(a[2], (std::array<double, 3>{-1, -2, -3}));
    auto b = ReadXYZColumns(t.file("d.dat"), 2, 0, 3);  // only the 4-column line has col 3
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], (std::array<double, 3>{9, 7, 10}));

    // An editor's byte-order mark does not cost the first point.
    t.write("bom.dat",
            "\xEF\xBB\xBF"
            "1,2,3\r\n4,5,6\r\n");
    EXPECT_EQ(ReadXYZColumns(t.file("bom.dat"), 0, 1, 2).size(), 2u);
}

TEST(DataFile, LargeFileKeepsItsLinesInOrder) {
    // More text than one batch of lines parsed together: every record, in the file's
    // order, with headers, empty lines and short lines between them skipped.
    TempDir t;
    std::string text = "x y z\n";
    std::vector<std::array<double, 3>> want;
    // Line endings alternate between LF and CRLF. Before every thousandth record, an empty line, a
    // label and a two-number line are inserted; none of them may become a record or shift the
    // order.
    for (int i = 0; i < 400000; ++i) {
        if (i % 1000 == 0) text += "\r\nlabel\n1 2\n";
        text += std::to_string(i) + " " + std::to_string(i % 97) + ".5 -" + std::to_string(i) +
                (i % 2 ? "\r\n" : "\n");
        want.push_back({double(i), i % 97 + 0.5, -double(i)});
    }
    t.write("big.dat", text);
    // 5 << 20 bytes is 5 MiB, so the whole file is well above one batch.
    ASSERT_GT(text.size(), std::size_t{5} << 20);
    EXPECT_EQ(ReadXYZColumns(t.file("big.dat"), 0, 1, 2), want);

    // Its first lines, under one batch, are read line by line: the same records.
    const std::size_t cut = text.find("\n150000 ") + 1;
    // 4 << 20 is 4 MiB, so this prefix stays under one batch while still holding 150000 records.
    ASSERT_LT(cut, std::size_t{4} << 20);
    t.write("part.dat", text.substr(0, cut));
    want.resize(150000);
    EXPECT_EQ(ReadXYZColumns(t.file("part.dat"), 0, 1, 2), want);
}

TEST(DataFile, UnreadableOrNumberlessFilesNameTheFile) {
    TempDir t;
    t.write("words.dat", "x y z\nno numbers here\n\n");
    t.write("two.dat", "1 2\n3 4\n");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {t.file("words.dat"), "holds no numbers"},
        {t.file("two.dat"), "no line holds 3 numbers"},
        {t.file("missing.dat"), "Cannot read"},
    };
    // Each message must contain both the full path and the reason. The header-only file, the file
    // whose lines are all too short for column 2, and the missing file each fail in a different
    // way.
    for (const auto& c : cases) {
        try {
            ReadXYZColumns(c.path, 0, 1, 2);
            ADD_FAILURE() << c.path;
        } catch (const EngineError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(c.path), std::string::npos) << m;
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        }
    }
}

TEST(DataFile, RoundTripTextReadsBackToTheSameDouble) {
    EXPECT_EQ(FormatRoundTrip(0.5), "0.5");
    EXPECT_EQ(FormatRoundTrip(-3), "-3");
    // Negative zero is written without its sign, as "0".
    EXPECT_EQ(FormatRoundTrip(-0.0), "0");
    EXPECT_EQ(FormatRoundTrip(kBlank), "1.70141e+38");
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        // The random factor ranges over ten to the power -10 through 9, so values span about 1e-10
        // to 1e15 in magnitude. Each string must parse back with strtod to exactly the same
        // double, and the fixed seed 7 makes the sequence the same on every run.
        double v = u(rng) * std::pow(10.0, static_cast<int>(rng() % 20) - 10);
        std::string s = FormatRoundTrip(v);
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
}

// A worksheet opened from a file holding `text`.
Worksheet OpenText(const TempDir& t, const std::string& text) {
    // Every call writes the same file name, so each call replaces the text used by any earlier
    // one.
    t.write("sheet.txt", text);
    return Worksheet::Open(t.file("sheet.txt"));
}

TEST(Worksheet, OneSplittingRuleServesDataFilesAndReports) {
    TempDir t;
    // Row 1 has three cells, so D1 reads empty. The tab in row 3 keeps the blanks inside the
    // label. Doubled quotes inside a quoted cell become one quote.
    Worksheet w = OpenText(t,
        " 1.5           2.25          0 \r\n"  // print zones: runs of blanks
        "1.5,2.25,0\r\n"                       // write form
        "Residual Sum of Squares:\t0.25\r\n"   // report: label with blanks, tab, value
        "\"a, b\",\"say \"\"hi\"\"\",3\r\n"    // quoted cells with commas and quotes
        "\r\n"                                 // an empty row keeps row numbering
        "a\t\tc\n");                           // an empty cell between tabs
    EXPECT_EQ(w.RowCount(), 6);
    EXPECT_EQ(w.Cell("A1"), "1.5");
    EXPECT_EQ(w.Cell("C1"), "0");
    EXPECT_EQ(w.Cell("D1"), "");
    EXPECT_EQ(w.Cell("B2"), "2.25");
    EXPECT_EQ(w.Cell("A3"), "Residual Sum of Squares:");
    EXPECT_EQ(w.Cell("b3"), "0.25");
    EXPECT_EQ(w.Cell(4, 1), "a, b");
    EXPECT_EQ(w.Cell(4, 2), "say \"hi\"");
    EXPECT_EQ(w.Cell(5, 1), "");
    EXPECT_EQ(w.Cell("B6"), "");
    EXPECT_EQ(w.Cell("C6"), "c");
    // A well-formed reference past the used rows and columns reads as empty, while a malformed one
    // such as "166B" throws.
    EXPECT_EQ(w.Cell("Z999"), "");
    EXPECT_THROW(w.Cell("166B"), EngineError);
}

TEST(Worksheet, CellReferences) {
    struct Case {
        const char* ref;
        int row, col;  // 0: refused
    } cases[] = {{"A1", 1, 1},   {"B166", 166, 2}, {"b170", 170, 2}, {"AA10", 10, 27},
                 {" C3 ", 3, 3}, {"", 0, 0},       {"A", 0, 0},      {"12", 0, 0},
                 {"A0", 0, 0},   {"A1B", 0, 0},    {"ZZZZ1", 0, 0},  {"A99999999999", 0, 0}};
    // References are letters followed by digits, with case ignored and surrounding blanks trimmed;
    // AA is 26 + 1 = 27. Refused: no letters, no digits, row 0, letters after the row, a fourth
    // column letter past ZZZ, and a row too large for an int.
    for (const auto& c : cases) {
        int r = 0, col = 0;
        bool ok = Worksheet::ParseRef(c.ref, r, col);
        EXPECT_EQ(ok, c.row != 0) << c.ref;
        if (ok) {
            EXPECT_EQ(std::make_pair(r, col), std::make_pair(c.row, c.col)) << c.ref;
        }
    }
    EXPECT_EQ(Worksheet::ColumnLetters(27), "AA");
    EXPECT_EQ(Worksheet::ColumnLetters(4), "D");
}

// A worksheet ends at column "ZZZ": a line holding cells past it is refused, naming the
// file and the line, whichever separator splits it; empty cells past it carry nothing.
// A 20 MB line of numbers is refused as a line too long, rather than held as ten
// million cells.
TEST(Worksheet, CellsPastTheLastColumnAreRefused) {
    TempDir t;
    auto row = [](int cells, char sep) {
        std::string s;
        for (int i = 1; i <= cells; ++i) {
            if (i > 1) s += sep;
            s += '7';
        }
        return s;
    };
    // The column count of A through ZZZ is 26 + 26² + 26³ = 26 + 676 + 17576 = 18278.
    const int last = 18278;
    {
        // The four trailing commas add empty cells past ZZZ; they are accepted, and the column
        // count stays 18278.
        t.write("full.dat", "x\r\n" + row(last, ',') + ",,,,\r\n");
        const Worksheet w = Worksheet::Open(t.file("full.dat"));
        EXPECT_EQ(w.ColCount(), last);
        EXPECT_EQ(w.Cell("ZZZ2"), "7");
    }
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"commas", "1,2\r\n" + row(last + 1, ','), "ZZZ"},
        {"tabs", "1\t2\n" + row(last + 1, '\t'), "ZZZ"},
        {"blanks", "1 2\r" + row(last + 1, ' '), "ZZZ"},
        {"an empty cell in between", "1,2\r\n" + row(last, ',') + ",,8", "ZZZ"},
        {"20 MB on one line", "1,2\r\n" + row(10'000'000, ','), "longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.write("wide.dat", c.text);
        try {
            Worksheet::Open(t.file("wide.dat"));
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(t.file("wide.dat")), std::string::npos) << m;
            EXPECT_NE(m.find("line 2 "), std::string::npos) << m;
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        }
    }
    EXPECT_THROW(OpenText(t, row(last + 1, ',')), EngineError);
}

TEST(Worksheet, SaveAsWritesRowsThatNumberReadersAndItselfReadBack) {
    TempDir t;
    // The file uses print-zone spacing; once saved, row 1 must come back in comma form with the
    // new D1 value appended.
    t.write("p.dat", " 1.5           2.25          0 \r\n-3            4             0 \r\n");
    Worksheet w = Worksheet::Open(t.file("p.dat"));
    EXPECT_EQ(w.Name(), t.file("p.dat"));
    w.SetCell(1, 4, "-0.125");
    w.SetCell("D2", "1.70141e+38");
    w.SetCell("F3", "a label, with comma");
    w.Save();
    std::string text = t.read("p.dat");
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "1.5,2.25,0,-0.125");
    Worksheet back = Worksheet::Open(t.file("p.dat"));
    EXPECT_EQ(back.Cell("F3"), "a label, with comma");
    EXPECT_EQ(back.Cell("D2"), "1.70141e+38");
    // Row 3 holds only the label in F3, so the number reader finds two rows; row 2 gains the
    // fourth value set in D2.
    auto rows = orv::test::DataRows(t.file("p.dat"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<double>{-3, 4, 0, 1.70141e38}));

    Worksheet fresh;
    fresh.SetName("Worksheet1");
    // A worksheet given only a name, never opened from a file, cannot be saved. Row 0 is refused
    // because rows count from 1.
    EXPECT_THROW(fresh.Save(), EngineError);
    EXPECT_THROW(fresh.SetCell(0, 1, "x"), EngineError);
}

TEST(Report, RegressionPlaneSitsInBothFixedCellBlocks) {
    TempDir t;
    RegressionResult fit;
    fit.a = 0.5;
    fit.b = -0.25;
    fit.c = -2.5e-2;
    fit.terms = {{0, 0, fit.c}, {1, 0, fit.a}, {0, 1, fit.b}};
    fit.numPoints = 4;
    RegressionReportInput in;
    in.dataFile = "C:/data/points.dat";
    in.points = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}};
    in.geometry = {3, 3, 0, 1, 0, 1};
    Report r = MakeRegressionReport(in, fit);
    r.SaveAs(t.file("Report1.txt"));
    Worksheet w = Worksheet::Open(t.file("Report1.txt"));
    // Each block holds the constant term, then the y coefficient b, then the x coefficient a, in
    // column 2 of three consecutive rows. The literal cells below place the blocks at rows 166 to
    // 168 and 170 to 172.
    for (int base : {kReportCoefTableLine, kReportPlaneLine}) {
        EXPECT_EQ(std::strtod(w.Cell(base, 2).c_str(), nullptr), fit.c) << base;
        EXPECT_EQ(std::strtod(w.Cell(base + 1, 2).c_str(), nullptr), fit.b) << base;
        EXPECT_EQ(std::strtod(w.Cell(base + 2, 2).c_str(), nullptr), fit.a) << base;
    }
    EXPECT_EQ(w.Cell("B166"), "-0.025");
    EXPECT_EQ(w.Cell("B171"), "-0.25");
    EXPECT_EQ(w.Cell("B172"), "0.5");

    // Higher-order terms go below the fixed block and leave it in place.
    fit.terms.push_back({2, 0, 9.0});
    fit.maxXOrder = 2;
    fit.maxTotalOrder = 2;
    Worksheet w2 = OpenText(t, MakeRegressionReport(in, fit).Text());
    EXPECT_EQ(w2.Cell("B168"), "0.5");
    EXPECT_EQ(w2.Cell("B172"), "0.5");
    bool found = false;
    // The search runs from the first row after the plane block to the end. The value from the last
    // row whose first cell begins with "A20" is the one that counts.
    for (int row = 173; row <= w2.RowCount(); ++row)
        if (w2.Cell(row, 1).rfind("A20", 0) == 0) found = w2.Cell(row, 2) == "9";
    EXPECT_TRUE(found);
}
