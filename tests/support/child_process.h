#pragma once
// Runs part of a test in a child process (POSIX fork), for what a test must not do to
// its own process: set a memory limit, crash. The child's part returns what went wrong
// (empty: nothing); the parent gets that text, or says how the child ended when it
// did not return (a signal such as SIGSEGV, an exit of its own).
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/peak_memory.h"

namespace orv::test {

// What the child's part said went wrong; empty when it returned an empty text.
inline std::string InChild(const std::function<std::string()>& part) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe to a child process";
    const pid_t child = ::fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string fault;
        try {
            fault = part();
        } catch (const std::exception& e) {
            fault = std::string("the child's part threw: ") + e.what();
        } catch (...) {
            fault = "the child's part threw";
        }
        const char* p = fault.data();
        for (std::size_t left = fault.size(); left > 0;) {
            const ssize_t n = ::write(pipeEnds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(pipeEnds[1]);
        ::_exit(fault.empty() ? 0 : 1);  // no destructors of the parent's objects
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "the child process was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")" + (text.empty() ? "" : ": " + text);
    if (!WIFEXITED(status)) return "the child process did not end normally";
    if (WEXITSTATUS(status) != 0 && text.empty())
        return "the child process ended with " + std::to_string(WEXITSTATUS(status));
    return text;
}

// Limits the memory of the calling process (for a child process: the limit stays with
// it) to what it holds now and `bytes` more: its address space (RLIMIT_AS, as a shell's
// ulimit -v sets it) and its data (RLIMIT_DATA: the heaps of other threads are reserved
// address space that becomes data as they grow, which the first limit alone would not
// see). The heap first hands back the free memory at its end, and blocks of a megabyte
// or more then each take fresh memory from the system, as in a new process: free memory
// kept from earlier tests would serve them beyond the limits. False when a limit cannot
// be set.
inline bool LimitMemoryTo(double bytes) {
    malloc_trim(0);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    for (const auto& [resource, figure] :
         {std::pair{RLIMIT_AS, "VmSize:"}, std::pair{RLIMIT_DATA, "VmData:"}}) {
        const double held = StatusBytes(figure);
        if (held < 0) return false;
        rlimit l{};
        l.rlim_cur = l.rlim_max = static_cast<rlim_t>(held + bytes);
        if (::setrlimit(resource, &l) != 0) return false;
    }
    return true;
}

}  // namespace orv::test
