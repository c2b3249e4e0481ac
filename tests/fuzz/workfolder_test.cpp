// The fuzz targets' work folder goes on every way a target's process can end: through
// exit() at once, and through an end that runs no exit handler (libFuzzer's _Exit on a
// finding, abort, a kill) with the next target's start. A running target's folder is
// never taken. Each "target" is a child process, as each fuzz run is a process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "fuzz_input.h"

namespace {

namespace fs = std::filesystem;

// Starts a target: makes its work folder and writes an input there, tells the folder,
// then ends as `end` does. Returns the folder and the child's id.
std::pair<fs::path, pid_t> StartTarget(const std::function<void()>& end) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::uint8_t input[] = {'1', ',', '2'};
        const std::string path = orv::fuzz::WriteInput(input, sizeof input, "input.dat");
        const std::string folder = fs::path(path).parent_path().string() + "\n";
        (void)!::write(pipeFds[1], folder.data(), folder.size());
        ::close(pipeFds[1]);
        end();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string folder;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        folder += c;
    ::close(pipeFds[0]);
    return {folder, child};
}

void Wait(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST(FuzzWorkFolder, GoesOnEveryWayOut) {
    const struct {
        const char* way;
        std::function<void()> end;
        bool goneAtOnce;  // exit handlers run
    } ways[] = {
        {"exit (runs or time done, a replay)", [] { std::exit(0); }, true},
        {"_Exit (a finding, a timeout, Ctrl-C)", [] { std::_Exit(1); }, false},
        {"abort", [] { std::abort(); }, false},
        {"killed", [] { ::kill(::getpid(), SIGKILL); }, false},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const auto [folder, child] = StartTarget(w.end);
        Wait(child);
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.filename().string().rfind("orv-fuzz-" + std::to_string(child) + "-", 0),
                  0u)
            << folder;
        if (w.goneAtOnce) {
            EXPECT_FALSE(fs::exists(folder)) << folder;
            continue;
        }
        // The next target's start takes it.
        const auto [next, nextChild] = StartTarget([] { std::exit(0); });
        Wait(nextChild);
        EXPECT_FALSE(fs::exists(folder)) << folder;
        EXPECT_FALSE(fs::exists(next)) << next;
    }
}

TEST(FuzzWorkFolder, ARunningTargetsFolderIsNeverTaken) {
    const auto [running, runningChild] = StartTarget([] { ::pause(); });
    const auto [other, otherChild] = StartTarget([] { std::exit(0); });
    Wait(otherChild);
    EXPECT_NE(running, other);
    EXPECT_TRUE(fs::exists(running / "input.dat")) << running;
    ::kill(runningChild, SIGKILL);
    Wait(runningChild);
    const auto [next, nextChild] = StartTarget([] { std::exit(0); });
    Wait(nextChild);
    EXPECT_FALSE(fs::exists(running)) << running;
}

}  // namespace
