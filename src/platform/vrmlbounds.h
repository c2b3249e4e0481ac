#pragma once
// The most a scene of the VRML viewer may hold: the reader refuses a larger one, and a
// file writer that knows its scene's size can tell beforehand whether it will be shown.
// Far above any surface this program writes for a tooth (a 2001 x 2001 grid is 4 million
// points and 8 million triangles).
#include <cstddef>

namespace orv {

inline constexpr std::size_t kVrmlMaxPoints = 10'000'000;
inline constexpr std::size_t kVrmlMaxTriangles = 20'000'000;

}  // namespace orv
