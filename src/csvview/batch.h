#pragma once
// The files a batch over a folder takes.
#include <string>
#include <vector>

namespace orv {

// The names (without folder) of the regular files of `folder` whose names end in ".dat"
// (in any case, as the folder search matches them), in name order. Folders and other
// files are left out. Throws UserError naming the folder when it cannot be listed.
std::vector<std::string> BatchFileNames(const std::string& folder);

}  // namespace orv
