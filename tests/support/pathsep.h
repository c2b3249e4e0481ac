#pragma once
// The platform's path separator, as the windows join folders and names with it.
#include <string>

#include "shared/files.h"

namespace orv::test {

inline const std::string kSep = PathSep();

}  // namespace orv::test
