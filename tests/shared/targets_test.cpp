// What lies under an output name decides how it is written, as a direct write would
// treat it: a plain file is replaced through a temporary, a character device (a link to
// /dev/null, to discard an output) is written where it is, and a named pipe, a socket, a
// disk device or a link that leads back to itself is refused by name. Nothing blocks:
// each write runs in a child process with an alarm, so that a hang fails the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/staged.h"
#include "support/child_process.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Each way a step writes one result; throws what the step would show.
struct TargetWriter {
    const char* name;
    std::function<void(const std::string& path)> write;
};
const TargetWriter kTargetWriters[] = {
    {"whole-file write", [](const std::string& p) { WriteWholeFile(p, "new\r\n", "result file"); }},
    {"copy",
     [](const std::string& p) {
         TempDir from;
         from.write("new.dat", "new\r\n");
         const std::string why = CopyThroughTemporary(from.file("new.dat"), p);
         if (!why.empty()) throw UserError("The file " + p + " cannot be replaced: " + why);
     }},
    {"append", [](const std::string& p) { AppendThroughTemporary(p, "new\r\n", "spacing log"); }},
    {"append in place",
     [](const std::string& p) { FileAppend(p, "tooth count list").Add("new\r\n"); }},
    {"staged set",
     [](const std::string& p) {
         StagedFiles staged;
         std::ofstream(staged.Stage(p), std::ios::binary) << "new\r\n";
         staged.Commit();
     }},
};

bool Appends(const TargetWriter& w) {
    return std::string(w.name).rfind("append", 0) == 0;
}

// Runs `write` on `path` in a child process that an alarm ends after 20 s: what it threw,
// "" when it wrote, or how the child ended (a hang: signal 14).
std::string WriteInChild(const TargetWriter& w, const std::string& path) {
    return InChild([&]() -> std::string {
        ::alarm(20);
        try {
            w.write(path);
            return "wrote";
        } catch (const std::exception& e) {
            return std::string("threw: ") + e.what();
        }
    });
}

struct SpecialTarget {
    const char* what;
    mode_t type;       // S_IFIFO, S_IFSOCK, S_IFCHR, S_IFBLK, S_IFLNK (a self-link)
    dev_t device;      // for the devices
    const char* says;  // the refusal names it; "" where the write goes through
};

// Makes the special file `name` in `dir`; false where this user may not (a device needs
// the administrator).
bool MakeSpecial(const TempDir& dir, const std::string& name, const SpecialTarget& t) {
    const std::string path = dir.file(name);
    switch (t.type) {
        case S_IFIFO:
            return ::mkfifo(path.c_str(), 0666) == 0;
        case S_IFSOCK: {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            if (s < 0 || path.size() >= sizeof a.sun_path) return false;
            std::strcpy(a.sun_path, path.c_str());
            const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
            return bound;
        }
        case S_IFLNK:
            return ::symlink(name.c_str(), path.c_str()) == 0;
        default:
            return ::geteuid() == 0 && ::mknod(path.c_str(), t.type | 0666, t.device) == 0;
    }
}

mode_t TypeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(OutputNames, SpecialFilesAreRefusedByNameOrWrittenWhereTheyAreAndNothingBlocks) {
    const SpecialTarget targets[] = {
        {"a named pipe", S_IFIFO, 0, "named pipe"},
        {"a socket", S_IFSOCK, 0, "socket"},
        {"a link that leads back to itself", S_IFLNK, 0, "leads back to itself"},
        {"a disk device", S_IFBLK, makedev(7, 0), "disk device"},
        // The numbers of /dev/null and /dev/full, made in the test's folder.
        {"a link to a device that discards", S_IFCHR, makedev(1, 3), ""},
        {"a link to a device that is full", S_IFCHR, makedev(1, 7),
         "There is no room left on the disk for "},
    };
    for (const SpecialTarget& t : targets) {
        for (const TargetWriter& w : kTargetWriters) {
            SCOPED_TRACE(std::string(t.what) + ", " + w.name);
            TempDir dir;
            const bool device = t.type == S_IFCHR;
            // A device is reached through a link, as a user discards an output.
            const std::string special = device ? "null" : "x_cap.bln";
            if (!MakeSpecial(dir, special, t)) continue;  // not this user's to make
            const std::string out = dir.file("x_cap.bln");
            if (device) fs::create_symlink(dir.file(special), out);
            const auto before = NamesIn(dir.path());

            const std::string said = WriteInChild(w, out);

            if (std::string(t.says).empty()) {
                EXPECT_EQ(said, "wrote");
            } else {
                EXPECT_EQ(said.rfind("threw: ", 0), 0u) << said;
                EXPECT_NE(said.find(out), std::string::npos) << said;
                EXPECT_NE(said.find(t.says), std::string::npos) << said;
            }
            EXPECT_EQ(TypeOf(dir.file(special)), t.type) << "the special file was replaced";
            if (device) {
                EXPECT_EQ(TypeOf(out), S_IFLNK);
            }
            EXPECT_EQ(NamesIn(dir.path()), before) << "a temporary or a copy was left behind";
        }
    }
}

// A name of 250 bytes (some of them letters of two bytes) is written as a shorter one
// would be: the temporaries beside it keep to the 255 bytes a name may have.
TEST(OutputNames, LongNamesAreWrittenAndReplaced) {
    std::string name;
    while (name.size() < 240)
        name += "zahn\xC3\xA4";  // "zahnä"
    name += "_cap.bln";
    ASSERT_GE(name.size(), 248u);
    for (const TargetWriter& w : kTargetWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string out = dir.file(name);
        EXPECT_EQ(WriteInChild(w, out), "wrote");
        EXPECT_EQ(WriteInChild(w, out), "wrote") << "replacing the file";
        EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{name});
        EXPECT_EQ(dir.read(name), Appends(w) ? "new\r\nnew\r\n" : "new\r\n");
    }
}

// Two plain cases that a replacement treats as a direct write would: a link to a file
// still to be made makes that file and stays a link, and a file with a second name (a
// hard link) is replaced under the name written while the other name keeps the earlier
// content, as the README says; an append in place adds to the one file both names hold.
TEST(OutputNames, ALinkToAFileStillToBeMadeAndASecondName) {
    for (const TargetWriter& w : kTargetWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        fs::create_symlink("made later.dat", dir.path() / "link.dat");
        EXPECT_EQ(WriteInChild(w, dir.file("link.dat")), "wrote");
        EXPECT_EQ(TypeOf(dir.file("link.dat")), S_IFLNK);
        EXPECT_EQ(dir.read("made later.dat"), "new\r\n");

        dir.write("t_cv.csv", "earlier\r\n");
        ASSERT_EQ(::link(dir.file("t_cv.csv").c_str(), dir.file("second.csv").c_str()), 0);
        EXPECT_EQ(WriteInChild(w, dir.file("t_cv.csv")), "wrote");
        EXPECT_EQ(dir.read("t_cv.csv"), Appends(w) ? "earlier\r\nnew\r\n" : "new\r\n");
        EXPECT_EQ(dir.read("second.csv"), std::string(w.name) == std::string("append in place")
                                              ? "earlier\r\nnew\r\n"
                                              : "earlier\r\n");
        EXPECT_EQ(NamesIn(dir.path()),
                  (std::set<std::string>{"link.dat", "made later.dat", "t_cv.csv", "second.csv"}));
    }
}

// What a replacement keeps of the file it replaces, and what it cannot: written by a
// user who is not the administrator (a child that becomes one), another user's
// group-writable file keeps its permissions and group and becomes the writer's; where the
// folder lets only a file's owner replace it, it is refused by name. Needs the
// administrator to make the users' files.
TEST(OutputNames, AnotherUsersFileKeepsItsGroupAndPermissions) {
    if (::geteuid() != 0) return;  // the files of two users cannot be made
    constexpr uid_t kWriter = 47101, kOwner = 47102;
    constexpr gid_t kWritersOwnGroup = 47103, kShared = 47104;
    for (const bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "a folder where only an owner may replace" : "a shared folder");
        TempDir dir;
        ::chmod(dir.path().c_str(), sticky ? 01777 : 0777);
        dir.write("t_cv.csv", "earlier\r\n");
        const std::string out = dir.file("t_cv.csv");
        ASSERT_EQ(::chown(out.c_str(), kOwner, kShared), 0);
        ::chmod(out.c_str(), 0664);
        const std::string said = InChild([&]() -> std::string {
            const gid_t groups[] = {kShared};
            if (::setgroups(1, groups) != 0 || ::setgid(kWritersOwnGroup) != 0 ||
                ::setuid(kWriter) != 0)
                return "cannot become another user";
            try {
                WriteWholeFile(out, "new\r\n", "cusp volume table");
                return "wrote";
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        if (sticky) {
            EXPECT_NE(said.find(out + " cannot be replaced: it belongs to another user"),
                      std::string::npos)
                << said;
            EXPECT_EQ(dir.read("t_cv.csv"), "earlier\r\n");
            EXPECT_EQ(st.st_uid, kOwner);
        } else {
            ASSERT_EQ(said, "wrote");
            EXPECT_EQ(dir.read("t_cv.csv"), "new\r\n");
            EXPECT_EQ(st.st_uid, kWriter);
            EXPECT_EQ(st.st_gid, kShared) << "the file left its group";
            EXPECT_EQ(st.st_mode & 07777, 0664u);
        }
        EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"t_cv.csv"});
    }
}

// A write that finds the disk full says so, naming the user's file: also when the disk
// that is full is the temporary folder's, where a staged file is written first. What
// was under the name stays as it was, and nothing is left beside it. The disk is full as
// a write sees it under a file size limit, set in a child process.
TEST(OutputNames, AFullDiskIsToldNamingTheUsersFile) {
    const std::string big(256 * 1024, 'z');
    const struct Case {
        const char* what;
        const char* file;  // the user's file, which holds "earlier\r\n" before
        std::function<void(const std::string& path, const std::string& source)> write;
        bool inTemporaryFolder;
    } cases[] = {
        {"a whole-file write", "c1_results.csv",
         [&](const std::string& p, const std::string&) { WriteWholeFile(p, big, "table"); }, false},
        {"a copy", "m1.dat",
         [](const std::string& p, const std::string& source) {
             const std::string why = CopyThroughTemporary(source, p);
             if (!why.empty()) throw UserError(why);
         },
         false},
        {"an append", "m1_spacing.log",
         [&](const std::string& p, const std::string&) {
             AppendThroughTemporary(p, big, "spacing log");
         },
         false},
        {"an append in place, taken back", "ToothCount.csv",
         [&](const std::string& p, const std::string&) {
             FileAppend(p, "tooth count list").Add(big);
         },
         false},
        {"a set put in place together", "c1_cab.dat",
         [](const std::string& p, const std::string& source) {
             ReplaceTogether({{source, p}});
         },
         false},
        {"a staged file in a full temporary folder", "c1_cv.csv",
         [&](const std::string& p, const std::string&) {
             StagedFiles staged;
             WriteWholeFile(staged.Stage(p), big, "cusp volume table");
             staged.Commit();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, from;
        dir.write(c.file, "earlier\r\n");
        from.write("source", big);
        const std::string out = dir.file(c.file);
        const std::string said = InChild([&]() -> std::string {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
            const rlimit limit{64 * 1024, 64 * 1024};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
            try {
                c.write(out, from.file("source"));
                return "wrote";
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        EXPECT_EQ(said.rfind("There is no room left on the disk for " + out, 0), 0u) << said;
        EXPECT_EQ(said.find("orvelin-"), std::string::npos) << "a private file is named: " << said;
        EXPECT_EQ(said.find("temporary folder") != std::string::npos, c.inTemporaryFolder) << said;
        EXPECT_EQ(dir.read(c.file), "earlier\r\n");
        EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{c.file});
    }
}

}  // namespace
}  // namespace orv::test
