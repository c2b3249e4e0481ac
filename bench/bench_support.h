#pragma once
// What the benchmark programs share: a scratch folder of their own, the helper programs
// built beside them, and a whole process timed the way the peers' commands are timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace orv::bench {

// "orv-bench-<name>-<pid>" under the temp folder, removed with all it holds at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("orv-bench-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// A program built beside this one (orv-member, orv-plot).
inline std::string BesideThisProgram(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Times `cmd` as a whole process, `items` counted per run. Skipped when `probe` fails:
// the peer is not installed.
inline void RunCommand(benchmark::State& state, const std::string& probe, const std::string& cmd,
                       std::int64_t items) {
    if (std::system((probe + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError((probe + " failed: not installed?").c_str());
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state)
        if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0)
            state.SkipWithError(("failed: " + cmd).c_str());
    state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace orv::bench
