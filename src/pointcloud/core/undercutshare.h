#pragma once
// How much an undercut removal took out, in the words the windows show and log.
#include <cstdint>
#include <string>

namespace orv {

// "1,333 of 5,109 points taken out as undercuts (26 %)": the share in whole percent, with
// one decimal below 1 % and above 99 % where the whole figure would read as none or all.
std::string UndercutShareText(std::int64_t removed, std::int64_t total);

}  // namespace orv
