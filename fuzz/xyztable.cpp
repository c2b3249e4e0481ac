// XYZ tables of grid nodes (the engine's exports read back as a node matrix).
#include <stdexcept>

#include "convert/core/gridexport.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "nodes.dat");
    ORV_FUZZ_READ({
        const orv::NodeMatrix m = orv::ReadNodeMatrix(path);
        if (m.nodes.size() != static_cast<std::size_t>(m.C) * static_cast<std::size_t>(m.R))
            std::abort();
    });
    return 0;
}
