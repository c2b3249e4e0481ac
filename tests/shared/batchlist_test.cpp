// The list of files a batch tool goes over: what it lists, what it refuses and the names
// the outputs are made from.
#include <gtest/gtest.h>

#include "shared/batchlist.h"
#include "shared/files.h"

namespace orv {
namespace {

const std::string kSep = PathSep();

TEST(BatchFileList, AddNamesEntriesAndRefusesWhatCannotBeListed) {
    BatchFileList list;
    const std::string a = kSep + "data" + kSep + "a";
    const std::string b = kSep + "data" + kSep + "b";
    struct Case {
        std::string folder, name;
        AddResult result;
        int count;
    };
    const Case cases[] = {
        {a, "", AddResult::NoFileChosen, 0},
        {a, "*.grd", AddResult::NoFileChosen, 0},
        {a, "*.txt,*.dat", AddResult::NoFileChosen, 0},
        {a, "x.g", AddResult::NameTooShort, 0},
        {a, ".grd", AddResult::NameTooShort, 0},
        {a, "m1.grd", AddResult::Added, 1},
        {a, "m1.grd", AddResult::AlreadyAdded, 1},
        {b, "m1.grd", AddResult::Added, 2},                // same name, other folder
        {a, "M1.grd", AddResult::Added, 3},                // letter case counts
        {a + kSep, "m1.grd", AddResult::AlreadyAdded, 3},  // no doubled separator
        {a, "notthere.txt", AddResult::Added, 4},          // no test that the file exists
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + " | " + c.name);
        EXPECT_EQ(list.Add(c.folder, c.name), c.result);
        EXPECT_EQ(list.FileCount(), c.count);
    }
    EXPECT_EQ(list[1].Dir, a + kSep);
    EXPECT_EQ(list[1].FullName, a + kSep + "m1.grd");
    EXPECT_EQ(list[1].Base, "m1");
    EXPECT_EQ(list[1].DirBase, a + kSep + "m1");
    EXPECT_EQ(list[1].Ext, ".grd");
    EXPECT_EQ(list[1].OutName, "");
    EXPECT_EQ(list[2].FullName, b + kSep + "m1.grd");
    EXPECT_EQ(list[4].Base, "notthere");
    EXPECT_THROW(list[5], std::out_of_range);
    EXPECT_THROW(list[0], std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.FileCount(), 0);
    EXPECT_TRUE(list.Empty());
}

// Cut at the last dot, names with extensions of any length list; a name without one
// has no base to name outputs from.
TEST(BatchFileList, BaseFromTheLastDot) {
    struct Case {
        const char* name;
        AddResult result;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"scan.tiff", AddResult::Added, "scan", ".tiff"},
        {"a.b.stl", AddResult::Added, "a.b", ".stl"},
        {"t.s", AddResult::Added, "t", ".s"},
        {"noext", AddResult::NameTooShort, "", ""},
        {".surf", AddResult::NameTooShort, "", ""},
        {"*.surf", AddResult::NoFileChosen, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFileList list(BaseRule::LastDotOff);
        ASSERT_EQ(list.Add("d", c.name), c.result);
        if (c.result != AddResult::Added) continue;
        EXPECT_EQ(list[1].Base, c.base);
        EXPECT_EQ(list[1].Ext, c.ext);
        EXPECT_EQ(list[1].DirBase, "d" + kSep + c.base);
    }
}

// A window's own record per file keeps its extra fields through the list.
TEST(BatchFileList, ListsAWindowsOwnRecord) {
    struct Listed : BatchFile {
        std::string RejName;
    };
    BatchList<Listed> list;
    ASSERT_EQ(list.Add("d", "p.txt"), AddResult::Added);
    ASSERT_EQ(list.Add("d", "q.txt"), AddResult::Added);
    list[2].RejName = "q_rej.txt";
    std::string names;
    for (const Listed& f : list)
        names += f.Base + "=" + f.RejName + ";";
    EXPECT_EQ(names, "p=;q=q_rej.txt;");
}

}  // namespace
}  // namespace orv
