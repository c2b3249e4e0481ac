// Grey-level text matrices: one image row per line, and the point file made from them.
#include <stdexcept>

#include "convert/core/pointconvert.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "grey.txt");
    ORV_FUZZ_READ({
        const orv::TextMatrix m = orv::ReadTextMatrix(path);
        if (m.v.size() != static_cast<std::size_t>(m.nc) * static_cast<std::size_t>(m.nr))
            std::abort();
        (void)orv::GreyMatrixPoints(m, 0.5, 0.25, 2, false);
    });
    return 0;
}
