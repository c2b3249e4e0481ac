// The conversion's readers under a memory limit set on the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "convert/core/picza.h"
#include "convert/core/pointconvert.h"
#include "platform/core/errors.h"
#include "support/child_process.h"
#include "support/tempdir.h"

namespace orv {
namespace {

// Under a limit 15 MB above what the process holds (a shell's ulimit -v), an ASCII STL
// of 10 MB (up to 25 MB to convert) and a Picza scan of 2.3 MB (up to 27 MB) are refused
// at once by their checks, naming the file and the memory: the checks saw only the
// machine's memory, and the STL stage crawled along at the limit before it ended in a
// bare "std::bad_alloc".
TEST(ReadersUnderAMemoryLimit, AreRefusedNamingTheFile) {
    test::TempDir dir;
    const std::string stl = dir.file("crown.stl"), picza = dir.file("scan.pix");
    const std::string fault = test::InChild([&]() -> std::string {
        {
            std::string t = "solid crown\n";
            char line[128];
            for (int k = 0; t.size() < 10'000'000; ++k) {
                const double x = (k % 1000) * 0.01, y = (k / 1000) * 0.01;
                t += "facet normal 0 0 1\nouter loop\n";
                for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {0.01, 0.0}, {0.0, 0.01}}) {
                    std::snprintf(line, sizeof line, "vertex %.4f %.4f %.4f\n", x + dx, y + dy,
                                  0.1 * (x + y));
                    t += line;
                }
                t += "endloop\nendfacet\n";
            }
            t += "endsolid crown\n";
            dir.write("crown.stl", t);
            std::string p =
                "VERSION=5\r\nX\r\n1\r\nY\r\n1\r\nZ\r\n0\r\nD\r\n0\r\nB\r\n0\r\nW\r\n"
                "0,0,399,399\r\nT\r\n7030\r\n10:10:00\r\nL\r\n210\r\n";
            for (int r = 0; r < 400; ++r) {
                p += "S\r\n";
                for (int c = 0; c < 400; ++c)
                    p += std::to_string(c) + "," + std::to_string(r) + ",12.5\r\n";
            }
            dir.write("scan.pix", p + "E\r\n");
        }
        if (!test::LimitMemoryTo(15e6)) return "the limit cannot be set";
        const struct {
            std::string path;
            std::function<void()> read;
        } cases[] = {
            {stl, [&] { StlVertices(stl); }},
            {stl,
             [&] { WriteStlVertexFiles(stl, dir.file("crownv.txt"), dir.file("crownvt.txt")); }},
            {picza, [&] { ReadPicza(picza); }},
        };
        std::string faults;
        for (const auto& c : cases) {
            try {
                c.read();
                faults += c.path + " was read under the limit; ";
            } catch (const UserError& e) {
                const std::string m = e.what();
                if (m.find(c.path) == std::string::npos ||
                    m.find("of memory is free. Close other programs") == std::string::npos)
                    faults += "the message is \"" + m + "\"; ";
            } catch (const std::exception& e) {
                faults += c.path + ": " + e.what() + "; ";
            }
        }
        return faults;
    });
    EXPECT_EQ(fault, "");
}

}  // namespace
}  // namespace orv
