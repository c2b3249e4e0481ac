// Every engine reader refuses what is not a plain file, naming it: a folder reads as
// nothing, and a device such as /dev/zero would be read without end.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/data/datafile.h"
#include "engine/data/worksheet.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/blankfile.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

TEST(UnreadableFiles, FoldersAndDevicesAreRefusedNamingThem) {
    TempDir t;
    std::filesystem::create_directory(t.path() / "folder.dat");
    const struct {
        const char* reader;
        std::function<void(const std::string&)> read;
    } readers[] = {
        {"data columns", [](const std::string& p) { ReadXYZColumns(p, 0, 1, 2); }},
        {"worksheet", [](const std::string& p) { Worksheet::Open(p); }},
        {"blanking file", [](const std::string& p) { ReadBlankingFile(p); }},
        {"grid", [](const std::string& p) { ReadGridFile(p); }},
    };
    for (const auto& r : readers)
        for (const std::string& path : {t.file("folder.dat"), std::string("/dev/zero")}) {
            SCOPED_TRACE(std::string(r.reader) + " " + path);
            try {
                r.read(path);
                ADD_FAILURE() << "read";
            } catch (const EngineError& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
        }
}

// Lone CRs end lines for the data file reader as for every other.
TEST(UnreadableFiles, LoneCRLineEndsReadEveryRow) {
    const std::string digits = std::string(ORV_TEST_DATA) + "/hostile/digit_cr_only.dat";
    const auto d = ReadXYZColumns(digits, 0, 1, 1);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[2], (std::array<double, 3>{-2, 7.25, 7.25}));
    EXPECT_EQ(Worksheet::Open(digits).RowCount(), 3);
}
