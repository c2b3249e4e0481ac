// Intermediate files: private names in the temporary folder, gone on every way out, and
// messages that name the user's file instead of the private copy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/files.h"
#include "shared/scopeguard.h"
#include "shared/scratch.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

bool StartsWithPrefix(const std::string& path) {
    return fs::path(path).filename().string().rfind(ScratchPrefix(), 0) == 0;
}

TEST(Scratch, FilesAndFoldersAreOwnAndGoneOnEveryWayOut) {
    std::string file, folder, inside;
    try {
        const PrivateTempFile f(".grd");
        const PrivateTempFile g(".grd");
        const PrivateTempFolder d;
        file = f.path;
        folder = d.path;
        inside = d.File("1.grd");
        EXPECT_NE(f.path, g.path);
        // In a folder of its own in the temporary folder.
        EXPECT_EQ(fs::path(f.path).parent_path().parent_path(), fs::temp_directory_path());
        EXPECT_EQ(fs::path(f.path).extension(), ".grd");
        EXPECT_TRUE(StartsWithPrefix(f.path)) << f.path;
        EXPECT_TRUE(StartsWithPrefix(d.path)) << d.path;
        EXPECT_TRUE(fs::is_directory(d.path));
        std::ofstream(f.path) << "x";
        std::ofstream(inside) << "y";
        throw std::runtime_error("the step fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(Scratch, MessagesNameTheUsersFileUntilForgotten) {
    ForgetPrivateNames();
    const PrivateTempFile copy(".dat", "/teeth/m1.txt");
    const PrivateTempFile plain(".dat");
    const std::string text = "Cannot read " + copy.path + " nor " + copy.path + "; " + plain.path;
    EXPECT_EQ(WithUsersNames(text), "Cannot read /teeth/m1.txt nor /teeth/m1.txt; " + plain.path);
    ForgetPrivateNames();
    EXPECT_EQ(WithUsersNames(text), text);
}

// Stands in another process id for the names while it lives.
struct ProcessIdStandIn {
    explicit ProcessIdStandIn(unsigned long long id) { SetScratchProcessId(id); }
    ~ProcessIdStandIn() { SetScratchProcessId(std::nullopt); }
};

// A step killed while its private files existed leaves them behind; a later process of
// the same id (the same small id in a container) neither fails on them nor takes them.
TEST(Scratch, LeftoversOfAKilledProcessWithTheSameIdAreNeitherInTheWayNorTaken) {
    const ProcessIdStandIn sameId(4242);
    ASSERT_EQ(ScratchPrefix(), "orvelin-4242-");
    std::vector<fs::path> leftovers;
    const ScopeExit removeLeftovers([&] {
        std::error_code ec;
        for (const fs::path& p : leftovers)
            fs::remove(p, ec);
    });
    for (int n = 1; n <= 64; ++n) {
        const fs::path base = fs::temp_directory_path() / (ScratchPrefix() + std::to_string(n));
        leftovers.push_back(base);
        fs::create_directory(base);
        leftovers.push_back(fs::path(base.string() + ".grd"));
        std::ofstream(leftovers.back()) << "a killed step's";
    }
    std::string folder, file;
    {
        const PrivateTempFolder d;
        const PrivateTempFile f(".grd");
        folder = d.path;
        file = f.path;
        EXPECT_TRUE(StartsWithPrefix(d.path)) << d.path;
        EXPECT_TRUE(StartsWithPrefix(f.path)) << f.path;
        EXPECT_TRUE(fs::is_directory(d.path));
        EXPECT_TRUE(fs::is_empty(d.path));
        std::ofstream(f.path) << "this step's";
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(file));
    for (const fs::path& p : leftovers) {
        EXPECT_NE(p.string(), folder);
        EXPECT_NE(p.string(), file);
        EXPECT_TRUE(fs::exists(p)) << p << " was taken";
        if (p.extension() == ".grd") {
            std::ifstream in(p);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a killed step's") << p;
        }
    }
}

// Two processes of one id (separate PID namespaces sharing the temporary folder), here a
// process and its fork, which also shares every counter and generator state: each gets
// files and folders of its own.
TEST(Scratch, TwoProcessesWithOneIdNeverShareAName) {
    const ProcessIdStandIn sameId(4242);
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string said;
        try {
            const PrivateTempFolder d;
            const PrivateTempFile f(".dat");
            std::ofstream(f.path) << "child";
            said = d.path + "\n" + f.path + "\n";
            (void)!::write(toParent[1], said.data(), said.size());
            char go = 0;
            (void)!::read(toChild[0], &go, 1);  // the parent has made and written its own
            std::ifstream in(f.path);
            said = std::string(std::istreambuf_iterator<char>(in), {}) == "child" ? "kept\n"
                                                                                  : "changed\n";
        } catch (const std::exception& e) {
            said = std::string("failed: ") + e.what() + "\n";
        }
        (void)!::write(toParent[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(toParent[1]);
    auto readLine = [&] {
        std::string line;
        char c = 0;
        while (::read(toParent[0], &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    };
    const std::string childFolder = readLine();
    const std::string childFile = readLine();
    {
        const PrivateTempFolder d;
        const PrivateTempFile f(".dat");
        std::ofstream(f.path) << "parent";
        EXPECT_NE(d.path, childFolder);
        EXPECT_NE(f.path, childFile);
        (void)!::write(toChild[1], "g", 1);
        EXPECT_EQ(readLine(), "kept") << "the child's file " << childFile;
        std::ifstream in(f.path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "parent");
    }
    ::waitpid(child, nullptr, 0);
    for (int fd : {toParent[0], toChild[0], toChild[1]})
        ::close(fd);
}

// A run killed while its private files exist (SIGKILL, or a SIGTERM the program does not
// catch, as the CSV viewer's preview file met it) leaves them behind; the next private
// file or folder a step makes removes them, as the program's start does. Never a live
// run's (whatever its process number), another machine's or another user's.
TEST(Scratch, PrivateFilesOfKilledRunsAreRemovedAndLiveOnesKept) {
    // A temporary folder of the test's own: other processes sweeping the common one at the
    // same moment would hold the killed run's folder while removing it, and it would still
    // stand when looked at here.
    const char* const before = std::getenv("TMPDIR");
    const std::optional<std::string> oldTemp =
        before ? std::optional<std::string>(before) : std::nullopt;
    char own[] = "/tmp/orv-sweep-test-XXXXXX";
    ASSERT_NE(::mkdtemp(own), nullptr);
    ::setenv("TMPDIR", own, 1);
    const ScopeExit restore([&] {
        if (oldTemp) ::setenv("TMPDIR", oldTemp->c_str(), 1);
        else ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(own, ec);
    });
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        int made[2];
        ASSERT_EQ(::pipe(made), 0);
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            const PrivateTempFolder folder;
            const PrivateTempFile preview(".wrl");
            std::ofstream(folder.File("1.grd")) << "a staged grid";
            std::ofstream(preview.path) << "#VRML V2.0 utf8";
            const std::string said = folder.path + "\n" + preview.path + "\n";
            (void)!::write(made[1], said.data(), said.size());
            ::pause();
            ::_exit(0);
        }
        ::close(made[1]);
        std::string said;
        char c = 0;
        while (::read(made[0], &c, 1) == 1)
            if ((said += c).size() > 4 && std::count(said.begin(), said.end(), '\n') == 2) break;
        ::close(made[0]);
        const std::string folder = said.substr(0, said.find('\n'));
        const std::string preview = said.substr(folder.size() + 1, said.size() - folder.size() - 2);
        ASSERT_TRUE(fs::exists(folder)) << said;
        ASSERT_TRUE(fs::exists(preview)) << said;

        // Left alone: a folder of another machine's run, and (where the test may make one)
        // another user's.
        const fs::path temp = fs::temp_directory_path();
        const fs::path otherMachine = temp / "orvelin-77-0123abcd.another-machine";
        const fs::path otherUser = temp / ("orvelin-78-89abcdef." + HostTag());
        fs::create_directory(otherMachine);
        const bool mayGiveAway = ::geteuid() == 0;
        if (mayGiveAway) {
            fs::create_directory(otherUser);
            EXPECT_EQ(::chown(otherUser.c_str(), 65534, 65534), 0);
        }
        const ScopeExit tidy([&] {
            std::error_code ec;
            fs::remove_all(otherMachine, ec);
            fs::remove_all(otherUser, ec);
        });

        RemovePrivateFilesOfEndedRuns();
        EXPECT_TRUE(fs::exists(preview)) << "a live run's file was removed";
        ::kill(run, signal);
        ::waitpid(run, nullptr, 0);
        { const PrivateTempFolder next; }  // a step makes its own
        EXPECT_FALSE(fs::exists(folder)) << "a killed run's folder stayed";
        EXPECT_FALSE(fs::exists(fs::path(preview).parent_path())) << "a killed run's file stayed";
        EXPECT_TRUE(fs::exists(otherMachine));
        if (mayGiveAway) {
            EXPECT_TRUE(fs::exists(otherUser)) << "another user's folder was removed";
        }
    }
}

}  // namespace
}  // namespace orv::test
