// ASCII STL: the vertex lines, their numbers and the distinct vertices in bin order.
#include <stdexcept>

#include "convert/core/pointconvert.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "surface.stl");
    const auto dir = orv::fuzz::WorkFolder();
    ORV_FUZZ_READ({
        const auto kept = orv::WriteStlVertexFiles(path, (dir / "surfacev.txt").string(),
                                                   (dir / "surfacevt.txt").string());
        if (kept.empty()) std::abort();
    });
    return 0;
}
