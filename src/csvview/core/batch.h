#pragma once
// The files a batch over a folder takes.
#include <cstddef>
#include <string>
#include <vector>

#include "shared/setaside.h"

namespace orv {

// The names (without folder) of the regular files of `folder` whose names end in ".dat"
// (in any case, as the folder search matches them), in name order. Folders and other
// files are left out. Throws UserError naming the folder when it cannot be listed.
std::vector<std::string> BatchFileNames(const std::string& folder);

// What a batch over a folder did: how many of its files were read and analysed, the
// files set aside with their reasons, and the file a stop came in (empty when none did).
struct FolderBatchResult {
    std::size_t files = 0, done = 0;
    std::vector<SetAside> aside;
    std::string stoppedAt;
    bool Completed() const { return done == files; }
};

}  // namespace orv
