#pragma once
// Intermediate files of one step, kept in the system's temporary folder and removed on
// every way out (also when the step fails), never beside the user's grids, where a
// researcher's own file could carry the same name. Every name starts with ScratchPrefix(),
// so that a test can tell that nothing of this process was left behind.
#include <string>

namespace orv {

// "orvelin-" and this process's id, then "-".
std::string ScratchPrefix();

// A file name of this step's own (the file is not made); removed when destroyed.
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

// A new empty folder of this step's own; removed with everything in it when destroyed.
// Throws UserError when it cannot be made.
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
