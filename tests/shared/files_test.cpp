#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/points.h"
#include "support/scripted_msgbox.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

int CountEntries(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(FileTests, FoldersFilesAndNothing) {
    orv::test::TempDir dir;
    dir.write("plain.txt", "x");
    dir.write("readonly.dat", "x");
    fs::permissions(dir.path() / "readonly.dat", fs::perms::owner_read, fs::perm_options::replace);
    dir.write(".hidden", "x");
    fs::create_directory(dir.path() / "sub");
    std::error_code ec;
    fs::create_symlink(dir.path() / "plain.txt", dir.path() / "link.txt", ec);
    const bool haveLink = !ec;

    struct Case {
        std::string path;
        bool isDir, isFile;
    } cases[] = {
        {dir.str(), true, false},
        {dir.file("sub"), true, false},
        {orv::DirWithSep(dir.file("sub")), true, false},
        {dir.path().root_path().string(), true, false},  // a drive's root
        {dir.file("plain.txt"), false, true},
        {dir.file("readonly.dat"), false, true},
        {dir.file(".hidden"), false, true},
        {dir.file("missing.txt"), false, false},
        {dir.file("missing/deeper.txt"), false, false},
        {dir.file("plain.txt/inside"), false, false},  // a file used as a folder
        {"", false, false},
        {std::string("bad\0name", 8), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orv::IsDirectory(c.path), c.isDir) << c.path;
        EXPECT_EQ(orv::IsPlainFile(c.path), c.isFile) << c.path;
    }
    if (haveLink) {
        EXPECT_TRUE(orv::IsPlainFile(dir.file("link.txt")));
    }
    fs::permissions(dir.path() / "readonly.dat", fs::perms::owner_all, fs::perm_options::replace);
}

TEST(PathHelpers, SeparatorFolderAndBaseName) {
    const std::string sep = orv::PathSep();
    ASSERT_EQ(sep.size(), 1u);
    EXPECT_EQ(sep[0], static_cast<char>(fs::path::preferred_separator));
    struct DirCase {
        std::string in, want;
    } dirs[] = {
        {"data", "data" + sep},
        {"data" + sep, "data" + sep},
        {sep, sep},
        {"", ""},  // never the root by accident
    };
    for (const auto& c : dirs)
        EXPECT_EQ(orv::DirWithSep(c.in), c.want) << c.in;

    struct BaseCase {
        const char* in;
        const char* want;
    } bases[] = {
        {"m1.grd", "m1"},
        {"scan.01.dat", "scan.01"},
        {"tooth.jpeg", "tooth."},
        {"a.b", ""},
        {".grd", ""},
        {"", ""},
        {"x.grd", "x"},
    };
    for (const auto& c : bases)
        EXPECT_EQ(orv::BaseLessExt4(c.in), c.want) << c.in;
}

TEST(AtomicFile, CommitPutsTheFileInPlace) {
    orv::test::TempDir dir;
    dir.write("out.csv", "old and much longer content\r\n");
    {
        orv::AtomicFile f(dir.file("out.csv"));
        EXPECT_EQ(fs::path(f.TempPath()).parent_path(), dir.path());
        EXPECT_NE(f.TempPath(), dir.file("out.csv"));
        {
            std::ofstream o(f.TempPath(), std::ios::binary);
            o << "new\r\n";
        }
        EXPECT_EQ(dir.read("out.csv"), "old and much longer content\r\n");  // not yet
        f.Commit();
        f.Commit();  // a second call changes nothing
    }
    EXPECT_EQ(dir.read("out.csv"), "new\r\n");
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, WithoutCommitNothingHalfWrittenRemains) {
    orv::test::TempDir dir;
    dir.write("keep.csv", "previous");
    try {
        orv::AtomicFile f(dir.file("keep.csv"));
        orv::AtomicFile g(dir.file("fresh.csv"));
        std::ofstream(f.TempPath()) << "partial";
        std::ofstream(g.TempPath()) << "partial";
        throw std::runtime_error("failure half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dir.read("keep.csv"), "previous");
    EXPECT_FALSE(fs::exists(dir.path() / "fresh.csv"));
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

// This machine's name as the temporaries of its writers carry it (".<name>.<host>.<process>-...").
std::string HostOfTemporaries() {
    orv::test::TempDir folder;  // of its own: the first write to a folder sweeps it
    const orv::AtomicFile probe(folder.file("probe"));
    const std::string name = fs::path(probe.TempPath()).filename().string();
    const std::string before = ".probe.", after = "." + std::to_string(::getpid()) + "-";
    const std::size_t end = name.find(after);
    EXPECT_EQ(name.rfind(before, 0), 0u) << name;
    EXPECT_NE(end, std::string::npos) << name;
    return name.substr(before.size(), end - before.size());
}

// Holds an exclusive lock on a file the way a writer holds one on its temporary.
struct HeldLock {
    explicit HeldLock(const fs::path& p) : fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd); }
    int fd;
};

// A write killed half way leaves its temporary; the next write to the folder removes the
// temporaries of this machine that nobody holds, and nothing else: not a user's own file
// that happens to look like one, not a temporary whose writer runs (whatever its process
// number says: a writer in another PID namespace), not another machine's on a shared
// folder.
TEST(AtomicFile, StaleTemporariesOfKilledWritesAreRemovedByTheNextWrite) {
    orv::test::TempDir dir;
    const std::string host = HostOfTemporaries();
    const std::string own = std::to_string(::getpid());
    const struct {
        std::string name;
        bool held;  // a running writer holds its lock
        bool stays;
    } cases[] = {
        {".t1.dat." + host + ".4194305-1234-0.part", false, false},  // its writer is gone
        {".t1.dat." + host + "." + own + "-1234-1.part", false, false},  // no writer holds it
        {".t1.dat." + host + ".4194305-1234-2.part", true, true},   // another PID namespace
        {".t1.dat." + host + ".1-1234-3.part", true, true},
        {".t1.dat.another-machine.4194305-1234-0.part", false, true},
        {".notes.2024-06.part", false, true},            // a user's hidden file
        {".t1.dat.77-3.part", false, true},              // names without the machine's
        {".t1.dat.4194305-1234-0.part", false, true},
        {"." + host + ".4194305-1234-0.part", false, true},  // no file name before it
        {".t1.dat." + host + ".4194305-x-0.part", false, true},
        {"notes." + host + ".4194305-1-0.part", false, true},  // not hidden
        {"t1.dat", false, true},
    };
    std::vector<std::unique_ptr<HeldLock>> locks;
    for (const auto& c : cases) {
        dir.write(c.name, std::string(1000, 'x'));
        if (c.held) locks.push_back(std::make_unique<HeldLock>(dir.path() / c.name));
    }
    orv::WriteWholeFile(dir.file("out.dat"), "1,2,3\r\n", "data file");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir.path() / c.name), c.stays) << c.name;
    EXPECT_EQ(dir.read("out.dat"), "1,2,3\r\n");
}

// A real writer in another process: its temporary survives a sweep while the writer
// lives, and goes with the first sweep after the writer was killed.
TEST(AtomicFile, ATemporaryLivesAsLongAsItsWriter) {
    orv::test::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        orv::AtomicFile f(dir.file("grid.grd"));
        std::ofstream(f.TempPath(), std::ios::binary) << "half a grid";
        const char done = 1;
        (void)!::write(ready[1], &done, 1);
        ::pause();  // killed half way
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    auto temporaries = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            n += e.path().filename().string().rfind(".grid.grd.", 0) == 0;
        return n;
    };
    ASSERT_EQ(temporaries(), 1);
    orv::RemoveStaleTemporaries(dir.path().string());
    EXPECT_EQ(temporaries(), 1) << "a running writer's temporary was removed";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    orv::RemoveStaleTemporaries(dir.path().string());
    EXPECT_EQ(temporaries(), 0) << "a killed writer's temporary stayed";
}

TEST(AtomicFile, CommitFailuresNameTheFile) {
    orv::test::TempDir dir;
    orv::AtomicFile nothing(dir.file("never.csv"));
    try {
        nothing.Commit();
        FAIL() << "a file never written must not be committed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("never.csv"), std::string::npos);
    }
    orv::AtomicFile a(dir.file("x.csv"));
    orv::AtomicFile b(dir.file("x.csv"));
    EXPECT_NE(a.TempPath(), b.TempPath());  // two writers never share a temporary name
}

TEST(WriteWholeFile, ReplacesTheFileOrSaysWhatCouldNotBeWritten) {
    orv::test::TempDir dir;
    dir.write("plane.txt", "an older and longer line\r\n");
    orv::WriteWholeFile(dir.file("plane.txt"), "z = 1\r\n", "plane formula file");
    EXPECT_EQ(dir.read("plane.txt"), "z = 1\r\n");
    EXPECT_EQ(CountEntries(dir.path()), 1);

    const std::string lost = (dir.path() / "no such folder" / "probe.txt").string();
    try {
        orv::WriteWholeFile(lost, "1,2\r\n", "probe file");
        FAIL() << "a file in a missing folder cannot be written";
    } catch (const orv::UserError& e) {
        EXPECT_EQ(std::string(e.what()), "The probe file " + lost +
                                             " cannot be written. Check that the folder exists "
                                             "and is writable.");
    }
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

// An append in place adds exactly what an open for appending adds (the oracle: a
// standard stream opened to append): files missing, empty, ending in a line or in the
// middle of one, private, reached through a link; one to four pieces of any bytes (line
// ends, NULs, nothing at all) added through one open. The file keeps its permissions and
// a link stays a link.
TEST(FileAppend, AddsWhatAnOpenForAppendingAddsByteForByte) {
    orv::test::TempDir dir;
    std::mt19937 random(4242);
    const std::string alphabet("ab,1.\r\n\0 ", 10);
    auto bytes = [&](int most) {
        std::string b(std::uniform_int_distribution<int>(0, most)(random), ' ');
        for (char& c : b)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        return b;
    };
    for (int k = 0; k < 2000; ++k) {
        const int start = k % 5;  // missing, empty, some text, private, through a link
        const std::string ours = dir.file("ours.csv"), theirs = dir.file("theirs.csv");
        std::string at = ours;
        fs::remove(ours);
        fs::remove(theirs);
        fs::remove(dir.path() / "link.csv");
        if (start > 0) {
            const std::string earlier = start == 1 ? "" : bytes(300);
            dir.write("ours.csv", earlier);
            dir.write("theirs.csv", earlier);
        }
        if (start == 3) {
            ::chmod(ours.c_str(), 0600);
            ::chmod(theirs.c_str(), 0600);
        }
        if (start == 4) {
            fs::create_symlink("ours.csv", dir.path() / "link.csv");
            at = dir.file("link.csv");
        }
        {
            orv::FileAppend out(at, "tooth count list");
            const int pieces = 1 + k % 4;
            for (int p = 0; p < pieces; ++p) {
                const std::string piece = bytes(k % 7 == 0 ? 5000 : 200);
                out.Add(piece);
                std::ofstream(theirs, std::ios::binary | std::ios::app) << piece;
            }
        }
        ASSERT_EQ(dir.read("ours.csv"), dir.read("theirs.csv")) << "case " << k;
        struct stat a {
        }, b{};
        ASSERT_EQ(::stat(ours.c_str(), &a), 0);
        ASSERT_EQ(::stat(theirs.c_str(), &b), 0);
        ASSERT_EQ(a.st_mode, b.st_mode) << "case " << k;
        if (start == 4) {
            ASSERT_TRUE(fs::is_symlink(dir.path() / "link.csv"));
        }
    }
    EXPECT_EQ(CountEntries(dir.path()), 3) << "nothing is made beside the files";
}

// Undo takes back what was added since the open, as a set of appends that fails half way
// needs: a file that was there goes back to its length at the open, a file the open made
// goes (a link to it stays, as before), a device keeps what it was given. A file in a
// missing folder is not made and says so.
TEST(FileAppend, UndoTakesBackWhatWasAddedSinceTheOpen) {
    orv::test::TempDir dir;
    dir.write("kept.csv", "earlier\r\n");
    dir.write("part.csv", "two\r\n");
    fs::create_symlink("later.csv", dir.path() / "link.csv");
    fs::create_symlink("/dev/null", dir.path() / "discard.csv");
    for (const char* name : {"kept.csv", "new.csv", "link.csv", "discard.csv"}) {
        SCOPED_TRACE(name);
        orv::FileAppend out(dir.file(name), "sample file");
        out.Add("one\r\n");
        out.AddFile(dir.file("part.csv"));
        out.Undo();
    }
    EXPECT_EQ(dir.read("kept.csv"), "earlier\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "new.csv"));
    EXPECT_FALSE(fs::exists(dir.path() / "later.csv"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.csv"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(CountEntries(dir.path()), 4);

    const std::string lost = (dir.path() / "no such folder" / "ToothCount.csv").string();
    try {
        orv::FileAppend(lost, "tooth count list");
        FAIL() << "a file in a missing folder cannot be made";
    } catch (const orv::UserError& e) {
        EXPECT_EQ(std::string(e.what()), "The tooth count list " + lost +
                                             " cannot be written. Check that the folder exists "
                                             "and is writable.");
    }
}

// What lies under the name stays what it was, as a direct write would leave it: a private
// file stays private, a read-only file is refused by name and kept, a symbolic link stays
// a link and the file it names gets the content, a folder in the way is refused. Each
// writer that replaces a file: the whole-file writer and the copy.
TEST(AtomicFile, ReplacingKeepsWhatTheFileIsAndRefusesWhatMayNotBeReplaced) {
    struct Writer {
        const char* name;
        std::function<std::string(const std::string& path)> write;  // "" or the message
    };
    const Writer writers[] = {
        {"WriteWholeFile",
         [](const std::string& path) {
             try {
                 orv::WriteWholeFile(path, "new\r\n", "result file");
                 return std::string();
             } catch (const orv::UserError& e) {
                 return std::string(e.what());
             }
         }},
        {"CopyThroughTemporary",
         [](const std::string& path) {
             orv::test::TempDir from;
             from.write("new.dat", "new\r\n");
             return orv::CopyThroughTemporary(from.file("new.dat"), path);
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        orv::test::TempDir dir;
        auto modeOf = [](const fs::path& p) {
            struct stat st {};
            EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
            return st.st_mode & 07777;
        };

        dir.write("private.dat", "old");
        ::chmod(dir.file("private.dat").c_str(), 0600);
        EXPECT_EQ(w.write(dir.file("private.dat")), "");
        EXPECT_EQ(dir.read("private.dat"), "new\r\n");
        EXPECT_EQ(modeOf(dir.path() / "private.dat"), 0600u) << "a private result became readable";

        dir.write("kept.dat", "the user's own");
        ::chmod(dir.file("kept.dat").c_str(), 0444);
        std::string message = w.write(dir.file("kept.dat"));
        EXPECT_NE(message.find("read-only"), std::string::npos) << message;
        if (std::string(w.name) == "WriteWholeFile") {  // the copy's caller names it
            EXPECT_NE(message.find(dir.file("kept.dat")), std::string::npos) << message;
        }
        EXPECT_EQ(dir.read("kept.dat"), "the user's own");
        EXPECT_EQ(modeOf(dir.path() / "kept.dat"), 0444u);

        // The link lies in one folder, the file it names in another.
        orv::test::TempDir elsewhere;
        elsewhere.write("m1.grd", "old");
        ::chmod(elsewhere.file("m1.grd").c_str(), 0640);
        fs::create_symlink(elsewhere.path() / "m1.grd", dir.path() / "link.grd");
        EXPECT_EQ(w.write(dir.file("link.grd")), "");
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link.grd")) << "the link became a plain file";
        EXPECT_EQ(elsewhere.read("m1.grd"), "new\r\n");
        EXPECT_EQ(modeOf(elsewhere.path() / "m1.grd"), 0640u);
        EXPECT_EQ(CountEntries(elsewhere.path()), 1) << "a temporary was left beside the file";

        fs::create_directory(dir.path() / "folder.dat");
        message = w.write(dir.file("folder.dat"));
        EXPECT_NE(message.find("folder"), std::string::npos) << message;
        EXPECT_TRUE(fs::is_directory(dir.path() / "folder.dat"));

        EXPECT_EQ(CountEntries(dir.path()), 4) << "a temporary was left behind";
        ::chmod(dir.file("kept.dat").c_str(), 0644);
    }
}

// Files put in place together: when a rename fails after others were made (something
// put in the way once every target was checked), the files already replaced get their
// earlier content back and a file that was new goes; the thing in the way is left alone.
TEST(ReplaceTogether, ARenameThatFailsPutsTheEarlierFilesBack) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> inTheWay;  // done to the third file's name
        const char* messageSays;
    } cases[] = {
        {"a folder made", [](const std::string& p) { fs::create_directory(p); }, "folder"},
        {"a read-only file made",
         [](const std::string& p) {
             std::ofstream(p) << "someone else's";
             ::chmod(p.c_str(), 0444);
         },
         "read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orv::test::TempDir dir, staged;
        dir.write("a.dat", "earlier a");
        dir.write("b.dat", "earlier b");
        ::chmod(dir.file("b.dat").c_str(), 0600);
        std::vector<std::pair<std::string, std::string>> set;
        for (const char* name : {"a.dat", "new.dat", "b.dat", "c.dat"}) {
            staged.write(name, std::string("this run's ") + name);
            set.emplace_back(staged.file(name), dir.file(name));
        }
        std::string third;
        try {
            orv::ReplaceTogether(set, [&](const std::string& path) {
                if (path == dir.file("c.dat")) c.inTheWay(path);
            });
            FAIL() << "the set was put in place with something in the way";
        } catch (const orv::UserError& e) {
            third = e.what();
        }
        EXPECT_NE(third.find(dir.file("c.dat")), std::string::npos) << third;
        EXPECT_NE(third.find(c.messageSays), std::string::npos) << third;
        EXPECT_EQ(dir.read("a.dat"), "earlier a");
        EXPECT_EQ(dir.read("b.dat"), "earlier b");
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("b.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_FALSE(fs::exists(dir.path() / "new.dat"));
        EXPECT_TRUE(fs::exists(dir.path() / "c.dat"));
        EXPECT_EQ(CountEntries(dir.path()), 3) << "a temporary or a kept copy was left behind";
        ::chmod(dir.file("c.dat").c_str(), 0644);
    }
}

}  // namespace
