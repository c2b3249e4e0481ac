#pragma once
// Files a step writes together. Each is written first into a private folder under its
// own name and put beside the grid only when the whole step has succeeded, so a step
// refused or failing half way leaves the grid's folder as it was: no mix of the files of
// an earlier run and of this one.
//   StagedFiles staged;
//   const std::string copy = staged.Stage(stem + "_cap.dat");  // write to `copy`
//   ...                                                          // checks may throw
//   staged.Commit();                                             // now they are in place
#include <string>
#include <utility>
#include <vector>

#include "shared/scratch.h"

namespace orv {

class StagedFiles {
  public:
    // UserError when no private folder can be made.
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    // The private path that stands for `finalPath` until Commit(); messages about it
    // (a full temporary folder) name `finalPath` (UsersFileOf).
    std::string Stage(const std::string& finalPath);
    // Puts every staged file that was written in place, all of them or none: every
    // target is checked and every file copied beside its target before the first is
    // replaced, and a rename that still fails, or a kill half way, puts the earlier files
    // back (ReplaceTogether). UserError naming the file and what to do when they cannot be.
    void Commit();

  private:
    PrivateTempFolder dir_;
    std::vector<std::pair<std::string, std::string>> files_;  // private path, final path
};

}  // namespace orv
