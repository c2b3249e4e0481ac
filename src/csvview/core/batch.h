#pragma once
// The files a batch over a folder takes.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/progress.h"

namespace orv {

// The names (without folder) of the regular files of `folder` whose names end in ".dat"
// (in any case, as the folder search matches them), in name order. Folders and other
// files are left out. Throws UserError naming the folder when it cannot be listed.
std::vector<std::string> BatchFileNames(const std::string& folder);

// What a batch over a folder did: how many of its files were read and analysed, and
// the file it stopped at (empty when every file went through).
struct FolderBatchResult {
    std::size_t files = 0, done = 0;
    std::string stoppedAt;
    bool Completed() const { return done == files; }
};
// Runs `step` on each name in turn (`first` true for the first file only) and stops at
// the first step that returns false: that step has told the user why, and a later file
// must not be analysed in its place. Reports one step per file to `progress`.
FolderBatchResult RunFolderBatch(const std::vector<std::string>& names,
                                 const std::function<bool(const std::string& name, bool first)>& step,
                                 Progress& progress);

}  // namespace orv
