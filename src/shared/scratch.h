#pragma once
// Intermediate files of one step, kept in the system's temporary folder and removed on
// every way out (also when the step fails), never beside the user's grids, where a
// researcher's own file could carry the same name. Every name starts with ScratchPrefix(),
// so that a test can tell that nothing of this process was left behind.
// Each lies in a folder of its own, "<prefix><8 random hex digits>.<host>", on which the
// step holds an exclusive lock (flock) while the folder is used, so that the folders of
// runs that were killed can be told from live ones: RemovePrivateFilesOfEndedRuns()
// removes them, at the program's start and whenever a step makes a private file or folder.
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
// write, in a private folder of its own; removed with its folder when destroyed. Throws
// UserError when it cannot be made (NoRoomOnDisk when the temporary folder is full).
// `shownAs`, the user's file it holds the content of, takes its place in messages
// (WithUsersNames, UsersFileOf) until the next ForgetPrivateNames.
class PrivateTempFile {
  public:
    explicit PrivateTempFile(const std::string& ext, const std::string& shownAs = {});
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;
    std::string path;

  private:
    std::string folder_;
    int lock_ = -1;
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

  private:
    int lock_ = -1;
};

// Removes the private folders that runs of this program on this machine left in the
// temporary folder when they were killed (nobody holds their lock). Never a live one,
// never another user's, never another machine's (a temporary folder shared over the
// network), never anything of another name.
void RemovePrivateFilesOfEndedRuns();

// `text` with every private file given a `shownAs` replaced by the user's file.
std::string WithUsersNames(std::string text);
// Forgets the private files' users' names (at the start of each run that reports them).
void ForgetPrivateNames();

// The user's file that the private file `path` stands for: a PrivateTempFile's
// `shownAs`, a staged file's final name (NameUsersFile); "" when none is known.
std::string UsersFileOf(const std::string& path);
// Has UsersFileOf (and WithUsersNames) name `usersFile` for `privatePath` until
// ForgetUsersFile (or ForgetPrivateNames).
void NameUsersFile(const std::string& privatePath, const std::string& usersFile);
void ForgetUsersFile(const std::string& privatePath);
// Whether `path` lies in a private folder of this program in the temporary folder.
bool IsPrivatePath(const std::string& path);

}  // namespace orv
