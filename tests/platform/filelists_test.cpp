/*
 * Checks three Qt list boxes that browse the file system: a drive list that takes the root of a
 * path, a folder list showing the root, the current folder and its subfolders, and a file list
 * filtered by semicolon-separated wildcard patterns. Paths come back in the platform's native
 * separators, so every expected path goes through Native first. The file list is read when its
 * path or pattern is set and afterwards only by Refresh. The folder and drive lists raise Change
 * only when the shown folder or drive really differs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "platform/filelists.h"
#include "support/tempdir.h"
#include "support/qstring.h"

namespace fs = std::filesystem;
using orv::DirListBox;
using orv::DriveListBox;
using orv::FileListBox;

namespace {
using orv::test::Q;
// Boxes report paths with native separators (backslashes on Windows), so expected paths are
// converted the same way before comparing.
QString Native(const fs::path& p) {
    return QDir::toNativeSeparators(Q(p.string()));
}

// Reads the listed names in display order through ListCount and List, as a caller of the box
// would.
QStringList Names(const FileListBox& box) {
    QStringList out;
    for (int i = 0; i < box.ListCount(); ++i)
        out << box.List(i);
    return out;
}
}  // namespace

// A name must match a whole pattern, so "tooth.txt.bak" fails "*.txt". Case is ignored and spaces
// around each semicolon-separated pattern are trimmed. "?" takes exactly one character, "*" takes
// any run, "*.*" accepts a name without a dot, and an empty pattern accepts everything.
TEST(FilePattern, MatchesWildcardsIgnoringCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"tooth.txt", "*.txt;*.dat", true},
        {"TOOTH.DAT", "*.txt;*.dat", true},
        {"tooth.csv", "*.txt;*.dat", false},
        {"tooth.txt.bak", "*.txt", false},
        {"a.grd", "*.grd", true},
        {"readme", "*.*", true},
        {"x.y", "", true},
        {"t1.dat", "t?.dat", true},
        {"t12.dat", "t?.dat", false},
        {"tooth.dat", " *.txt ; *.dat ", true},
        {"abcd.wrl", "a*d.wrl", true},
        {"abcde.wrl", "a*d.wrl", false},
        {"s_curv.grd", "*curv*", true},
        {"grid.GRD", "*.grd", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileListBox::MatchesPattern(c.name, c.pattern), c.match)
            << c.name << " against " << c.pattern;
}

TEST(FileListBox, ListsMatchingFilesSortedAndRefreshes) {
    orv::test::TempDir dir;
    // Of these, the pattern keeps only A.txt, b.dat and c.TXT. The folder sub.txt matches by name
    // but is left out, and .hidden.txt is left out as well.
    for (const char* n : {"b.dat", "A.txt", "c.TXT", "notes.doc", ".hidden.txt"})
        dir.write(n, "1");
    fs::create_directory(dir.path() / "sub.txt");  // folders are not files

    FileListBox box;
    box.SetPattern("*.txt;*.dat");
    ASSERT_TRUE(box.SetPath(Q(dir.str())));
    EXPECT_EQ(box.Path(), Native(dir.path()));
    // The order ignores case, so "A.txt" comes before "b.dat" and "c.TXT".
    EXPECT_EQ(Names(box), (QStringList{"A.txt", "b.dat", "c.TXT"}));
    // Reading a folder chooses nothing: the index is -1 and the name is empty.
    EXPECT_EQ(box.ListIndex(), -1);
    EXPECT_EQ(box.FileName(), "");

    // A file written after the list was read appears on Refresh, and the chosen
    // file stays chosen.
    box.SetListIndex(1);
    dir.write("aa.dat", "1");
    // The box does not notice new files by itself and still shows 3 entries.
    EXPECT_EQ(box.ListCount(), 3);
    box.Refresh();
    EXPECT_EQ(Names(box), (QStringList{"A.txt", "aa.dat", "b.dat", "c.TXT"}));
    EXPECT_EQ(box.FileName(), "b.dat");
    // The choice follows the name rather than the position: aa.dat sorts before b.dat, so the
    // index moves from 1 to 2.
    EXPECT_EQ(box.ListIndex(), 2);

    // Setting a pattern re-reads the list at once, without a Refresh.
    box.SetPattern("*.doc");
    EXPECT_EQ(Names(box), QStringList{"notes.doc"});
}

TEST(FileListBox, MissingFolderKeepsTheShownFolder) {
    orv::test::TempDir dir;
    dir.write("a.dat", "1");
    FileListBox box;
    box.SetPattern("*.dat");
    ASSERT_TRUE(box.SetPath(Q(dir.str())));
    // Each refused SetPath returns false and leaves both the shown path and the list as they were.
    EXPECT_FALSE(box.SetPath(Q((dir.path() / "gone").string())));
    EXPECT_FALSE(box.SetPath(Q(dir.file("a.dat"))));  // a file is not a folder
    EXPECT_FALSE(box.SetPath(""));
    EXPECT_EQ(box.Path(), Native(dir.path()));
    EXPECT_EQ(Names(box), QStringList{"a.dat"});
}

TEST(FileListBox, SelectionEmitsClickAndDoubleClick) {
    orv::test::TempDir dir;
    dir.write("a.dat", "1");
    dir.write("b.dat", "1");
    FileListBox box;
    box.SetPattern("*.dat");
    box.SetPath(Q(dir.str()));
    int clicks = 0;
    QObject::connect(&box, &FileListBox::Click, [&] { ++clicks; });
    int dbl = 0;
    QObject::connect(&box, &FileListBox::DblClick, [&] { ++dbl; });

    box.SetListIndex(1);
    // A valid index emits Click exactly once.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.FileName(), "b.dat");

    // Out of range clears the choice without a click.
    box.SetListIndex(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.ListIndex(), -1);
    EXPECT_EQ(box.FileName(), "");

    // The item double-click signal of the list is turned into DblClick.
    emit box.itemDoubleClicked(box.item(0));
    EXPECT_EQ(dbl, 1);
}

TEST(DirListBox, ShowsAncestorsAndSubfoldersAndEntersOnDoubleClick) {
    orv::test::TempDir dir;
    fs::create_directories(dir.path() / "teeth" / "m1");
    fs::create_directories(dir.path() / "Beta");
    fs::create_directories(dir.path() / "alpha");
    dir.write("file.txt", "1");

    DirListBox box;
    int change = 0;
    // Change is connected before the first SetPath, and moving from no folder to this one counts
    // as one change.
    QObject::connect(&box, &DirListBox::Change, [&] { ++change; });
    ASSERT_TRUE(box.SetPath(Q(dir.str())));
    EXPECT_EQ(change, 1);
    EXPECT_EQ(box.Path(), Native(dir.path()));

    // Last three entries are the subfolders in name order; the one before them is
    // the current folder and the first is the root.
    const int n = box.count();
    ASSERT_GE(n, 4);
    // The subfolders sort ignoring case: alpha, Beta, teeth.
    EXPECT_EQ(box.EntryPath(n - 3), Native(dir.path() / "alpha"));
    EXPECT_EQ(box.EntryPath(n - 2), Native(dir.path() / "Beta"));
    EXPECT_EQ(box.EntryPath(n - 1), Native(dir.path() / "teeth"));
    EXPECT_EQ(box.EntryPath(n - 4), Native(dir.path()));
    EXPECT_EQ(box.EntryPath(0), DriveListBox::RootOf(Q(dir.str())));

    // Double-clicking a subfolder enters it, raises Change and lists its own subfolders, here m1
    // alone.
    emit box.itemDoubleClicked(box.item(n - 1));
    EXPECT_EQ(box.Path(), Native(dir.path() / "teeth"));
    EXPECT_EQ(change, 2);
    EXPECT_EQ(box.EntryPath(box.count() - 1), Native(dir.path() / "teeth" / "m1"));

    // Up again through the parent entry.
    emit box.itemDoubleClicked(box.item(box.count() - 3));
    EXPECT_EQ(box.Path(), Native(dir.path()));
}

TEST(DirListBox, RefusesWhatIsNotAFolderAndKeepsTrailingSeparatorOnlyAtRoot) {
    orv::test::TempDir dir;
    dir.write("f.txt", "1");
    DirListBox box;
    // A closing separator on a non-root folder is dropped from the stored path.
    ASSERT_TRUE(box.SetPath(Q(dir.str() + "/")));
    EXPECT_EQ(box.Path(), Native(dir.path()));  // no closing separator
    int change = 0;
    QObject::connect(&box, &DirListBox::Change, [&] { ++change; });
    EXPECT_FALSE(box.SetPath(Q(dir.file("f.txt"))));
    EXPECT_FALSE(box.SetPath(Q(dir.file("missing"))));
    EXPECT_EQ(change, 0);
    EXPECT_EQ(box.Path(), Native(dir.path()));
    // Setting the same folder again re-reads it but is no change.
    EXPECT_TRUE(box.SetPath(Q(dir.str())));
    EXPECT_EQ(change, 0);

    const QString root = DriveListBox::RootOf(Q(dir.str()));
    // The root keeps its separator and is shown exactly as RootOf gives it.
    ASSERT_TRUE(box.SetPath(root));
    EXPECT_EQ(box.Path(), root);
}

TEST(DirListBox, DriveReturnsToItsCurrentFolder) {
    orv::test::TempDir dir;
    DirListBox box;
    ASSERT_TRUE(box.SetPath(Q(dir.str())));
    const QString root = DriveListBox::RootOf(Q(dir.str()));
    // Choosing the drive that already holds the current folder keeps that folder instead of
    // jumping to the root.
    ASSERT_TRUE(box.SetDrive(root));
    EXPECT_EQ(box.Path(), Native(dir.path()));
}

TEST(DriveListBox, TakesTheRootOfAPath) {
    DriveListBox drives;
    // The drive list is filled on construction.
    ASSERT_GE(drives.count(), 1);
    orv::test::TempDir dir;
    const QString root = DriveListBox::RootOf(Q(dir.str()));
    EXPECT_FALSE(root.isEmpty());
    drives.SetDrive(Q(dir.str()));
    EXPECT_EQ(drives.Drive(), root);
    // Relative and empty paths have no root and change nothing.
    EXPECT_EQ(DriveListBox::RootOf("data/teeth"), "");
    EXPECT_EQ(DriveListBox::RootOf(""), "");
    int change = 0;
    QObject::connect(&drives, &DriveListBox::Change, [&] { ++change; });
    // A relative path has no root, so it is ignored. Choosing the same drive again raises no
    // Change either.
    drives.SetDrive("data/teeth");
    drives.SetDrive(Q(dir.str()));  // same drive: no change
    EXPECT_EQ(change, 0);
    EXPECT_EQ(drives.Drive(), root);
}
