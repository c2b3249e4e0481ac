#pragma once
// The list of files a batch operation of the grid functions window goes over.
#include <string>
#include <vector>

namespace orv {

// One listed file. Outputs of an operation are named DirBase followed by a suffix.
struct BatchFile {
    std::string FullName;  // Dir followed by the file name
    std::string Dir;       // the file list's folder when the file was added, with a separator
    std::string Base;      // the file name less its last four characters
    std::string DirBase;   // Dir followed by Base
    std::string OutName;   // the grid the running operation made for it (empty until then)
};

enum class AddResult {
    Added,
    NoFileChosen,  // the name box is empty or still shows "*.grd"
    AlreadyAdded,  // the same folder and name are listed (exact, letter case included)
    NameTooShort,  // four characters or fewer: no base name before the extension
};

class BatchFileList {
  public:
    // Adds `folder` + separator + `name`. No test is made that the file exists.
    AddResult Add(const std::string& folder, const std::string& name);
    void Clear() { files_.clear(); }

    int FileCount() const { return static_cast<int>(files_.size()); }
    // Entries are numbered from 1, as the batch loops count them.
    BatchFile& operator[](int i) { return files_.at(static_cast<std::size_t>(i - 1)); }
    const BatchFile& operator[](int i) const { return files_.at(static_cast<std::size_t>(i - 1)); }

  private:
    std::vector<BatchFile> files_;
};

}  // namespace orv
