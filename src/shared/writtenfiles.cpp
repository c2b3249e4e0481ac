/*
 * Keeps the non-empty written paths once each, in first-written order. Text names at most kShown
 * of them, and Tooltip lists them all, but only when Text had to cut the list short.
 */
#include "shared/writtenfiles.h"

#include <algorithm>

namespace orv {

void WrittenFiles::Add(const std::string& path) {
    // A linear search over paths_ makes each Add cost time in proportion to the paths already
    // held.
    if (path.empty() || std::find(paths_.begin(), paths_.end(), path) != paths_.end()) return;
    paths_.push_back(path);
}

std::string WrittenFiles::Text() const {
    std::string text;
    for (std::size_t k = 0; k < paths_.size() && k < kShown; ++k)
        text += (k == 0 ? "" : ", ") + paths_[k];
    if (paths_.size() > kShown)
        text += " and " + std::to_string(paths_.size() - kShown) + " more (all " +
                std::to_string(paths_.size()) + " in the tooltip)";
    return text;
}

std::string WrittenFiles::Tooltip() const {
    std::string all;
    if (paths_.size() <= kShown) return all;
    for (std::size_t k = 0; k < paths_.size(); ++k)
        all += (k == 0 ? "" : "\n") + paths_[k];
    return all;
}

}  // namespace orv
