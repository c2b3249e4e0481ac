#pragma once
// The list of files a batch tool goes over, one entry a chosen file with the names its
// outputs are made from. The windows' batch tools share it; a window that keeps more per
// file lists a record of its own derived from BatchFile (BatchList<MyFile>).
#include <string>
#include <vector>

namespace orv {

// One listed file. Outputs of an operation are named DirBase followed by a suffix.
struct BatchFile {
    std::string FullName;  // Dir followed by the file name
    std::string Dir;       // the file list's folder when the file was added, with a separator
    std::string Base;      // the file name less its extension (BaseRule)
    std::string DirBase;   // Dir followed by Base
    std::string Ext;       // what Base leaves of the name: ".grd", ".txt"
    std::string OutName;   // the file the running operation made for it (empty until then)
};

// How the base name is cut from the file name.
enum class BaseRule {
    LastFourOff,  // the last four characters are the extension ("m1.grd" -> "m1")
    LastDotOff,   // the extension runs from the last dot ("scan.tiff" -> "scan")
};

enum class AddResult {
    Added,
    NoFileChosen,  // the name box is empty or still shows a pattern ("*.grd", "*.txt,*.dat")
    AlreadyAdded,  // the same folder and name are listed (exact, letter case included)
    NameTooShort,  // no base name before the extension ("x.g" by the last four, ".grd", "x")
};

// The names of `name` in `folder` under `rule`, when it can be listed at all (no test
// that the file exists); the refusal otherwise (never AlreadyAdded).
AddResult NameBatchFile(const std::string& folder, const std::string& name, BaseRule rule,
                        BatchFile& f);

// The message that tells the user why `name` was not listed (title "Filename"); empty for
// Added.
std::string AddRefusalText(AddResult r, const std::string& name, BaseRule rule);

template <class File = BatchFile>
class BatchList {
  public:
    explicit BatchList(BaseRule rule = BaseRule::LastFourOff) : rule_(rule) {}
    BaseRule Rule() const { return rule_; }

    // Adds `folder` + separator + `name`, unless it is refused (AddResult).
    AddResult Add(const std::string& folder, const std::string& name) {
        File f;
        const AddResult r = NameBatchFile(folder, name, rule_, f);
        if (r != AddResult::Added) return r;
        for (const File& listed : files_)
            if (listed.FullName == f.FullName) return AddResult::AlreadyAdded;
        files_.push_back(std::move(f));
        return AddResult::Added;
    }
    void Clear() { files_.clear(); }

    int FileCount() const { return static_cast<int>(files_.size()); }
    bool Empty() const { return files_.empty(); }
    // Entries are numbered from 1, as the batch loops count them.
    File& operator[](int i) { return files_.at(static_cast<std::size_t>(i - 1)); }
    const File& operator[](int i) const { return files_.at(static_cast<std::size_t>(i - 1)); }

    auto begin() { return files_.begin(); }
    auto end() { return files_.end(); }
    auto begin() const { return files_.begin(); }
    auto end() const { return files_.end(); }

  private:
    BaseRule rule_;
    std::vector<File> files_;
};

using BatchFileList = BatchList<BatchFile>;

}  // namespace orv
