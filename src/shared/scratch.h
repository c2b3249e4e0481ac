#pragma once
// Intermediate files of one step, kept in the system's temporary folder and removed on
// every way out (also when the step fails), never beside the user's grids, where a
// researcher's own file could carry the same name. Every name starts with ScratchPrefix(),
// so that a test can tell that nothing of this process was left behind.
// A name is this process's own by construction, not by its process id: it has a random
// part and is taken by an exclusive create, so neither a folder left by a killed process
// of the same id nor a process of the same id in another PID namespace sharing the
// temporary folder can ever hold it.
#include <optional>
#include <string>

namespace orv {

// "orvelin-" and this process's id, then "-".
std::string ScratchPrefix();

// Stands `id` in for the process id in the names from now on (std::nullopt: the real one
// again), so that a test can be two processes of one id.
void SetScratchProcessId(std::optional<unsigned long long> id);

// A file of this step's own, made empty (readable by this user alone) for the step to
// write; removed when destroyed. Throws UserError when it cannot be made.
// `shownAs`, the user's file it holds the content of, takes its place in messages
// (WithUsersNames) until the next ForgetPrivateNames.
class PrivateTempFile {
  public:
    explicit PrivateTempFile(const std::string& ext, const std::string& shownAs = {});
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;
    std::string path;
};

// A new empty folder of this step's own (open to this user alone); removed with
// everything in it when destroyed. Throws UserError when it cannot be made.
class PrivateTempFolder {
  public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    // The full path of `name` inside the folder.
    std::string File(const std::string& name) const;
    std::string path;
};

// `text` with every private file given a `shownAs` replaced by the user's file.
std::string WithUsersNames(std::string text);
// Forgets the private files' users' names (at the start of each run that reports them).
void ForgetPrivateNames();

}  // namespace orv
