#pragma once
// The files a run wrote, as a stopped run names them.
#include <cstddef>
#include <string>
#include <vector>

namespace orv {

// The files an action wrote, in the order first written, each once (a summary table
// that every file of a batch appends to is one file): what the line a stop leaves names,
// and the tooltip that holds them all when the line cannot.
class WrittenFiles {
  public:
    // The line names at most this many; four full paths take about three lines of a
    // window's status area.
    static constexpr std::size_t kShown = 4;

    // Notes `path`; an empty path (a step that wrote nothing) is passed over.
    void Add(const std::string& path);
    // The first kShown paths joined by ", ", and when there are more, " and <n> more (all
    // <count> in the tooltip)"; empty when nothing was written.
    std::string Text() const;
    // Every path, one a line, when the line above could not name them all; else empty.
    std::string Tooltip() const;

  private:
    std::vector<std::string> paths_;
};

}  // namespace orv
