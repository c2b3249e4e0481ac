// The CSV viewer's bitmaps without the window: the pictures drawn from the data, the
// bitmap as a reader of the format sees it, the same bytes as Qt's writer saving to a
// file gives, and the file written as every result is (refusals by name, nothing
// blocking, nothing left beside it).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "csvview/images_run.h"
#include "platform/core/errors.h"
#include "support/child_process.h"
#include "support/recording_feedback.h"
#include "support/tempdir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;

// A Windows bitmap of 24 bits a pixel read byte by byte, as another program reads it:
// the 14-byte file header, the 40-byte information header, then the rows from the
// bottom, each pixel blue, green, red, each row padded to four bytes.
struct Bitmap {
    int width = 0, height = 0, bits = 0, compression = -1;
    std::vector<std::uint32_t> pixels;  // row by row from the top, 0xRRGGBB
    std::string fault;
};
Bitmap ReadBitmap(const std::string& bytes) {
    Bitmap b;
    auto u = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
        return v;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) {
        b.fault = "no bitmap header";
        return b;
    }
    if (u(2, 4) != bytes.size()) b.fault = "the header's file size is not the file's";
    const std::size_t offset = u(10, 4);
    b.width = static_cast<int>(u(18, 4));
    b.height = static_cast<int>(u(22, 4));
    b.bits = static_cast<int>(u(28, 2));
    b.compression = static_cast<int>(u(30, 4));
    if (b.bits != 24 || b.compression != 0) return b;
    const std::size_t stride = (static_cast<std::size_t>(b.width) * 3 + 3) / 4 * 4;
    if (offset + stride * static_cast<std::size_t>(b.height) > bytes.size()) {
        b.fault = "the rows pass the file's end";
        return b;
    }
    for (int y = 0; y < b.height; ++y) {
        const std::size_t row = offset + stride * static_cast<std::size_t>(b.height - 1 - y);
        for (int x = 0; x < b.width; ++x)
            b.pixels.push_back(u(row + 3 * static_cast<std::size_t>(x), 3));
    }
    return b;
}

// Each cell's colour tells where it was set.
std::vector<std::uint32_t> Coded(int w, int h) {
    std::vector<std::uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back(0xff000000u | static_cast<std::uint32_t>(qRgb(10 * x, 20 * y, 255 - x - y)));
    return p;
}

TEST(CSVViewBitmaps, EachCellIsOnePixelOfAPlainBitmapTopRowFirst) {
    const struct Case {
        const char* what;
        int w, h;
        bool drawn;  // pixels given, else a white picture
        int width, height;
    } cases[] = {
        {"one cell", 1, 1, true, 1, 1},
        {"rows padded to four bytes", 3, 2, true, 3, 2},
        {"wider than high", 5, 3, true, 5, 3},
        {"a row whose bytes fill four exactly", 4, 7, true, 4, 7},
        {"a grid without cells drawn", 6, 2, false, 6, 2},
        {"no columns: one white column", 0, 3, false, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::RecordingFeedback feedback;
        const std::vector<std::uint32_t> pixels = c.drawn ? Coded(c.w, c.h) : std::vector<std::uint32_t>{};
        RunSaveBitmap(CellPicture(c.w, c.h, pixels), dir.file("t-asp8.bmp"), feedback);
        EXPECT_EQ(feedback.written, std::vector<std::string>{dir.file("t-asp8.bmp")});

        const Bitmap b = ReadBitmap(dir.read("t-asp8.bmp"));
        EXPECT_EQ(b.fault, "");
        EXPECT_EQ(b.bits, 24);
        EXPECT_EQ(b.compression, 0);
        ASSERT_EQ(b.width, c.width);
        ASSERT_EQ(b.height, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::size_t k = static_cast<std::size_t>(y) * c.width + x;
                const std::uint32_t want = c.drawn ? pixels[k] & 0xffffffu : 0xffffffu;
                EXPECT_EQ(b.pixels[k], want) << x << "," << y;
            }
    }
}

// A tooth's picture: grey levels of its own height range, the grid's last row at the
// top, an empty cell black, and a flat tooth black throughout.
TEST(CSVViewBitmaps, AToothsPictureIsGreyByItsOwnRangeLastRowOnTop) {
    Tooth t;
    t.gridded = true;
    t.grid.Resize(3, 2);
    const double z[2][3] = {{1, 2, 3}, {5, kEmptyZ, 4}};  // rows 1 and 2
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            t.grid(c, r).z = z[r - 1][c - 1];
    t.zMin = 1;
    t.zMax = 5;
    const QImage img = ToothPicture(t);
    ASSERT_EQ(img.size(), QSize(3, 2));
    // Top row: grid row 2 (5, empty, 4); bottom row: grid row 1 (1, 2, 3). 255 (z - 1) / 4
    // rounded half to even: 63.75 -> 64, 127.5 -> 128, 191.25 -> 191.
    const int grey[2][3] = {{255, 0, 191}, {0, 64, 128}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img.pixel(x, y), qRgb(grey[y][x], grey[y][x], grey[y][x])) << x << "," << y;

    t.zMax = t.zMin;  // flat
    const QImage flat = ToothPicture(t);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(flat.pixel(x, y), qRgb(0, 0, 0));
}

// The bitmaps are the bytes Qt's writer gives when it saves to the file itself (as the
// viewer once did), so that files written before and after compare equal: pictures of
// every size up to 40 x 40 and random colours, and the viewer's kinds of picture.
TEST(CSVViewBitmaps, TheBytesAreThoseQtsWriterSavesToAFile) {
    test::TempDir dir;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> side(0, 40);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xffffffu);
    for (int k = 0; k < 600; ++k) {
        const int w = side(random), h = side(random);
        std::vector<std::uint32_t> pixels;
        if (k % 7 != 0)
            for (int i = 0; i < w * h; ++i)
                pixels.push_back(0xff000000u | colour(random));
        const QImage picture = CellPicture(w, h, pixels);
        ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("qt.bmp")), "BMP"));
        test::RecordingFeedback feedback;
        RunSaveBitmap(picture, dir.file("ours.bmp"), feedback);
        ASSERT_EQ(dir.read("ours.bmp"), dir.read("qt.bmp")) << w << " x " << h;
    }
}

// Written as every result is: a file replaced keeps its permissions and a link stays a
// link; what may not be replaced is refused naming the file and stays as it was; a
// named pipe is refused without waiting on it (the write runs in a child with an
// alarm); nothing is left beside the file, and only a file written is told.
TEST(CSVViewBitmaps, WrittenAsEveryResultIsAndRefusedByName) {
    const QImage picture = CellPicture(2, 2, Coded(2, 2));
    const struct Case {
        const char* what;
        std::function<void(const test::TempDir&)> prepare;
        const char* says;  // "" where the bitmap is written
    } cases[] = {
        {"a new file", [](const test::TempDir&) {}, ""},
        {"a private file replaced",
         [](const test::TempDir& d) {
             d.write("t.bmp", "earlier");
             ::chmod(d.file("t.bmp").c_str(), 0600);
         },
         ""},
        {"a link to a file",
         [](const test::TempDir& d) {
             d.write("kept.bmp", "earlier");
             fs::create_symlink("kept.bmp", d.path() / "t.bmp");
         },
         ""},
        {"a read-only file",
         [](const test::TempDir& d) {
             d.write("t.bmp", "earlier");
             ::chmod(d.file("t.bmp").c_str(), 0444);
         },
         "read-only"},
        {"a named pipe", [](const test::TempDir& d) { ::mkfifo(d.file("t.bmp").c_str(), 0666); },
         "named pipe"},
        {"a folder", [](const test::TempDir& d) { fs::create_directory(d.path() / "t.bmp"); },
         "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        c.prepare(dir);
        std::set<std::string> before = NamesIn(dir.path());
        before.insert("t.bmp");
        const std::string path = dir.file("t.bmp");
        const std::string said = test::InChild([&]() -> std::string {
            ::alarm(20);
            test::RecordingFeedback feedback;
            try {
                RunSaveBitmap(picture, path, feedback);
            } catch (const std::exception& e) {
                return std::string("threw: ") + e.what() +
                       (feedback.written.empty() ? "" : " (and told a file)");
            }
            return feedback.written == std::vector<std::string>{path} ? "wrote" : "not told";
        });
        if (std::string(c.says).empty()) {
            ASSERT_EQ(said, "wrote");
            const Bitmap b = ReadBitmap(dir.read("t.bmp"));
            EXPECT_EQ(b.width, 2);
            EXPECT_EQ(b.fault, "");
        } else {
            EXPECT_EQ(said.rfind("threw: The file " + path + " cannot be replaced: ", 0), 0u) << said;
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
        EXPECT_EQ(NamesIn(dir.path()), before) << "a temporary was left, or a name went";
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        if (std::string(c.what) == "a private file replaced") {
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        if (std::string(c.what) == "a link to a file") {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(ReadBitmap(dir.read("kept.bmp")).width, 2);
        }
        if (std::string(c.what) == "a read-only file") {
            EXPECT_EQ(dir.read("t.bmp"), "earlier");
        }
    }
}

TEST(CSVViewBitmaps, NothingDrawnOrNoFolderIsToldNamingTheFile) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    const std::string missing = dir.file("no such folder/t.bmp");
    const struct Case {
        QImage picture;
        std::string path, says;
    } cases[] = {
        {QImage(), dir.file("t.bmp"), "There is no image to save as " + dir.file("t.bmp") + "."},
        {CellPicture(2, 2, Coded(2, 2)), missing,
         "The image " + missing + " cannot be written. Check that the folder exists"},
    };
    for (const Case& c : cases) {
        try {
            RunSaveBitmap(c.picture, c.path, feedback);
            ADD_FAILURE() << "no refusal for " << c.path;
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << e.what();
        }
    }
    EXPECT_TRUE(feedback.written.empty());
    EXPECT_TRUE(NamesIn(dir.path()).empty());
}

}  // namespace
}  // namespace orv
