#pragma once
// Intermediate files of one step, kept in the system's temporary folder and removed on
// every way out (also when the step fails), never beside the user's grids, where a
// researcher's own file could carry the same name.
#include <string>

namespace orv {

// A file name of this step's own (the file is not made); removed when destroyed.
class PrivateTempFile {
  public:
    explicit PrivateTempFile(const std::string& ext);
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

}  // namespace orv
