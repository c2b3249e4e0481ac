// Grid files in the three layouts: the reader picks the layout from the bytes.
#include <stdexcept>

#include "engine/grid/gridfile.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "input.grd");
    ORV_FUZZ_READ({
        const orv::engine::Grid g = orv::engine::ReadGridFile(path);
        if (g.z.size() != static_cast<std::size_t>(g.nCols) * static_cast<std::size_t>(g.nRows))
            std::abort();
        (void)orv::engine::GridZRange(g);
    });
    return 0;
}
