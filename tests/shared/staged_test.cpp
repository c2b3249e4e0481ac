// Files a step writes together are put in place together: when one of them cannot be
// (a folder or a read-only file in its way, the disk full half way), the folder keeps
// the earlier run's files whole and gets nothing of this run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "shared/files.h"
#include "shared/staged.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Everything in the folder: a file's content, or "<folder>".
std::map<std::string, std::string> Contents(const TempDir& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        all[name] = e.is_directory() ? "<folder>" : dir.read(name);
    }
    return all;
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Runs staged.Commit() in a child process whose files may grow to at most `fileLimit`
// bytes (a full disk, as a write sees it); what it threw, or "" when it succeeded.
std::string CommitInChild(StagedFiles& staged, rlim_t fileLimit = RLIM_INFINITY) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string what;
        try {
            staged.Commit();
        } catch (const std::exception& e) {
            what = e.what();
        }
        (void)!::write(pipeFds[1], what.data(), what.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string what;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        what.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the commit did not end normally";
    return what;
}

TEST(StagedFiles, PutInPlaceTogetherKeepingWhatTheyReplace) {
    TempDir dir;
    dir.write("c1_cap.dat", "earlier outline");
    dir.write("c1_cab.dat", "earlier area");
    ::chmod(dir.file("c1_cap.dat").c_str(), 0600);
    StagedFiles staged;
    Write(staged.Stage(dir.file("c1_cap.dat")), "outline");
    Write(staged.Stage(dir.file("c1_cap.bln")), "blanking");
    staged.Stage(dir.file("c1_cab.dat"));  // staged but not written: the earlier one stays
    EXPECT_EQ(Contents(dir).size(), 2u) << "nothing is in place before the commit";
    staged.Commit();
    EXPECT_EQ(Contents(dir), (std::map<std::string, std::string>{{"c1_cap.dat", "outline"},
                                                                 {"c1_cap.bln", "blanking"},
                                                                 {"c1_cab.dat", "earlier area"}}));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("c1_cap.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An earlier run left three files; this run's second or third cannot be put in place.
TEST(StagedFiles, OneFileThatCannotBePutInPlaceLeavesTheEarlierRunWhole) {
    const std::map<std::string, std::string> earlier = {{"c1_cap.dat", "earlier outline"},
                                                        {"c1_cap.bln", "earlier blanking"},
                                                        {"c1_cab.dat", "earlier area"}};
    const struct Case {
        const char* what;
        const char* blocked;      // the file whose target is in the way
        const char* messageSays;  // what the message tells the user, besides the name
        rlim_t fileLimit;
    } cases[] = {
        {"a folder in the way", "c1_cap.bln", "folder", RLIM_INFINITY},
        {"a read-only file", "c1_cap.bln", "read-only", RLIM_INFINITY},
        {"the disk full at the third", "c1_cab.dat", "There is no room left on the disk for ",
         64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, content] : earlier)
            dir.write(name, content);
        auto expected = Contents(dir);
        const std::string blocked = dir.file(c.blocked);
        if (std::string(c.what) == "a folder in the way") {
            fs::remove(blocked);
            fs::create_directory(blocked);
            expected[c.blocked] = "<folder>";
        } else if (std::string(c.what) == "a read-only file") {
            ::chmod(blocked.c_str(), 0444);
        }
        StagedFiles staged;
        Write(staged.Stage(dir.file("c1_cap.dat")), "outline");
        Write(staged.Stage(dir.file("c1_cap.bln")), "blanking");
        // The third is larger than the disk has room for.
        Write(staged.Stage(dir.file("c1_cab.dat")), std::string(256 * 1024, 'z'));

        const std::string message = CommitInChild(staged, c.fileLimit);
        EXPECT_NE(message.find(blocked), std::string::npos) << message;
        EXPECT_NE(message.find(c.messageSays), std::string::npos) << message;
        EXPECT_EQ(Contents(dir), expected) << "a mix of the earlier run and this one, or a "
                                              "temporary left behind";
        ::chmod(blocked.c_str(), 0644);
    }
}

// The set a kill interrupts: two earlier files replaced, a new one, and a fourth sent to a
// device that discards it (a node made here where the test runs as the administrator,
// else /dev/null), which takes its file once the others are in place.
struct KilledSet {
    TempDir dir, from;
    std::vector<std::pair<std::string, std::string>> set;
    std::map<std::string, std::string> earlier, after;
    explicit KilledSet(std::size_t bytes) {
        const std::string null = dir.file("null");
        if (::geteuid() == 0 && ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
            fs::create_symlink(null, dir.path() / "c1_trs.dat");
        else
            fs::create_symlink("/dev/null", dir.path() / "c1_trs.dat");
        for (const char* name : {"c1_cap.dat", "c1_cab.dat"})
            dir.write(name, std::string("earlier ") + name);
        earlier = Contents(dir);
        after = earlier;
        for (const char* name : {"c1_cap.dat", "c1_cap.bln", "c1_cab.dat", "c1_trs.dat"}) {
            const std::string content = std::string(bytes, 'z') + "this run's " + name;
            from.write(name, content);
            set.emplace_back(from.file(name), dir.file(name));
            if (std::string(name) != "c1_trs.dat") after[name] = content;
        }
    }
};

// Runs the set's commit in a child process; `kill` ends it (given the child's id).
void CommitKilled(const KilledSet& s, const std::function<void(const std::string&)>& hook,
                  const std::function<void(pid_t)>& kill = {}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            ReplaceTogether(s.set, hook);
        } catch (...) {
        }
        ::_exit(0);
    }
    if (kill) kill(child);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// A run killed while it puts its files in place leaves the earlier run's files whole
// (or, past the point where they all are in place, this run's): the next write in the
// folder puts back what the killed run had replaced, and nothing of it is left. Killed
// before each rename and before the device, and then at random moments.
TEST(StagedFiles, AKillWhileTheFilesGoInPlaceLeavesAllOrNone) {
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("killed before putting in place file " + std::to_string(k + 1));
        const KilledSet s(16);
        CommitKilled(s, [&](const std::string& path) {
            if (path == s.set[k].second) ::raise(SIGKILL);
        });
        WriteWholeFile(s.dir.file("next.txt"), "next\r\n", "next file");  // the next write
        auto now = Contents(s.dir);
        now.erase("next.txt");
        EXPECT_EQ(now, s.earlier);
    }
    // The moments are drawn over the time a whole commit takes here.
    double whole = 0;
    {
        const KilledSet s(64 * 1024);
        const auto start = std::chrono::steady_clock::now();
        CommitKilled(s, {});
        whole = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
        ASSERT_EQ(Contents(s.dir), s.after);
    }
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> moment(0, 1.2 * whole);
    int earlier = 0, after = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const KilledSet s(64 * 1024);
        const auto delay = static_cast<useconds_t>(moment(random));
        CommitKilled(s, {}, [&](pid_t child) {
            ::usleep(delay);
            ::kill(child, SIGKILL);
        });
        RemoveStaleTemporaries(s.dir.str());
        const auto now = Contents(s.dir);
        earlier += now == s.earlier;
        after += now == s.after;
        EXPECT_TRUE(now == s.earlier || now == s.after) << "a mix, or a file left behind";
        // A second run finds nothing in its way and leaves nothing behind.
        ReplaceTogether(s.set);
        EXPECT_EQ(Contents(s.dir), s.after);
    }
    // Not a check: the moments should fall before the files are in place and after.
    RecordProperty("rounds left with the earlier files", earlier);
    RecordProperty("rounds left with this run's files", after);
}

}  // namespace
}  // namespace orv::test
