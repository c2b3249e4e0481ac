/*
 * Builds each list entry's derived names from the folder and the file name, and keeps entries
 * unique by full name.
 */
#include "gridfns/batchlist.h"

#include "shared/files.h"

namespace orv {

AddResult BatchFileList::Add(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "*.grd") return AddResult::NoFileChosen;
    BatchFile f;
    f.Dir = DirWithSep(folder);
    f.FullName = f.Dir + name;
    for (const BatchFile& listed : files_)
        if (listed.FullName == f.FullName) return AddResult::AlreadyAdded;
    f.Base = BaseLessExt4(name);
    if (f.Base.empty()) return AddResult::NameTooShort;
    f.DirBase = f.Dir + f.Base;
    // Only a fully built entry is pushed, so every listed file has a non-empty Base and DirBase.
    files_.push_back(std::move(f));
    return AddResult::Added;
}

}  // namespace orv
